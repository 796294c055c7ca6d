/*
 * Draws one frame of a world. Render takes the main camera's view, Plan turns the registry's
 * listed components into commands in queue_, and the later steps read that queue to fit and draw
 * shadows, upload effect geometry and draw the scene, with the screen UI last. The order matters:
 * planning fills the light, the heights of opaque surfaces and the command lists that the passes
 * rely on, and PrepareEffects records ranges that DrawTrail and DrawParticles look up by command
 * index. GL names and the cached program and blend state live in gpu_, so code that changes that
 * state directly must also reset the cached value.
 */
#include "engine/render/renderer_3d.h"

// Sections: set-up · planning · shadows · scene passes · trails and particles. The GPU state is
// in renderer_gpu.h, the UI passes (world-space canvases, the impact flash, the screen UI) in
// renderer_ui.cpp.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>

#include <SDL.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/platform/gl_api.h"
#include "engine/render/camera.h"
#include "engine/render/distance_fog.h"
#include "engine/render/gl_program.h"
#include "engine/render/gpu_cache.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_registry.h"
#include "engine/render/renderer_gpu.h"
#include "engine/render/screen_feedback.h"
#include "engine/render/shader_sources.h"
#include "engine/render/static_batching.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_system.h"

namespace cs {
namespace {

using render_gpu::Offset;
using render_gpu::ParticleInstance;
using render_gpu::SurfaceUniforms;
using render_gpu::TrailVertex;

// How far behind the fitted shadow volume casters may stand (tall walls, a jump's arc).
constexpr float kShadowCasterReach = 40.0f;

// Attribute `index` of the bound vertex array: `components` floats `offset` bytes into each
// vertex of `stride` bytes, read from the bound array buffer.
void FloatAttribute(GLuint index, GLint components, size_t stride, size_t offset) {
  gl::EnableVertexAttribArray(index);
  // The pointer call stores the array buffer bound at this moment in the bound vertex array, so
  // both must be bound before this runs; binding another buffer later does not change the
  // attribute.
  gl::VertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          Offset(offset));
}

// The tick difference is turned into a double before it is scaled, so short spans keep their
// fraction: 25,000 ticks at 10,000,000 ticks a second give 2.5 ms.
float MillisecondsSince(uint64_t counter) {
  return static_cast<float>(static_cast<double>(SDL_GetPerformanceCounter() - counter) * 1000.0 /
                            static_cast<double>(SDL_GetPerformanceFrequency()));
}

Vec3 Rgb(const Color& c) {
  return {c.r, c.g, c.b};
}
Vec4 Rgba(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}

// Compares exactly, with no tolerance: the smallest change of a mesh's box makes PlanMesh compute
// its world box again, while an unchanged box keeps the cached one.
bool SameBox(const Bounds& a, const Bounds& b) {
  return a.center == b.center && a.extents == b.extents;
}

}  // namespace

// The frame's light as the shaders and FitShadows take it. Render fills it from the planned light
// or, when no light is listed, from fixed values that leave shadowStrength and shadowDistance at
// the defaults here.
struct Renderer3D::LightParams {
  // Points from a surface to the light, against the way the light travels; FitShadows negates it
  // again to look along the rays.
  Vec3 towardsLight{0};
  Vec3 color{1};
  Vec3 ambient{0.4f};
  bool shadows = false;
  float shadowStrength = 1;
  // How far along the camera's view shadows reach; FitShadows cuts it to the camera's far plane.
  float shadowDistance = 40;
};

// ---- Set-up -------------------------------------------------------------------------------

Renderer3D::Renderer3D(std::string contentDir, bool es)
    : materials_(std::move(contentDir)), gpu_(std::make_unique<Gpu>()), es_(es) {
  Gpu& g = *gpu_;
  g.cache.Init();
  BuildShaders();

  // Shadow map: a depth texture compared in hardware, so a lookup already filters 2x2. Its size
  // follows the drawable and the quality tier (SizeShadowMap, each frame).
  gl::GenTextures(1, &g.shadowTexture);
  SizeShadowMap(ShadowMapSize(framebuffer_, QualitySettings::Current()));  // binds it
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl::GenFramebuffers(1, &g.shadowFramebuffer);
  gl::BindFramebuffer(GL_FRAMEBUFFER, g.shadowFramebuffer);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.shadowTexture, 0);
  // The framebuffer has depth and no colour, so its draw and read buffers are set to none; desktop
  // GL can otherwise report it incomplete for naming a colour attachment that is not there.
  const GLenum none = GL_NONE;
  gl::DrawBuffers(1, &none);
  gl::ReadBuffer(GL_NONE);
  if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log::Error("RENDER: the shadow map framebuffer is incomplete; shadows are off");
    gl::DeleteFramebuffers(1, &g.shadowFramebuffer);
    // Zero is the sign for no shadows: Render then neither resizes the map nor sets view.shadows.
    // The texture itself stays, and DrawScene still binds it to the shadow sampler's unit.
    g.shadowFramebuffer = 0;
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);

  // Particles: one quad, one instance per particle.
  const float quad[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                        -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
  gl::GenVertexArrays(1, &g.particleVao);
  gl::BindVertexArray(g.particleVao);
  gl::GenBuffers(1, &g.particleQuad);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.particleQuad);
  gl::BufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  FloatAttribute(0, 2, 2 * sizeof(float), 0);
  gl::GenBuffers(1, &g.particleInstances);
  // Attributes 1 to 3 advance once per instance, not per vertex. They get no pointer here, because
  // DrawParticles points them at its own range of the instance buffer before each draw.
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribDivisor(1, 1);
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribDivisor(2, 1);
  gl::EnableVertexAttribArray(3);
  gl::VertexAttribDivisor(3, 1);

  gl::GenVertexArrays(1, &g.trailVao);
  gl::BindVertexArray(g.trailVao);
  gl::GenBuffers(1, &g.trailBuffer);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.trailBuffer);
  FloatAttribute(0, 3, sizeof(TrailVertex), offsetof(TrailVertex, position));
  FloatAttribute(2, 2, sizeof(TrailVertex), offsetof(TrailVertex, uv));
  FloatAttribute(3, 4, sizeof(TrailVertex), offsetof(TrailVertex, color));

  // The screen UI, the world-space canvases and the flash share one vertex layout.
  auto uiLayout = [](uint32_t& vao, uint32_t& vertices, uint32_t* indices) {
    gl::GenVertexArrays(1, &vao);
    gl::BindVertexArray(vao);
    gl::GenBuffers(1, &vertices);
    gl::BindBuffer(GL_ARRAY_BUFFER, vertices);
    // The element buffer binding belongs to the vertex array, so binding it here is enough for
    // later indexed draws. The flash passes null and has no index buffer.
    if (indices) {
      gl::GenBuffers(1, indices);
      gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, *indices);
    }
    FloatAttribute(0, 2, sizeof(UiVertex), offsetof(UiVertex, position));
    FloatAttribute(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv));
    FloatAttribute(2, 4, sizeof(UiVertex), offsetof(UiVertex, color));
  };
  uiLayout(g.uiVao, g.uiVertices, &g.uiIndices);
  uiLayout(g.worldUiVao, g.worldUiVertices, &g.worldUiIndices);
  uiLayout(g.flashVao, g.flashVertices, nullptr);
  // Goes to flashVertices, which is still bound because its layout was made last; moving a
  // uiLayout call between the two would size the wrong buffer. Six vertices make two triangles.
  gl::BufferData(GL_ARRAY_BUFFER, 6 * sizeof(UiVertex), nullptr, GL_DYNAMIC_DRAW);
  gl::BindVertexArray(0);

  // Stands in for the material of a trail or particle system that names none (EffectMaterial).
  // Alpha blending lets its colours fade out.
  g.trailDefault.name = "(effect)";
  g.trailDefault.shading = Shading::kUnlit;
  g.trailDefault.blend = BlendMode::kAlpha;
  g.trailDefault.castShadows = false;

  // Starting capacities, not limits: a bigger scene grows them, and clearing the vectors each
  // frame keeps what they grew to.
  queue_.Reserve(1024);
  batches_.reserve(64);
  pendingStatic_.reserve(256);
  g.particleData.reserve(2048);
  g.trailData.reserve(4096);
  g.effectRanges.reserve(256);
}

