/*
 * Holds the GLSL for each built-in shader as a string constant, a vertex and a fragment body per
 * kind of drawing. The fog text is a macro of string literals, so the compiler joins it into the
 * surface, particle and trail fragment bodies, and all three must be given the same two fog
 * uniforms. With a start of 20 and an end of 60, uFogRange.y is 0.025, so a point 30 away is a
 * quarter fogged. A vertex body's outputs must match its fragment body's inputs in name and type,
 * or the pair does not link.
 */
#include "engine/render/shader_sources.h"

namespace cs::shaders {

// Attribute locations shared by the mesh shaders and the renderer's vertex layouts:
// 0 position, 1 normal, 2 uv, 3 vertex colour, 4..7 instance model matrix, 8 instance colour.

// Distance fog, shared by the scene's shaders: uFogRange.x < 0 means no fog, and then the
// colour passes through untouched, so a scene without fog draws exactly as it did before fog.
// Additive effects get a black uFogColor from the renderer: they fade out in the haze.
#define CS_FOG_GLSL                                                                 \
  "uniform vec3 uFogColor;\n"                                                       \
  "uniform vec2 uFogRange;  // start distance, 1 / (end - start)\n"                 \
  "vec3 Fogged(vec3 c, float d) {\n"                                                \
  "  if (uFogRange.x < 0.0) return c;\n"                                            \
  "  return mix(c, uFogColor, clamp((d - uFogRange.x) * uFogRange.y, 0.0, 1.0));\n" \
  "}\n"

// The normal is normalised before the shadow push, so the push is 0.04 world units whatever the
// model's scale. The inverse needs a model matrix with no zero scale. Scaling x by 2 turns a
// normal (1, 1, 0) into (0.5, 1, 0) before normalising, which keeps it square to the stretched
// surface. vViewDepth is the raw view-space z, so the depth view needs z to grow away from the
// camera: negative values clamp to white.
const char* const kSurfaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;

uniform mat4 uViewProjection;
uniform mat4 uView;
uniform mat4 uShadowMatrix;

out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadowPosition;
out float vViewDepth;
out vec3 vViewPosition;

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // The inverse transpose keeps normals right under non-uniform scale.
  vNormal = normalize(transpose(inverse(mat3(model))) * aNormal);
  vUv = aUv;
  vColor = aColor * iColor;
  // Pushing the lookup a little along the normal keeps lit faces free of shadow acne.
  vShadowPosition = uShadowMatrix * vec4(world.xyz + vNormal * 0.04, 1.0);
  vec3 viewPosition = (uView * world).xyz;
  vViewDepth = viewPosition.z;
  vViewPosition = viewPosition;
  gl_Position = uViewProjection * world;
}
)";

const char* const kSurfaceFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPosition;
in float vViewDepth;
in vec3 vViewPosition;  // the fog's distance is its length, per pixel

uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uLightDirection;   // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;  // 0: no shadows
uniform float uShadowTexel;
uniform int uShadowTaps;        // 9: a 3x3 filter; 1: the hardware's 2x2 comparison alone
uniform int uReplacement;       // 1 flat, 2 normals, 3 depth, 4 overdraw
uniform vec4 uReplacementColor;
uniform float uFar;
)" CS_FOG_GLSL R"(

layout(location = 0) out vec4 fragColor;

float ShadowVisibility() {
  vec3 p = vShadowPosition.xyz / vShadowPosition.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  if (uShadowTaps <= 1) return texture(uShadowMap, p);
  // 3x3 percentage-closer filter: soft edges at no extra passes.
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z));
  return sum / 9.0;
}

void main() {
  vec4 albedo = vColor * texture(uTexture, vUv);
#if defined(REPLACEMENT)
  if (uReplacement == 2) {
    fragColor = vec4(normalize(vNormal) * 0.5 + 0.5, 1.0);
  } else if (uReplacement == 3) {
    fragColor = vec4(vec3(1.0 - clamp(vViewDepth / uFar, 0.0, 1.0)), 1.0);
  } else {
    fragColor = uReplacementColor;
  }
#elif defined(LIT)
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float ndl = dot(n, uLightDirection);
  // Two tones with a soft terminator: the toon look, without a hard aliased edge.
  float lit = smoothstep(0.0, 0.12, ndl);
  if (uShadowStrength > 0.0) lit *= mix(1.0, ShadowVisibility(), uShadowStrength);
  // A little of the angle stays on the lit side, so round shapes keep their form.
  vec3 shade = mix(uAmbient, uLightColor, lit * (0.8 + 0.2 * clamp(ndl, 0.0, 1.0)));
  fragColor = vec4(Fogged(albedo.rgb * shade, length(vViewPosition)), albedo.a);
#else
  fragColor = vec4(Fogged(albedo.rgb, length(vViewPosition)), albedo.a);
#endif
}
)";

// Reads position and model matrix from the same locations as the surface shader, so one vertex
// layout serves both. Its uViewProjection has to agree with uShadowMatrix, or shadows land away
// from their casters.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uViewProjection;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
}
)";

