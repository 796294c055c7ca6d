#pragma once
// The renderer: draws the world through its main camera, then the UI, into the current GL
// framebuffer, once per frame in the render phase.
//
// Each frame:
//  1. Plan (CPU): go through the enabled renderers (the world's render list, in the order a
//     walk of the tree meets them), cull them against the camera's view, queue meshes
//     (instanced per mesh and material), static batches, trails and particles.
//  2. Shadows: the scene's Light renders the casters into a shadow map fitted to the part of the
//     camera's view within the light's shadow distance, between the heights of the lowest and
//     the highest surface drawn (a camera looking down at a floor sees little else). The map's size
//     and filter follow the framebuffer's size and the current quality tier (quality_settings.h);
//     its texture is given new storage only on the frame that size changes.
//  2b. A tier that draws the scene below the screen's resolution binds an offscreen target of
//     that size for step 3 and scales it up to the framebuffer before step 4.
//  3. Opaque draws front to back, then transparent ones back to front, then the world-space
//     canvases (depth-tested against the scene, writing no depth, in their drawing order).
//  4. The impact flash, then the UI system's draw list, alpha-blended in screen pixels.
//
// - Fog: a DistanceFog on the main camera's object fogs the scene passes of step 3 (surfaces,
//   trails, particles); world-space canvases, the flash and the UI stay clear.
//
// - The impact shake (feedback()) moves only what is drawn: planning, culling and visibility
//   use the camera's own view, so nothing the game can observe depends on it.
//
// - Objects marked static are merged into static batches the first frame they are seen.
// - Materials are looked up by name once per renderer (and static batch), and again only when
//   the name changes.
// - Missing meshes draw nothing (reported by MeshRenderer); missing materials and textures draw
//   the magenta checker (reported by MaterialLibrary); a shader that fails to build draws
//   magenta (reported once).
// - Create it with the program's GL context current and gl::Load done; it must be destroyed
//   while that context still exists. Register it after the UI system so that it runs later in
//   the render phase. No heap allocation per frame once the scene's sizes are reached.

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/render_queue.h"
#include "engine/render/screen_feedback.h"

namespace cs {

struct UiDrawList;
struct UiWorldDrawList;
class Camera;
class GlProgram;
class Light;
class MeshRenderer;
class ParticleSystem;
class Renderer;
class TrailRenderer;

/// What the last frame cost the GPU, for the overlay and the benchmarks.
struct RenderStats {
  int drawCalls = 0;  ///< every glDraw* call, shadow pass and UI included
  int shadowDrawCalls = 0;
  int uiDrawCalls = 0;
  int instances = 0;  ///< mesh instances drawn in the main pass
  int triangles = 0;  ///< main pass, UI excluded
  int particles = 0;
  int staticBatches = 0;         ///< batches drawn (each one or more runs)
  int shadowMapSize = 0;         ///< [Units: texels] side of the shadow map this frame
  glm::ivec2 sceneSize{0};       ///< [Units: px] what the scene was drawn at, before scaling
  float shadowSpan = 0;          ///< [Units: m] side of the square the shadow map covers
  float planMilliseconds = 0;    ///< CPU: walking, culling and ordering the scene
  float submitMilliseconds = 0;  ///< CPU: issuing the GL calls (not the GPU's own time)
};

class Renderer3D : public WorldSystem {
 public:
  /// `contentDir` is where materials/ and textures/ are read from. `es`: the context is
  /// OpenGL ES 3.0 (shaders get the ES header).
  Renderer3D(std::string contentDir, bool es);
  ~Renderer3D() override;
  Renderer3D(const Renderer3D&) = delete;
  Renderer3D& operator=(const Renderer3D&) = delete;

  void OnPhase(World& world, FramePhase phase) override;

  /// [Units: px] size of the framebuffer drawn to; the program sets it before every frame.
  void SetFramebufferSize(glm::ivec2 size) { framebuffer_ = size; }
  glm::ivec2 framebufferSize() const { return framebuffer_; }

  /// Draws one frame of `world` with `worldUi` in the scene and then `ui` over it (nullptr: no
  /// UI). OnPhase calls it with the UI system's draw lists.
  void Render(World& world, const UiDrawList* ui, const UiWorldDrawList* worldUi = nullptr);

  /// The impact shake and flash drawn with every frame; each Render draws it as it stands and
  /// then advances it by the frame's unscaled time.
  ScreenFeedback& feedback() { return feedback_; }

  /// Off: objects marked static are drawn one by one (benchmarks compare the two).
  void SetStaticBatching(bool enabled) { staticBatching_ = enabled; }

  const RenderStats& stats() const { return stats_; }
  MaterialLibrary& materials() { return materials_; }
  /// Built-in shaders that failed to build (0 on a working driver).
  int shaderFailures() const { return shaderFailures_; }
  /// Times the shadow map's texture was given storage, the first one included.
  int shadowMapAllocations() const { return shadowMapAllocations_; }

 private:
  struct Gpu;
  struct FrameView;
  struct LightParams;

  void BuildShaders();
  void Plan(World& world, const FrameView& view);
  void PlanMesh(MeshRenderer& renderer, const FrameView& view);
  void PlanTrail(TrailRenderer& trail, const FrameView& view);
  void PlanParticles(ParticleSystem& particles, const FrameView& view);
  void PlanBatches(const FrameView& view);
  void ReceiveShadowHeights(const Bounds& worldBox);
  void FitShadows(FrameView& view, const Camera& camera, const LightParams& light) const;
  void SetFrameUniforms(const FrameView& view, const LightParams& light);
  void SetFog(FrameView& view, const Camera& camera);
  void SetEffectFog(int fogColor, int fogRange, BlendMode blend, const FrameView& view);
  void SizeShadowMap(int size);
  bool BindSceneTarget(glm::ivec2 size);
  void DrawShadows(const FrameView& view);
  void DrawScene(const FrameView& view);
  void DrawMesh(const DrawCommand& c, const FrameView& view);
  void PrepareEffects(const FrameView& view);
  void DrawTrail(const DrawCommand& c, size_t index, const FrameView& view);
  void DrawParticles(const DrawCommand& c, size_t index, const FrameView& view);
  void DrawWorldUi(const UiWorldDrawList& ui, const FrameView& view);
  void DrawFlash();
  void DrawScaledScene();
  void DrawScreenQuad(uint32_t texture, Color color, BlendMode blend, bool flipped);
  void DrawUi(const UiDrawList& ui, Vec2 screen);
  void UseBlend(BlendMode blend);
  const Material& EffectMaterial(const Renderer& effect, const std::string& name);

  MaterialLibrary materials_;
  std::unique_ptr<Gpu> gpu_;
  RenderQueue queue_;
  RenderStats stats_;
  ScreenFeedback feedback_;
  glm::ivec2 framebuffer_{540, 960};
  std::vector<MeshRenderer*> pendingStatic_;
  std::vector<StaticBatch*> batches_;
  const Light* light_ = nullptr;  // the frame's light, found while planning
  int64_t frame_ = 0;
  Frustum viewFrustum_{};    // the view volume of the last plan
  uint64_t viewSerial_ = 0;  // its number; 0 before the first plan
  // The lowest and highest points of the opaque boxes the plan queued (an empty range when none):
  // the heights the shadows are fitted to, gathered from the world boxes planning already has.
  float opaqueLowY_ = 0, opaqueHighY_ = 0;
  bool es_ = false;
  bool staticBatching_ = true;
  int shaderFailures_ = 0;
  int shadowMapAllocations_ = 0;
};

}  // namespace cs