Renderer3D::~Renderer3D() {
  // Without loaded GL functions there is nothing to call the deletes with. The checks below skip
  // names that are still zero, such as the scene target's when no frame was drawn scaled.
  if (!gl::Loaded()) return;
  Gpu& g = *gpu_;
  g.cache.Release();
  for (uint32_t* vao : {&g.particleVao, &g.trailVao, &g.uiVao, &g.worldUiVao, &g.flashVao})
    if (*vao) gl::DeleteVertexArrays(1, vao);
  for (uint32_t* b : {&g.particleQuad, &g.particleInstances, &g.trailBuffer, &g.uiVertices,
                      &g.uiIndices, &g.worldUiVertices, &g.worldUiIndices, &g.flashVertices})
    if (*b) gl::DeleteBuffers(1, b);
  if (g.shadowFramebuffer) gl::DeleteFramebuffers(1, &g.shadowFramebuffer);
  if (g.shadowTexture) gl::DeleteTextures(1, &g.shadowTexture);
  if (g.sceneFramebuffer) gl::DeleteFramebuffers(1, &g.sceneFramebuffer);
  for (uint32_t* t : {&g.sceneColor, &g.sceneDepth})
    if (*t) gl::DeleteTextures(1, t);
}

void Renderer3D::BuildShaders() {
  Gpu& g = *gpu_;
  auto build = [&](GlProgram& p, const char* name, const char* vs, const char* fs,
                   const char* defines) {
    // A program that fails to build is counted and the set-up goes on, so one broken shader does
    // not stop the others from being built.
    if (!p.Build(name, vs, fs, defines, es_)) ++shaderFailures_;
  };
  build(g.lit, "surface/lit", shaders::kSurfaceVertex, shaders::kSurfaceFragment, "#define LIT");
  build(g.unlit, "surface/unlit", shaders::kSurfaceVertex, shaders::kSurfaceFragment,
        "#define UNLIT");
  build(g.replacement, "surface/replacement", shaders::kSurfaceVertex, shaders::kSurfaceFragment,
        "#define REPLACEMENT");
  build(g.shadow, "shadow", shaders::kShadowVertex, shaders::kShadowFragment, "");
  build(g.particle, "particle", shaders::kParticleVertex, shaders::kParticleFragment, "");
  build(g.trail, "trail", shaders::kTrailVertex, shaders::kTrailFragment, "");
  build(g.ui, "ui", shaders::kUiVertex, shaders::kUiFragment, "");
  build(g.uiWorld, "ui/world", shaders::kUiWorldVertex, shaders::kUiFragment, "");
  // Uniform locations exist only once a program is linked, so these lookups follow the builds. The
  // shadow program has no such set; DrawShadows asks it for its one uniform by name.
  g.litU.Find(g.lit);
  g.unlitU.Find(g.unlit);
  g.replacementU.Find(g.replacement);
  g.trailU.Find(g.trail);
  g.particleU.Find(g.particle);
  g.uiU.Find(g.ui);
  g.uiWorldU.Find(g.uiWorld);
}

void Renderer3D::OnPhase(World& world, FramePhase phase) {
  if (phase != FramePhase::kRender) return;
  // The UI system, when there is one, has filled its draw list earlier in this phase.
  const UiSystem* ui = world.GetSystem<UiSystem>();
  // Null lists are how a world without a UI system is passed on: Render then skips the world-space
  // and the screen UI.
  Render(world, ui ? &ui->drawList() : nullptr, ui ? &ui->worldDrawList() : nullptr);
}

// ---- Frame --------------------------------------------------------------------------------

