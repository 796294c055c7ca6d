#pragma once
// The renderer's GPU state (programs, buffers, scratch arrays) and the vertex layouts it
// streams, shared by the files that implement Renderer3D. Not for use outside engine/render.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/camera.h"
#include "engine/render/gl_program.h"
#include "engine/render/gpu_cache.h"
#include "engine/render/material.h"
#include "engine/render/render_queue.h"
#include "engine/render/renderer_3d.h"

namespace cs {
namespace render_gpu {

inline void* Offset(size_t bytes) {
  return reinterpret_cast<void*>(bytes);
}

struct ParticleInstance {
  Vec4 positionSize;
  Vec4 color;
  Vec4 stretch;  // stretched particles: velocity times the system's length scale
};

struct TrailVertex {
  Vec3 position;
  Vec2 uv;
  Vec4 color;
};

// Uniform locations of one surface program, looked up once.
struct SurfaceUniforms {
  int viewProjection = -1, view = -1, shadowMatrix = -1, texture = -1, shadowMap = -1,
      lightDirection = -1, lightColor = -1, ambient = -1, shadowStrength = -1, shadowTexel = -1,
      replacement = -1, replacementColor = -1, far = -1, fogColor = -1, fogRange = -1;
  int shadowTaps = -1;
  void Find(const GlProgram& p) {
    viewProjection = p.Uniform("uViewProjection");
    view = p.Uniform("uView");
    shadowMatrix = p.Uniform("uShadowMatrix");
    texture = p.Uniform("uTexture");
    shadowMap = p.Uniform("uShadowMap");
    lightDirection = p.Uniform("uLightDirection");
    lightColor = p.Uniform("uLightColor");
    ambient = p.Uniform("uAmbient");
    shadowStrength = p.Uniform("uShadowStrength");
    shadowTexel = p.Uniform("uShadowTexel");
    replacement = p.Uniform("uReplacement");
    replacementColor = p.Uniform("uReplacementColor");
    far = p.Uniform("uFar");
    fogColor = p.Uniform("uFogColor");
    fogRange = p.Uniform("uFogRange");
    shadowTaps = p.Uniform("uShadowTaps");
  }
};

// Uniform locations of the trail program, looked up once.
struct TrailUniforms {
  int viewProjection = -1, texture = -1, tint = -1, cameraPosition = -1, fogColor = -1,
      fogRange = -1;
  void Find(const GlProgram& p) {
    viewProjection = p.Uniform("uViewProjection");
    texture = p.Uniform("uTexture");
    tint = p.Uniform("uTint");
    cameraPosition = p.Uniform("uCameraPosition");
    fogColor = p.Uniform("uFogColor");
    fogRange = p.Uniform("uFogRange");
  }
};

// Uniform locations of the particle program, looked up once.
struct ParticleUniforms {
  int viewProjection = -1, cameraRight = -1, cameraUp = -1, cameraPosition = -1, mode = -1,
      planeU = -1, planeV = -1, texture = -1, sprite = -1, override_ = -1, fogColor = -1,
      fogRange = -1;
  void Find(const GlProgram& p) {
    viewProjection = p.Uniform("uViewProjection");
    cameraRight = p.Uniform("uCameraRight");
    cameraUp = p.Uniform("uCameraUp");
    cameraPosition = p.Uniform("uCameraPosition");
    mode = p.Uniform("uMode");
    planeU = p.Uniform("uPlaneU");
    planeV = p.Uniform("uPlaneV");
    texture = p.Uniform("uTexture");
    sprite = p.Uniform("uSprite");
    override_ = p.Uniform("uOverride");
    fogColor = p.Uniform("uFogColor");
    fogRange = p.Uniform("uFogRange");
  }
};

// Uniform locations of the UI programs (screen and world-space), looked up once.
struct UiUniforms {
  int screen = -1, matrix = -1, texture = -1;
  void Find(const GlProgram& p) {
    screen = p.Uniform("uScreen");
    matrix = p.Uniform("uMatrix");
    texture = p.Uniform("uTexture");
  }
};

}  // namespace render_gpu

struct Renderer3D::Gpu {
  GpuCache cache;
  GlProgram lit, unlit, replacement, shadow, particle, trail, ui, uiWorld;
  render_gpu::SurfaceUniforms litU, unlitU, replacementU;
  render_gpu::TrailUniforms trailU;
  render_gpu::ParticleUniforms particleU;
  render_gpu::UiUniforms uiU, uiWorldU;
  uint32_t shadowFramebuffer = 0, shadowTexture = 0;
  int shadowSize = 0;  // [Units: texels] side of the allocated shadow map; 0: none yet
  // The scene drawn below the screen's resolution (a cheap quality tier), then scaled up.
  uint32_t sceneFramebuffer = 0, sceneColor = 0, sceneDepth = 0;
  glm::ivec2 sceneSize{0};
  bool sceneTargetBroken = false;  // incomplete once: the scene is drawn at full size
  uint32_t particleVao = 0, particleQuad = 0, particleInstances = 0;
  size_t particleCapacity = 0;
  uint32_t trailVao = 0, trailBuffer = 0;
  size_t trailCapacity = 0;
  uint32_t uiVao = 0, uiVertices = 0, uiIndices = 0;
  size_t uiVertexCapacity = 0, uiIndexCapacity = 0;
  uint32_t worldUiVao = 0, worldUiVertices = 0, worldUiIndices = 0;
  size_t worldUiVertexCapacity = 0, worldUiIndexCapacity = 0;
  uint32_t flashVao = 0, flashVertices = 0;

  std::vector<render_gpu::ParticleInstance> particleData;
  std::vector<render_gpu::TrailVertex> trailData;
  std::vector<glm::uvec2> effectRanges;  // (first, count) per transparent command
  uint32_t currentProgram = 0;
  BlendMode blend = BlendMode::kOpaque;
  Material trailDefault;  // trails and particles without a material: unlit, alpha-blended
};

struct Renderer3D::FrameView {
  Mat4 view{1}, projection{1}, viewProjection{1};
  Mat4 shadowViewProjection{1}, shadowMatrix{1};
  Frustum frustum;
  Vec3 position{0}, forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
  float farPlane = 1000;
  Color clearColor;
  ReplacementView replacement = ReplacementView::kNone;
  Color replacementColor;
  // The fog as the shaders take it: colour, and (start, 1 / (end - start)); a negative start is
  // no fog.
  Vec3 fogColor{0};
  Vec2 fogRange{-1, 0};
  int64_t worldFrame = 0;
  bool shadows = false;
  int shadowTaps = 9;              // per lookup: the quality tier's filter
  float shadowSpan = 0;            // [Units: m] side of the square the shadow map covers
  bool shadowFitToHeights = true;  // the quality tier's fit
};

}  // namespace cs
