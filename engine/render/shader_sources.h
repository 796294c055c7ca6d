#pragma once
// GLSL sources of the built-in shaders. Each is the body after the version line: the renderer
// puts "#version 330 core" (desktop) or "#version 300 es" with precisions (phones) in front, and
// then a line of #defines naming the variant.

namespace cs::shaders {

/// Meshes and static batches: instanced model matrix and colour, optional texture.
/// Variants: LIT (soft two-tone light with shadows), UNLIT, REPLACEMENT (inspection views).
extern const char* const kSurfaceVertex;
extern const char* const kSurfaceFragment;
/// Depth only, into the shadow map.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
/// Particle sprites, one instance each: facing the camera, flat in the emitter's plane, or
/// stretched along their velocity; soft discs and rings when there is no texture.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
/// Trails: world-space vertex-coloured triangles.
extern const char* const kTrailVertex;
extern const char* const kTrailFragment;
/// Screen-space UI triangles in pixels.
extern const char* const kUiVertex;
extern const char* const kUiFragment;
/// World-space canvases: the UI's vertices (canvas units) through one matrix per canvas; they
/// share kUiFragment.
extern const char* const kUiWorldVertex;
/// Used when a shader fails to build: everything magenta, impossible to miss.
extern const char* const kFallbackVertex;
extern const char* const kFallbackFragment;

}  // namespace cs::shaders