void Renderer3D::Render(World& world, const UiDrawList* ui, const UiWorldDrawList* worldUi) {
  const uint64_t start = SDL_GetPerformanceCounter();
  ++frame_;
  stats_ = {};
  Gpu& g = *gpu_;
  // Forgets which program the last frame left bound, as passes outside this code's tracking may
  // have changed it.
  g.currentProgram = 0;
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::Viewport(0, 0, framebuffer_.x, framebuffer_.y);
  // Depth mask, colour mask and scissor also limit glClear, so they are put back before the first
  // clear; a scissor box left on would clear just that part of the screen.
  gl::DepthMask(GL_TRUE);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::Disable(GL_SCISSOR_TEST);

  Camera* camera = Camera::Main(world);
  if (!camera) {
    // Nothing to look through: a dark screen, and the UI still shows.
    gl::ClearColor(0.05f, 0.05f, 0.07f, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    FrameView view;
    view.view = camera->viewMatrix();
    view.projection = camera->projectionMatrix();
    // Vectors are multiplied on the right, so the view matrix applies first and the projection
    // second.
    view.viewProjection = view.projection * view.view;
    view.frustum = Frustum::FromMatrix(view.viewProjection);
    view.position = camera->transform().position();
    const Quat rot = glm::normalize(camera->transform().rotation());
    view.forward = rot * kForward;
    view.right = rot * kRight;
    view.up = rot * kUp;
    view.farPlane = camera->farClipPlane;
    view.clearColor = camera->clearColor;
    view.replacement = camera->replacementView;
    view.replacementColor = camera->replacementColor;
    // Reads view.replacement, so it has to follow the lines that copy the camera's settings.
    SetFog(view, *camera);
    // The world's own frame number, which goes to MarkVisible. It is separate from frame_, which
    // counts Render calls and stamps batches and cache use.
    view.worldFrame = world.time().frameCount();

    Plan(world, view);
    stats_.planMilliseconds = MillisecondsSince(start);
    LightParams light;
    if (light_) {
      light.towardsLight = -glm::normalize(light_->transform().forward());
      light.color = Rgb(light_->color) * light_->intensity;
      light.ambient = Rgb(light_->ambientColor);
      light.shadows = light_->shadows;
      // Clamped because the strength is a share: 0 leaves no shadow and 1 gives the full one.
      light.shadowStrength = std::clamp(light_->shadowStrength, 0.0f, 1.0f);
      // A distance of zero or less would put the far end of the shadow slice at or behind the
      // camera.
      light.shadowDistance = std::max(light_->shadowDistance, 1.0f);
    } else {
      // No light is listed: a warm light falling from above with a bluish ambient, so that the
      // scene is not left flat. Shadows are on, at full strength and up to 40 units away.
      light.towardsLight = -glm::normalize(Vec3(0.3f, -1.0f, 0.5f));
      light.color = {1.0f, 0.96f, 0.88f};
      light.ambient = {0.42f, 0.45f, 0.55f};
      light.shadows = true;
    }
    const QualityTier& quality = QualitySettings::Current();
    // Has to come before FitShadows, which snaps to texels of this size, and before
    // SetFrameUniforms, which sends the size of one texel.
    if (g.shadowFramebuffer) SizeShadowMap(ShadowMapSize(framebuffer_, quality));
    stats_.shadowMapSize = g.shadowSize;
    view.shadowTaps = quality.shadowTaps;
    view.shadowFitToHeights = quality.shadowFitToHeights;
    // Without casters the whole shadow pass is skipped, and SetFrameUniforms sends strength 0 in
    // its place. The inspection views go without shadows as well.
    view.shadows = light.shadows && g.shadowFramebuffer && !queue_.shadowCasters().empty() &&
                   view.replacement == ReplacementView::kNone;
    if (view.shadows) FitShadows(view, *camera, light);
    stats_.shadowSpan = view.shadowSpan;
    // The shake goes on only now: planning and culling above used the camera's own view, so
    // what counts as seen never depends on it.
    view.viewProjection = feedback_.ViewKick(framebuffer_) * view.viewProjection;
    // Needs the built queue, and must run before DrawScene, which reads the buffers and ranges it
    // fills. It uses the camera's position and right vector, which the shake leaves alone.
    PrepareEffects(view);
    // One upload holds the instances of both the shadow and the scene draws; each command then
    // picks its part by firstInstance.
    g.cache.UploadInstances(queue_.instances().data(),
                            queue_.instances().size() * sizeof(InstanceData));
    SetFrameUniforms(view, light);
    if (view.shadows) DrawShadows(view);
    const glm::ivec2 scene = SceneSize(framebuffer_, quality);
    // The target is bound only when the scene's size differs from the window's. If binding fails,
    // scaled is false and the branch below draws straight to the window.
    const bool scaled = scene != framebuffer_ && BindSceneTarget(scene);
    if (!scaled) {
      // DrawShadows leaves its own framebuffer and viewport bound, so both are set again even when
      // the scene is not scaled.
      gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
      gl::Viewport(0, 0, framebuffer_.x, framebuffer_.y);
    }
    stats_.sceneSize = scaled ? scene : framebuffer_;
    DrawScene(view);
    // World-space canvases and the flash go into the same target as the scene and are scaled up
    // with it. The screen UI is drawn after that, at the window's full size.
    if (worldUi) DrawWorldUi(*worldUi, view);
    if (view.replacement == ReplacementView::kNone) DrawFlash();
    if (scaled) DrawScaledScene();
  }
  if (ui) DrawUi(*ui, world.input().screenSize());
  // After drawing: the frame an impact happens on shows it at full strength.
  feedback_.Advance(world.time().unscaledDeltaTime());
  gl::BindVertexArray(0);
  // Once in 60 frames the cache gets the current frame number to evict by, the same count that its
  // Batch and Texture calls are stamped with.
  if (frame_ % 60 == 0) g.cache.Evict(frame_);
  // What is left after planning. With no camera nothing is planned, planMilliseconds stays 0 from
  // the reset above, and the whole time counts as submitting.
  stats_.submitMilliseconds = MillisecondsSince(start) - stats_.planMilliseconds;
}

void Renderer3D::SetFog(FrameView& view, const Camera& camera) {
  const DistanceFog* fog = camera.object().GetComponent<DistanceFog>();
  // The inspection views show the surfaces as they are.
  if (!fog || !fog->isActiveAndEnabled() || view.replacement != ReplacementView::kNone) return;
  // Kept at zero or more because DrawMesh takes a range whose start is not negative as a sign that
  // there is fog.
  const float start = std::max(fog->startDistance, 0.0f);
  view.fogColor = Rgb(fog->color);
  // Same range as DistanceFog::Amount.
  view.fogRange = {start, 1.0f / std::max(fog->endDistance - start, 1e-4f)};
}

void Renderer3D::SetEffectFog(int fogColor, int fogRange, BlendMode blend, const FrameView& view) {
  // Added light has no colour to blend with the haze: far sparks fade out instead.
  const Vec3 c = blend == BlendMode::kAdditive ? Vec3(0) : view.fogColor;
  // Sets uniforms of the program in use, so the caller must have selected the one these two
  // locations belong to.
  gl::Uniform3f(fogColor, c.x, c.y, c.z);
  gl::Uniform2f(fogRange, view.fogRange.x, view.fogRange.y);
}

// ---- Planning -----------------------------------------------------------------------------

void Renderer3D::Plan(World& world, const FrameView& view) {
  // A view volume that differs in any bit from the last one gets a number never used before
  // (by any renderer system), so a renderer's kept answer to "in view?" is never read for
  // another view.
  static uint64_t lastViewSerial = 0;
  // Compares raw bits, so 0.0 and -0.0 count as different, which costs no more than testing the
  // boxes again. Serials start at 1, which leaves 0 free to mean no view yet here and no kept
  // answer in a PlacementCache.
  if (viewSerial_ == 0 || std::memcmp(&viewFrustum_, &view.frustum, sizeof(Frustum)) != 0) {
    viewFrustum_ = view.frustum;
    viewSerial_ = ++lastViewSerial;
  }
  queue_.Clear();
  batches_.clear();
  // Found anew each frame, so a light that was disabled or destroyed since the last one is not
  // kept by pointer.
  light_ = nullptr;
  // An inverted, empty range: the first opaque surface replaces both ends. If none is in view it
  // stays inverted, no corner or edge passes in FitShadows, and the fit falls back to the whole
  // slice.
  opaqueLowY_ = std::numeric_limits<float>::max();
  opaqueHighY_ = std::numeric_limits<float>::lowest();
  // The enabled renderers and lights in the order a walk of the tree meets them: equal depths
  // keep the order they always had.
  for (const RenderRegistry::Entry& e : RenderRegistry::Of(world)) {
    // Must be tested before the component is touched: an entry that left keeps its place in the
    // list, and its component is null once the registry has forgotten it.
    if (!e.listed) continue;
    switch (e.kind) {
      case RenderRegistry::Kind::kMesh:
        PlanMesh(*static_cast<MeshRenderer*>(e.component), view);
        break;
      case RenderRegistry::Kind::kTrail:
        PlanTrail(*static_cast<TrailRenderer*>(e.component), view);
        break;
      case RenderRegistry::Kind::kParticles:
        PlanParticles(*static_cast<ParticleSystem*>(e.component), view);
        break;
      case RenderRegistry::Kind::kLight:
        // The first light in walk order lights the scene and later ones are ignored, so the order
        // of the objects decides between several.
        if (!light_) light_ = static_cast<const Light*>(e.component);
        break;
    }
  }
  // Waits until the loop is done, because PlanMesh collects batches_ as it meets their members.
  PlanBatches(view);
  // Static objects seen for the first time were queued one by one above; from the next frame
  // on they are drawn as batches.
  if (!pendingStatic_.empty()) {
    // Comes after PlanBatches on purpose: a batch made now holds members already queued singly,
    // and queueing it too would draw them twice in this frame.
    CombineStaticBatches(pendingStatic_);
    pendingStatic_.clear();
  }
  // Comes after the last Add call; Render reads the casters, instances and transparent commands
  // from here on.
  queue_.Build();
}

void Renderer3D::PlanMesh(MeshRenderer& mr, const FrameView& view) {
  if (StaticBatch* batch = mr.staticBatch()) {
    // The batch is stamped with this frame's number, so the first member met queues it and the
    // rest return at once: 50 members still give one entry in batches_.
    if (batch->queuedFrame != frame_) {
      batch->queuedFrame = frame_;
      batches_.push_back(batch);
    }
    return;
  }
  const Mesh* mesh = mr.resolvedMesh();
  if (!mesh) return;
  if (mr.isStatic && staticBatching_) pendingStatic_.push_back(&mr);
  const Mat4& model = mr.transform().localToWorld();
  // The world box and winding change only with the placement or the mesh's own box; whether
  // the box is in view changes only with those or with the view.
  MeshRenderer::PlacementCache& placed = mr.placementCache();
  const uint32_t change = mr.transform().changeCount();
  if (placed.change != change || !SameBox(placed.local, mesh->bounds)) {
    placed.change = change;
    placed.local = mesh->bounds;
    placed.world = mesh->bounds.Transformed(model);
    // A negative determinant means an odd number of flipped axes, which turns the triangles'
    // winding round. Scale (-1, 1, 1) gives -1 and is mirrored; (-1, -1, 1) gives +1 and is not.
    placed.mirrored = glm::determinant(glm::mat3(model)) < 0;
    // No view has serial 0, so the test below runs again for the new box even when the camera
    // stood still.
    placed.viewSerial = 0;
  }
  const Material& material = mr.resolvedMaterial().Resolve(materials_, mr.material.name);
  // Queued before the view test, since an object outside the view can still throw its shadow into
  // it.
  if (mr.castShadows && material.castShadows && !material.transparent())
    queue_.AddShadowCaster(*mesh, model);
  if (placed.viewSerial != viewSerial_) {
    placed.inView = view.frustum.Intersects(placed.world);
    placed.viewSerial = viewSerial_;
  }
  if (!placed.inView) return;
  mr.MarkVisible(view.worldFrame);
  // Opaque surfaces in view alone set the heights that FitShadows cuts to; a tall transparent one
  // does not stretch the shadow map.
  if (!material.transparent()) ReceiveShadowHeights(placed.world);
  // The depth is measured along the view direction, not as a straight distance: from a camera at
  // the origin looking along +z, a centre at (3, 0, 10) has depth 10, not 10.44.
  queue_.AddMesh(*mesh, material, model, mr.color,
                 glm::dot(placed.world.center - view.position, view.forward), placed.mirrored);
}

void Renderer3D::PlanTrail(TrailRenderer& trail, const FrameView& view) {
  // A trail without kept points has no ribbon to draw. Past this test PrepareEffects has at least
  // two points, the kept one and the current position.
  if (trail.pointCount() == 0) return;
  const Bounds bounds = trail.worldBounds();
  if (!view.frustum.Intersects(bounds)) return;
  trail.MarkVisible(view.worldFrame);
  queue_.AddTrail(trail, EffectMaterial(trail, trail.material.name),
                  glm::dot(bounds.center - view.position, view.forward));
}

void Renderer3D::PlanParticles(ParticleSystem& particles, const FrameView& view) {
  // An empty system is dropped before its bounds are asked for. Like trails, particles go to the
  // effect commands alone and are not queued as shadow casters.
  if (particles.particleCount() == 0) return;
  const Bounds bounds = particles.worldBounds();
  if (!view.frustum.Intersects(bounds)) return;
  particles.MarkVisible(view.worldFrame);
  queue_.AddParticles(particles, EffectMaterial(particles, particles.material.name),
                      glm::dot(bounds.center - view.position, view.forward));
}

void Renderer3D::PlanBatches(const FrameView& view) {
  for (StaticBatch* batch : batches_) {
    const Material& material = batch->resolvedMaterial.Resolve(materials_, batch->materialName);
    // The batch is culled as a whole by its one box, so a member outside the view is still drawn
    // when the box is partly inside.
    const bool inView = view.frustum.Intersects(batch->bounds);
    const bool shadows = batch->castShadows && material.castShadows && !material.transparent();
    const float depth = glm::dot(batch->bounds.center - view.position, view.forward);
    // Runs of visible members: one draw each (all of them when nothing is hidden).
    uint32_t runFirst = 0, runCount = 0;
    // Ends the current run and queues it. Out of view the run is still queued as a caster, for the
    // same reason as in PlanMesh. An empty run does nothing, so hidden members in a row are
    // harmless.
    auto flush = [&] {
      if (runCount == 0) return;
      if (inView) {
        if (!material.transparent()) ReceiveShadowHeights(batch->bounds);
        queue_.AddBatchRun(*batch, material, runFirst, runCount, depth);
      }
      if (shadows) queue_.AddShadowBatchRun(*batch, runFirst, runCount);
      runCount = 0;
    };
    for (size_t i = 0; i < batch->members.size(); ++i) {
      const StaticBatch::Member& m = batch->members[i];
      if (!batch->MemberVisible(i)) {
        flush();
        continue;
      }
      if (inView) m.renderer->MarkVisible(view.worldFrame);
      // A run is one index range, so it relies on neighbouring members having their indices back
      // to back. With members of 36, 24 and 12 indices and the middle one hidden, the runs are
      // first 0, count 36 and first 60, count 12.
      if (runCount == 0) runFirst = m.firstIndex;
      runCount += m.indexCount;
    }
    // The loop flushes only at a hidden member, so a run that reaches the last one is queued here.
    flush();
  }
}

void Renderer3D::ReceiveShadowHeights(const Bounds& b) {
  opaqueLowY_ = std::min(opaqueLowY_, b.min().y);
  opaqueHighY_ = std::max(opaqueHighY_, b.max().y);
}

const Material& Renderer3D::EffectMaterial(const Renderer& effect, const std::string& name) {
  // The reference stays good after the call in the default case too, since trailDefault belongs to
  // gpu_ and lives as long as the renderer; the queued command reads its material again at draw
  // time.
  return name.empty() ? gpu_->trailDefault : effect.resolvedMaterial().Resolve(materials_, name);
}

// ---- Shadows ------------------------------------------------------------------------------

void Renderer3D::FitShadows(FrameView& view, const Camera& camera, const LightParams& light) const {
  // The slice of the view that gets shadows, cut to the heights of what is drawn in it: below
  // the lowest surface in view (the floor) and above the highest nothing can receive a shadow,
  // and for a camera looking down that is most of the slice's volume.
  const float nearZ = std::max(camera.nearClipPlane, 0.01f);
  // Shadows end at the nearer of the light's distance and the camera's far plane, so no texels go
  // to what the camera cannot show.
  const float farZ = std::min(light.shadowDistance, camera.farClipPlane);
  // Half the view's height at distance 1. A field of view of 60 degrees gives 0.577, so at z = 10
  // the slice reaches 5.77 up and, at aspect 16:9, 10.26 sideways. The clamp keeps the tangent
  // finite and above zero.
  const float t = std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f);
  const float a = camera.aspect();
  Vec3 corners[8];
  int k = 0;
  // The corner's number spells its place: bit 0 is right, bit 1 is up and bit 2 is far, so corner
  // 5 is far, low and right. kEdges depends on this order of the loops.
  for (float z : {nearZ, farZ})
    for (float sy : {-1.0f, 1.0f})
      for (float sx : {-1.0f, 1.0f})
        corners[k++] = view.position + view.right * (sx * z * t * a) + view.up * (sy * z * t) +
                       view.forward * z;
  // Not fitted to the heights: both open, the whole slice.
  float lowY = std::numeric_limits<float>::lowest();
  float highY = std::numeric_limits<float>::max();
  if (view.shadowFitToHeights) {
    lowY = opaqueLowY_;
    highY = opaqueHighY_;
  }
  // The slice's corners within those heights, and where its edges cross them.
  Vec3 points[8 + 12 * 2];
  // The array has room for the worst count: 8 corners plus 12 edges that each cross both heights,
  // 32 points.
  int count = 0;
  for (const Vec3& c : corners)
    if (c.y >= lowY && c.y <= highY) points[count++] = c;
  // Each pair differs in one bit of the corner number, which is what makes it an edge of the
  // slice.
  static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7},
                                        {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : kEdges) {
    const Vec3 p = corners[e[0]], q = corners[e[1]];
    for (float y : {lowY, highY}) {
      // The product is negative only when the ends lie on opposite sides of the height. An end
      // exactly on it gives zero and is left out, as the corner loop already took that corner.
      // With open heights both ends are on the same side and no edge is cut.
      if ((p.y - y) * (q.y - y) >= 0 || p.y == q.y) continue;  // not crossed inside the edge
      // The share of the way from p to q at which the edge meets the height: from y = 6 to y = -2
      // with the height at 0 it is (0 - 6) / (-2 - 6) = 0.75.
      points[count++] = glm::mix(p, q, (y - p.y) / (q.y - p.y));
    }
  }
  if (count == 0) {  // nothing drawn in the slice: the whole of it, as a bound
    std::copy(std::begin(corners), std::end(corners), points);
    count = 8;
  }

  Vec3 centre(0);
  for (int i = 0; i < count; ++i)
    centre += points[i] / static_cast<float>(count);
  const Vec3 dir = -light.towardsLight;
  // lookAt needs an up vector that is not parallel to the direction. Under a light shining almost
  // straight down y would be, so z takes its place.
  const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 lightView = glm::lookAtLH(centre, centre + dir, up);
  Vec3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
  for (int i = 0; i < count; ++i) {
    const Vec3 p = Vec3(lightView * Vec4(points[i], 1));
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
  // A square map, its side in whole metres: while the camera only moves, the texels keep their
  // size, and with the origin snapped to whole texels below the shadow edges do not crawl.
  float half = std::ceil(std::max(high.x - low.x, high.y - low.y) * 0.5f);
  // The mean point need not be the middle of the box, so the map is centred on the box. For x from
  // -7.2 to 5.3 half is ceil(6.25) = 7 and mid is -0.95, which covers -7.95 to 6.05.
  const Vec2 mid = (Vec2(low) + Vec2(high)) * 0.5f;
  // Depth grows away from the light, so the near plane moves back towards it to take in casters
  // standing in front of the fitted volume. Nothing beyond high.z receives a shadow, so the far
  // plane stays there.
  Mat4 lightProj = glm::orthoLH_NO(mid.x - half, mid.x + half, mid.y - half, mid.y + half,
                                   low.z - kShadowCasterReach, high.z);
  if (!view.shadowFitToHeights) {
    // The fit of before: a sphere around the whole slice (its corners are the points).
    float radius = 0;
    // The corners' distances from their mean do not change as the camera turns, so this size holds
    // through any rotation. The centre is the light view's origin, which is why the limits are
    // symmetric.
    for (int i = 0; i < count; ++i)
      radius = std::max(radius, glm::distance(points[i], centre));
    half = std::ceil(radius);
    lightProj = glm::orthoLH_NO(-half, half, -half, half, -half - kShadowCasterReach, half);
  }
  Mat4 vp = lightProj * lightView;
  const float texels = static_cast<float>(gpu_->shadowSize);
  // The world origin in texels: clip space runs from -1 to 1, so half the map's size scales it.
  // With 2048 texels a clip x of 0.1 lands on 102.4, and snapped.x is 102 - 102.4 = -0.4.
  const Vec4 origin = vp * Vec4(0, 0, 0, 1) * (texels * 0.5f);
  const Vec2 snapped = glm::round(Vec2(origin)) - Vec2(origin);
  // Turns the texel shift back into clip units, here -0.4 * 2 / 2048, and adds it to the
  // translation. That moves the whole map evenly because an orthographic projection keeps w at 1.
  lightProj[3][0] += snapped.x * 2.0f / texels;
  lightProj[3][1] += snapped.y * 2.0f / texels;
  vp = lightProj * lightView;
  // Maps clip space from -1..1 to the 0..1 of texture coordinates and stored depth. The scale
  // applies first: -1 becomes -0.5 and then 0.
  const Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
  view.shadowViewProjection = vp;
  view.shadowMatrix = bias * vp;
  view.shadowSpan = 2 * half;
}