// The depth write happens without any code here. Nothing is discarded, so transparent parts of a
// texture still cast solid shadows.
const char* const kShadowFragment = R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// In stretched mode v follows the flight and u is square to both v and the direction to the
// camera. Size 0.2 with a stretch of length 1 gives a quad 0.2 wide and 1.2 long. The two 1e-8
// tests guard normalize against zero vectors: a particle without stretch stays a camera-facing
// square, and one flying straight at the camera keeps uCameraRight as its width axis.
const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;       // -0.5 .. 0.5
layout(location = 1) in vec4 iPositionSize;  // world position, size in metres
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iStretch;       // stretched mode: velocity times the length scale
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPosition;
uniform int uMode;    // 0 facing the camera, 1 flat on uPlaneU/uPlaneV, 2 stretched
uniform vec3 uPlaneU;
uniform vec3 uPlaneV;
out vec2 vUv;
out vec4 vColor;
out vec3 vFromCamera;
void main() {
  vec3 p = iPositionSize.xyz;
  float size = iPositionSize.w;
  vec3 u = uCameraRight;
  vec3 v = uCameraUp;
  float along = size;
  if (uMode == 1) {
    u = uPlaneU;
    v = uPlaneV;
  } else if (uMode == 2 && dot(iStretch.xyz, iStretch.xyz) > 1e-8) {
    // Long along the flight, as wide as the particle, turned to face the camera.
    v = normalize(iStretch.xyz);
    vec3 side = cross(v, uCameraPosition - p);
    if (dot(side, side) > 1e-8) u = normalize(side);
    along = size + length(iStretch.xyz);
  }
  vec3 world = p + u * (aCorner.x * size) + v * (aCorner.y * along);
  vUv = aCorner + 0.5;
  vColor = iColor;
  vFromCamera = world - uCameraPosition;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// r is 1 at the middle of each quad edge and about 1.41 in the corners, so disc and ring fade out
// before the quad ends. The ring is at full alpha from 0.82 to 0.86. The discard comes before
// uOverride, so the overdraw view leaves out nearly invisible pixels too.
const char* const kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uSprite;     // 0 the texture, 1 a soft disc, 2 a soft ring
uniform vec4 uOverride;  // alpha > 0: the overdraw view's flat colour
in vec3 vFromCamera;
)" CS_FOG_GLSL R"(
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 c = vColor;
  float r = length(vUv - 0.5) * 2.0;
  if (uSprite == 1) {
    c.a *= 1.0 - smoothstep(0.55, 1.0, r);
  } else if (uSprite == 2) {
    c.a *= smoothstep(0.6, 0.82, r) * (1.0 - smoothstep(0.86, 1.0, r));
  } else {
    c *= texture(uTexture, vUv);
  }
  if (c.a <= 0.003) discard;
  fragColor = uOverride.a > 0.0 ? vec4(uOverride.rgb, 1.0) : vec4(Fogged(c.rgb, length(vFromCamera)), c.a);
}
)";

// Positions are already in world space, so there is no model matrix. The vector from the camera is
// passed on rather than its length, because a length does not interpolate linearly across a large
// triangle.
const char* const kTrailVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
out vec2 vUv;
out vec4 vColor;
out vec3 vFromCamera;
void main() {
  vUv = aUv;
  vColor = aColor;
  vFromCamera = aPosition - uCameraPosition;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// vUv.y must run from 0 to 1 across the ribbon. Alpha is zero at both edges, half at 0.15 and full
// from 0.3 to 0.7.
const char* const kTrailFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uTint;
in vec3 vFromCamera;
)" CS_FOG_GLSL R"(
layout(location = 0) out vec4 fragColor;
void main() {
  // Edges fade across the ribbon so that it reads as a soft streak.
  float across = 1.0 - abs(vUv.y * 2.0 - 1.0);
  vec4 c = vColor * uTint * texture(uTexture, vUv);
  c.a *= smoothstep(0.0, 0.6, across);
  fragColor = vec4(Fogged(c.rgb, length(vFromCamera)), c.a);
}
)";

// On an 800 by 600 screen, pixel (400, 150) lands at clip (0, 0.5). uScreen must not be zero in
// either component.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;  // pixels from the top-left corner
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Also serves kUiWorldVertex, so both must output vUv and vColor. Plain coloured shapes need a
// white texture bound, since the sample is always multiplied in.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// Places the canvas on its local z = 0 plane. Unlike kUiVertex it does not flip y, so uMatrix must
// carry the direction of the canvas's y axis.
const char* const kUiWorldVertex = R"(
layout(location = 0) in vec2 aPosition;  // canvas units
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;  // the view-projection times the canvas's placement
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPosition, 0.0, 1.0);
}
)";

// Takes only the position, the instance matrix and uViewProjection, under the same names and
// locations as in kSurfaceVertex.
const char* const kFallbackVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uViewProjection;
void main() {
  gl_Position = uViewProjection * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
}
)";

// Uses no inputs, uniforms or textures, so the colour does not depend on anything being bound.
const char* const kFallbackFragment = R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }
)";

}  // namespace cs::shaders