// The texture's storage is given again only when the size changes (a resize, another tier).
void Renderer3D::SizeShadowMap(int size) {
  Gpu& g = *gpu_;
  // Nothing is bound on this path. When the size does change, the texture is left bound to the
  // active unit, and the constructor counts on that to set its filters on the first call.
  if (size == g.shadowSize) return;
  g.shadowSize = size;
  ++shadowMapAllocations_;
  gl::BindTexture(GL_TEXTURE_2D, g.shadowTexture);
  // The null data leaves the contents undefined; DrawShadows clears the map before it is drawn to.
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
}

// Binds the offscreen scene target at `size`, given storage only when the size changes; false
// (and the scene goes straight to the screen from then on) when the driver cannot draw to it.
bool Renderer3D::BindSceneTarget(glm::ivec2 size) {
  Gpu& g = *gpu_;
  if (g.sceneTargetBroken) return false;
  if (!g.sceneFramebuffer) {
    gl::GenFramebuffers(1, &g.sceneFramebuffer);
    gl::GenTextures(1, &g.sceneColor);
    gl::GenTextures(1, &g.sceneDepth);
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, g.sceneFramebuffer);
  // Storage, filters and attachments are set together, on first use and after a size change; in
  // other frames binding the framebuffer above is enough.
  if (size != g.sceneSize) {
    g.sceneSize = size;
    // The colour is sampled, smoothly, when it is drawn up to the screen's size.
    for (const uint32_t texture : {g.sceneColor, g.sceneDepth}) {
      const GLint filter = texture == g.sceneColor ? GL_LINEAR : GL_NEAREST;
      gl::BindTexture(GL_TEXTURE_2D, texture);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    gl::BindTexture(GL_TEXTURE_2D, g.sceneColor);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
    gl::BindTexture(GL_TEXTURE_2D, g.sceneDepth);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_INT, nullptr);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.sceneColor, 0);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.sceneDepth, 0);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log::Error("RENDER: the scaled scene's framebuffer is incomplete; drawing at full size");
      g.sceneTargetBroken = true;
      // Puts the window's framebuffer back so that nothing is drawn to the broken one. The flag
      // set above makes later calls return before they touch GL.
      gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
      return false;
    }
  }
  // Reached only with a complete target; after a failure the caller sets the window's viewport
  // itself.
  gl::Viewport(0, 0, size.x, size.y);
  return true;
}

void Renderer3D::DrawShadows(const FrameView& view) {
  Gpu& g = *gpu_;
  gl::BindFramebuffer(GL_FRAMEBUFFER, g.shadowFramebuffer);
  gl::Viewport(0, 0, g.shadowSize, g.shadowSize);
  gl::Disable(GL_BLEND);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  // The clear below obeys the depth mask, so writing has to be on first.
  gl::DepthMask(GL_TRUE);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  // Thin floors and quads must cast from both sides; the offset keeps lit faces out of their
  // own shadow.
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths away from the light by twice the polygon's slope plus a small constant,
  // so steep faces get the larger offset.
  gl::PolygonOffset(2.0f, 4.0f);
  gl::UseProgram(g.shadow.id());
  gl::UniformMatrix4fv(g.shadow.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(view.shadowViewProjection));
  for (const DrawCommand& c : queue_.shadowCasters()) {
    // The cached geometry is looked up at draw time, so a mesh or batch needs no GPU buffers while
    // it is being planned.
    const GpuGeometry& geo = c.kind == DrawCommand::Kind::kBatch ? g.cache.Batch(*c.batch, frame_)
                                                                 : g.cache.Mesh(*c.mesh);
    gl::BindVertexArray(geo.vao);
    // The draw calls take no first instance, so the attributes are pointed at the command's first
    // one instead. These pointers belong to the vertex array, so it has to be bound before.
    g.cache.BindInstances(c.firstInstance);
    if (c.kind == DrawCommand::Kind::kBatch) {
      // The offset is in bytes, not indices: a run starting at index 60 begins 240 bytes in. A
      // batch run is one instance; a mesh command draws its whole mesh instanceCount times.
      gl::DrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                                Offset(c.firstIndex * sizeof(uint32_t)), 1);
    } else {
      gl::DrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(geo.indexCount), GL_UNSIGNED_INT,
                                nullptr, static_cast<GLsizei>(c.instanceCount));
    }
    ++stats_.drawCalls;
    ++stats_.shadowDrawCalls;
  }
  // Left on, the offset would also shift the scene's own depths.
  gl::Disable(GL_POLYGON_OFFSET_FILL);
  // The shadow program was selected without recording it, so the cached name no longer holds and
  // the next mesh has to select its own.
  g.currentProgram = 0;
}

// ---- Scene passes -------------------------------------------------------------------------

void Renderer3D::SetFrameUniforms(const FrameView& view, const LightParams& light) {
  Gpu& g = *gpu_;
  // Uniform values stay with their program, so the frame's values are sent once to each of the
  // three surface programs and DrawMesh need not repeat them.
  auto set = [&](const GlProgram& p, const SurfaceUniforms& u) {
    gl::UseProgram(p.id());
    gl::UniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    gl::UniformMatrix4fv(u.view, 1, GL_FALSE, glm::value_ptr(view.view));
    gl::UniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(view.shadowMatrix));
    // Texture unit 0 is the surface texture and unit 1 the shadow map, matching where DrawScene
    // and DrawMesh bind them.
    gl::Uniform1i(u.texture, 0);
    gl::Uniform1i(u.shadowMap, 1);
    gl::Uniform3f(u.lightDirection, light.towardsLight.x, light.towardsLight.y,
                  light.towardsLight.z);
    gl::Uniform3f(u.lightColor, light.color.x, light.color.y, light.color.z);
    gl::Uniform3f(u.ambient, light.ambient.x, light.ambient.y, light.ambient.z);
    // Strength 0 is how the surface programs go without shadows. It matters because FitShadows has
    // not run for such a frame and shadowMatrix is not fitted.
    gl::Uniform1f(u.shadowStrength, view.shadows ? light.shadowStrength : 0.0f);
    // The step between neighbouring shadow texels in texture coordinates: 1 / 2048 for a map of
    // 2048.
    gl::Uniform1f(u.shadowTexel, 1.0f / static_cast<float>(g.shadowSize));
    gl::Uniform1i(u.shadowTaps, view.shadowTaps);
    gl::Uniform1i(u.replacement, static_cast<int>(view.replacement));
    const Vec4 rc = Rgba(view.replacementColor);
    gl::Uniform4f(u.replacementColor, rc.x, rc.y, rc.z, rc.w);
    gl::Uniform1f(u.far, view.farPlane);
    gl::Uniform3f(u.fogColor, view.fogColor.x, view.fogColor.y, view.fogColor.z);
    gl::Uniform2f(u.fogRange, view.fogRange.x, view.fogRange.y);
  };
  set(g.lit, g.litU);
  set(g.unlit, g.unlitU);
  set(g.replacement, g.replacementU);
  g.currentProgram = 0;
}

void Renderer3D::UseBlend(BlendMode blend) {
  Gpu& g = *gpu_;
  // Skips GL calls when the mode is already set, so g.blend has to match the real state. Code that
  // changes blending directly must go on to force a change, as the start of DrawScene does.
  if (blend == g.blend) return;
  g.blend = blend;
  switch (blend) {
    case BlendMode::kOpaque:
      gl::Disable(GL_BLEND);
      break;
    case BlendMode::kAlpha:
      gl::Enable(GL_BLEND);
      // The destination's alpha stays opaque, so screenshots of the back buffer are too.
      gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      break;
    case BlendMode::kAdditive:
      gl::Enable(GL_BLEND);
      // Adds the source scaled by its alpha and keeps the destination whole: 0.5 on screen plus
      // 0.4 at alpha 0.5 gives 0.7. As the sum does not depend on order, additive layers may
      // overlap freely.
      gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
  }
}

void Renderer3D::DrawScene(const FrameView& view) {
  Gpu& g = *gpu_;
  const bool overdraw = view.replacement == ReplacementView::kOverdraw;
  // Overdraw and depth read best on black; the other views keep the camera's background.
  const bool black = overdraw || view.replacement == ReplacementView::kDepth;
  const Color bg = black ? Color{0, 0, 0, 1} : view.clearColor;
  gl::ClearColor(bg.r, bg.g, bg.b, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, g.shadowTexture);
  // Back to unit 0, because the texture binds in the draws that follow act on the active unit and
  // would otherwise replace the shadow map.
  gl::ActiveTexture(GL_TEXTURE0);
  gl::FrontFace(GL_CW);  // the engine's triangles wind clockwise seen from outside
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  g.blend = BlendMode::kAdditive;  // forces the first UseBlend to set the state
  UseBlend(BlendMode::kOpaque);
  if (overdraw) {
    // Every layer adds up: no depth test, no culling, additive.
    gl::Disable(GL_DEPTH_TEST);
    gl::DepthMask(GL_FALSE);
    UseBlend(BlendMode::kAdditive);
    // Replaces the factors that UseBlend just set, so alpha no longer scales a layer. The draws
    // skip UseBlend in this view, which keeps these factors to the end of the pass.
    gl::BlendFunc(GL_ONE, GL_ONE);
  }

  gl::DepthMask(overdraw ? GL_FALSE : GL_TRUE);
  for (const DrawCommand& c : queue_.opaque())
    DrawMesh(c, view);
  // Transparent surfaces are still tested against opaque depth but write none, so one does not
  // hide another drawn after it.
  if (!overdraw) gl::DepthMask(GL_FALSE);
  const auto transparent = queue_.transparent();
  // The index matters as well as the command: PrepareEffects walked the same list and stored its
  // ranges in the same order.
  for (size_t i = 0; i < transparent.size(); ++i) {
    const DrawCommand& c = transparent[i];
    switch (c.kind) {
      case DrawCommand::Kind::kMesh:
      case DrawCommand::Kind::kBatch:
        DrawMesh(c, view);
        break;
      case DrawCommand::Kind::kTrail:
        DrawTrail(c, i, view);
        break;
      case DrawCommand::Kind::kParticles:
        DrawParticles(c, i, view);
        break;
    }
  }
  // Depth writing and opaque blending are put back for the passes that follow, and g.blend matches
  // GL again after the overdraw factors.
  gl::DepthMask(GL_TRUE);
  UseBlend(BlendMode::kOpaque);
}

void Renderer3D::DrawMesh(const DrawCommand& c, const FrameView& view) {
  Gpu& g = *gpu_;
  const Material& m = *c.material;
  const bool replaced = view.replacement != ReplacementView::kNone;
  // An inspection view draws surfaces of both shadings with the one replacement program; otherwise
  // the material's shading picks it.
  const GlProgram& program = replaced                     ? g.replacement
                             : m.shading == Shading::kLit ? g.lit
                                                          : g.unlit;
  if (program.id() != g.currentProgram) {
    gl::UseProgram(program.id());
    g.currentProgram = program.id();
  }
  // Overdraw keeps the additive state set by DrawScene and counts back faces too, so neither the
  // material's blend nor its culling applies.
  if (view.replacement != ReplacementView::kOverdraw) {
    UseBlend(m.blend);
    if (m.doubleSided) {
      gl::Disable(GL_CULL_FACE);
    } else {
      gl::Enable(GL_CULL_FACE);
      gl::CullFace(GL_BACK);
    }
  } else {
    gl::Disable(GL_CULL_FACE);
  }
  // Mirroring turns clockwise triangles anticlockwise on screen; without the switch culling would
  // remove their outsides. Set for each draw, since the one before may have been mirrored.
  gl::FrontFace(c.mirrored ? GL_CCW : GL_CW);
  gl::BindTexture(GL_TEXTURE_2D, g.cache.Texture(m.texture, frame_));
  // Additive surfaces fade out in the fog rather than add its colour; the frame's colour is put
  // back after the draw.
  const bool darkFog = !replaced && m.blend == BlendMode::kAdditive && view.fogRange.x >= 0;
  // Choosing between two programs is enough: the location is used only with darkFog, which rules
  // out the replacement program.
  const int fogColor = program.id() == g.lit.id() ? g.litU.fogColor : g.unlitU.fogColor;
  if (darkFog) gl::Uniform3f(fogColor, 0, 0, 0);
  const bool batch = c.kind == DrawCommand::Kind::kBatch;
  const GpuGeometry& geo = batch ? g.cache.Batch(*c.batch, frame_) : g.cache.Mesh(*c.mesh);
  gl::BindVertexArray(geo.vao);
  g.cache.BindInstances(c.firstInstance);
  if (batch) {
    gl::DrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                              Offset(c.firstIndex * sizeof(uint32_t)), 1);
    stats_.triangles += static_cast<int>(c.indexCount / 3);
    // Counts runs drawn, not batches: a batch split in two by a hidden member adds 2.
    ++stats_.staticBatches;
  } else {
    gl::DrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(geo.indexCount), GL_UNSIGNED_INT,
                              nullptr, static_cast<GLsizei>(c.instanceCount));
    // Each instance draws the full mesh: 36 indices and 10 instances make 36 / 3 * 10 = 120
    // triangles.
    stats_.triangles += static_cast<int>(geo.indexCount / 3 * c.instanceCount);
  }
  if (darkFog) gl::Uniform3f(fogColor, view.fogColor.x, view.fogColor.y, view.fogColor.z);
  stats_.instances += static_cast<int>(c.instanceCount);
  ++stats_.drawCalls;
}

// ---- Trails and particles -----------------------------------------------------------------

void Renderer3D::PrepareEffects(const FrameView& view) {
  Gpu& g = *gpu_;
  // Clearing keeps the capacity, so a steady number of effects needs no new allocation.
  g.particleData.clear();
  g.trailData.clear();
  g.effectRanges.clear();
  for (const DrawCommand& c : queue_.transparent()) {
    // x is the first element and y the count. Two systems of 100 and 40 particles get {0, 100} and
    // {100, 40}. Meshes and batches push an empty range too, or the later indices would no longer
    // match the commands.
    glm::uvec2 range(0);
    if (c.kind == DrawCommand::Kind::kParticles) {
      range.x = static_cast<uint32_t>(g.particleData.size());
      const ParticleSystem& ps = *c.particles;
      for (const ParticleSystem::Particle& p : ps.particles()) {
        const Color col = ps.ColorOf(p);
        // The material's colour is multiplied in here for each particle, whereas DrawTrail sends
        // it as a uniform tint.
        g.particleData.push_back({Vec4(p.position, ps.SizeOf(p)),
                                  Vec4(col.r * c.material->color.r, col.g * c.material->color.g,
                                       col.b * c.material->color.b, col.a * c.material->color.a),
                                  Vec4(p.velocity * ps.lengthScale, 0)});
      }
      range.y = static_cast<uint32_t>(g.particleData.size()) - range.x;
    } else if (c.kind == DrawCommand::Kind::kTrail) {
      range.x = static_cast<uint32_t>(g.trailData.size());
      const TrailRenderer& trail = *c.trail;
      const int n = trail.pointCount() + 1;  // the kept points and the current position
      auto pointAt = [&](int i) {
        // The index past the last kept point stands for the object's present position, with age 0,
        // so the ribbon stays attached to the object between recorded points.
        return i < trail.pointCount() ? trail.point(i).position : trail.transform().position();
      };
      auto ageAt = [&](int i) { return i < trail.pointCount() ? trail.Age(i) : 0.0f; };
      TrailVertex previousLeft{}, previousRight{};
      for (int i = 0; i < n; ++i) {
        const Vec3 p = pointAt(i);
        // Inner points take their direction from both neighbours, which smooths the bends.
        // Clamping the index makes the two ends use their one neighbour.
        const Vec3 ahead = pointAt(std::min(i + 1, n - 1));
        const Vec3 behind = pointAt(std::max(i - 1, 0));
        Vec3 tangent = ahead - behind;
        // At right angles to both the trail and the line to the camera, so the ribbon turns its
        // flat side to the viewer at each point.
        Vec3 side = glm::cross(tangent, view.position - p);
        const float len = glm::length(side);
        // The cross product vanishes where points coincide or the trail runs straight at the
        // camera; the camera's right replaces it there and avoids a division by zero.
        side = len > 1e-6f ? side / len : view.right;
        const float age = ageAt(i);
        const float half = trail.WidthAt(age) * 0.5f;
        const Color col = trail.ColorAt(age);
        const Vec4 rgba = Vec4(col.r, col.g, col.b, col.a);
        // Runs from 0 at the first kept point to 1 at the object: five points get 0, 0.25, 0.5,
        // 0.75 and 1.
        const float u = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        const TrailVertex left{p - side * half, Vec2(u, 0), rgba};
        const TrailVertex right{p + side * half, Vec2(u, 1), rgba};
        // Each point after the first closes a quad with the one before, as two triangles. Four
        // kept points and the current position make 4 quads, 24 vertices.
        if (i > 0) {
          for (const TrailVertex& v :
               {previousLeft, previousRight, right, previousLeft, right, left})
            g.trailData.push_back(v);
        }
        previousLeft = left;
        previousRight = right;
      }
      range.y = static_cast<uint32_t>(g.trailData.size()) - range.x;
    }
    g.effectRanges.push_back(range);
  }
  auto upload = [](uint32_t buffer, size_t& capacity, const void* data, size_t bytes) {
    gl::BindBuffer(GL_ARRAY_BUFFER, buffer);
    // Grows to twice the need, so a slowly growing effect does not resize each frame: a capacity
    // of 1000 bytes asked for 1500 becomes 3000. The capacity is a reference, so the new size is
    // remembered.
    if (bytes > capacity) capacity = bytes * 2;
    // Giving the storage anew with null data lets the driver hand out fresh memory, so the upload
    // need not wait for draws still reading the old contents.
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    if (bytes) gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
  };
  // With no data the old buffer contents stay, which does no harm: the ranges are then empty and
  // the draws return before using them.
  if (!g.particleData.empty())
    upload(g.particleInstances, g.particleCapacity, g.particleData.data(),
           g.particleData.size() * sizeof(ParticleInstance));
  if (!g.trailData.empty())
    upload(g.trailBuffer, g.trailCapacity, g.trailData.data(),
           g.trailData.size() * sizeof(TrailVertex));
}

void Renderer3D::DrawTrail(const DrawCommand& c, size_t index, const FrameView& view) {
  Gpu& g = *gpu_;
  const glm::uvec2 range = g.effectRanges[index];
  if (range.y == 0) return;
  const bool overdraw = view.replacement == ReplacementView::kOverdraw;
  // Effects show in the normal view and in overdraw, where their layers count; the other
  // inspection views leave them out.
  if (view.replacement != ReplacementView::kNone && !overdraw) return;
  gl::UseProgram(g.trail.id());
  // Recorded so that a mesh drawn next sees that the program changed and selects its own again.
  g.currentProgram = g.trail.id();
  const render_gpu::TrailUniforms& u = g.trailU;
  gl::UniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
  gl::Uniform1i(u.texture, 0);
  const Vec4 tint = overdraw ? Rgba(view.replacementColor) : Rgba(c.material->color);
  gl::Uniform4f(u.tint, tint.x, tint.y, tint.z, tint.w);
  gl::Uniform3f(u.cameraPosition, view.position.x, view.position.y, view.position.z);
  // An opaque material is drawn with alpha blending here, since the effect's colours carry an
  // alpha that opaque drawing would ignore.
  const BlendMode blend =
      c.material->blend == BlendMode::kOpaque ? BlendMode::kAlpha : c.material->blend;
  SetEffectFog(u.fogColor, u.fogRange, blend, view);
  if (!overdraw) UseBlend(blend);
  // The ribbon faces the camera from either side as it bends, so its winding says nothing about
  // what should be seen.
  gl::Disable(GL_CULL_FACE);
  gl::BindTexture(GL_TEXTURE_2D, g.cache.Texture(c.material->texture, frame_));
  gl::BindVertexArray(g.trailVao);
  // All trails share one buffer; the range picks this one's vertices, counted in vertices and not
  // in bytes.
  gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(range.x), static_cast<GLsizei>(range.y));
  ++stats_.drawCalls;
}

void Renderer3D::DrawParticles(const DrawCommand& c, size_t index, const FrameView& view) {
  Gpu& g = *gpu_;
  const glm::uvec2 range = g.effectRanges[index];
  if (range.y == 0) return;
  const bool overdraw = view.replacement == ReplacementView::kOverdraw;
  if (view.replacement != ReplacementView::kNone && !overdraw) return;
  gl::UseProgram(g.particle.id());
  g.currentProgram = g.particle.id();
  const render_gpu::ParticleUniforms& u = g.particleU;
  gl::UniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
  gl::Uniform3f(u.cameraRight, view.right.x, view.right.y, view.right.z);
  gl::Uniform3f(u.cameraUp, view.up.x, view.up.y, view.up.z);
  gl::Uniform3f(u.cameraPosition, view.position.x, view.position.y, view.position.z);
  const ParticleSystem& ps = *c.particles;
  gl::Uniform1i(u.mode, static_cast<int>(ps.renderMode));
  // Flat particles lie in the emitter's XZ plane, the plane its shapes point away from.
  const Quat rot = glm::normalize(ps.transform().rotation());
  const Vec3 planeU = rot * kRight, planeV = rot * kForward;
  gl::Uniform3f(u.planeU, planeU.x, planeU.y, planeU.z);
  gl::Uniform3f(u.planeV, planeV.x, planeV.y, planeV.z);
  gl::Uniform1i(u.texture, 0);
  // A texture wins over the built-in shapes: 0 with a texture, 2 for a ring and 1 for the other
  // sprites.
  const int sprite = c.material->texture ? 0 : ps.sprite == ParticleSprite::kRing ? 2 : 1;
  gl::Uniform1i(u.sprite, sprite);
  // Sent at each draw, as zero outside overdraw, because a uniform keeps its last value and an
  // overdraw frame's colour would otherwise carry over.
  const Vec4 over = overdraw ? Rgba(view.replacementColor) : Vec4(0);
  gl::Uniform4f(u.override_, over.x, over.y, over.z, over.w);
  const BlendMode blend =
      c.material->blend == BlendMode::kOpaque ? BlendMode::kAlpha : c.material->blend;
  SetEffectFog(u.fogColor, u.fogRange, blend, view);
  if (!overdraw) UseBlend(blend);
  gl::Disable(GL_CULL_FACE);
  gl::BindTexture(GL_TEXTURE_2D, g.cache.Texture(c.material->texture, frame_));
  gl::BindVertexArray(g.particleVao);
  // The three pointer calls below take whichever array buffer is bound, so the instance buffer has
  // to be bound first.
  gl::BindBuffer(GL_ARRAY_BUFFER, g.particleInstances);
  // The start of the range in bytes, added to each attribute's offset because the draw takes no
  // first instance. With 48-byte instances, a range starting at 100 begins at byte 4800.
  const size_t base = range.x * sizeof(ParticleInstance);
  gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          Offset(base + offsetof(ParticleInstance, positionSize)));
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          Offset(base + offsetof(ParticleInstance, color)));
  gl::VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          Offset(base + offsetof(ParticleInstance, stretch)));
  // Six vertices of the shared quad, repeated once for each particle in the range.
  gl::DrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(range.y));
  stats_.particles += static_cast<int>(range.y);
  ++stats_.drawCalls;
}

}  // namespace cs
