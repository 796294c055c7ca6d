#pragma once
// Cameras: a perspective view of the scene and the conversions between screen and world.
//
// - Screen points are in pixels from the top-left corner, x right, y down — the same space as
//   touches (`Input::position()`); the screen size is `world.input().screenSize()`.
// - Depth is the distance along the camera's forward axis (+Z of its transform), in metres.
// - Every conversion is plain maths on the transform and the screen size, so it works in a
//   headless run exactly as on screen. The transform's scale is ignored.
// - `Camera::Main(world)` is the enabled camera tagged "MainCamera", else the first enabled one.

#include "engine/core/component.h"
#include "engine/core/field.h"
#include "engine/core/math.h"

namespace cs {

/// What a camera shows instead of the shaded scene (inspection views).
enum class ReplacementView : int32_t {
  kNone = 0,       ///< the shaded scene
  kFlatColor = 1,  ///< every surface in `replacementColor`, unlit
  kNormals = 2,    ///< world normals as colours
  kDepth = 3,      ///< linear depth, white near, black at the far plane
  kOverdraw = 4,   ///< `replacementColor` added up per layer, without depth test
};

template <>
struct EnumTraits<ReplacementView> {
  static constexpr EnumEntry kEntries[] = {
      {"None", 0}, {"FlatColor", 1}, {"Normals", 2}, {"Depth", 3}, {"Overdraw", 4}};
};

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  ///< unit length
};

class Camera : public Component {
 public:
  CS_COMPONENT(Camera)
  static constexpr std::string_view kMainTag = "MainCamera";
  ~Camera() override;

  float fieldOfView = 60;      ///< [Units: deg] vertical [Limit: 1..179]
  float nearClipPlane = 0.3f;  ///< [Units: m] [Limit: > 0]
  float farClipPlane = 1000;   ///< [Units: m] [Limit: > nearClipPlane]
  Color clearColor{0.19f, 0.30f, 0.47f, 1};
  ReplacementView replacementView = ReplacementView::kNone;
  Color replacementColor{0.1f, 0.04f, 0.02f, 1};  ///< FlatColor and Overdraw views

  void DescribeFields(FieldVisitor& v) override {
    Field(v, "fieldOfView", fieldOfView);
    Field(v, "nearClipPlane", nearClipPlane);
    Field(v, "farClipPlane", farClipPlane);
    Field(v, "clearColor", clearColor);
    Field(v, "replacementView", replacementView);
    Field(v, "replacementColor", replacementColor);
  }

  /// The main camera of `world`, or nullptr when no camera is enabled.
  static Camera* Main(const World& world);

  /// [Units: px] the screen this camera draws to.
  Vec2 pixelSize() const;
  float aspect() const;

  /// World to camera space: camera at the origin looking down +Z, +Y up.
  Mat4 viewMatrix() const;
  /// Camera space to clip space (depth -1..1 from near to far, as OpenGL wants it).
  Mat4 projectionMatrix() const;

  /// The world point at `screen.z` metres in front of the camera under the pixel
  /// (`screen.x`, `screen.y`).
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  /// (pixel x, pixel y, depth) of a world point. Behind the camera the depth is negative.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  /// The ray from the camera through a pixel.
  Ray ScreenPointToRay(const Vec2& screen) const;
  /// [Units: m/px] how wide one pixel is at `depth` metres in front of the camera.
  float WorldSizeOfPixel(float depth) const;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  float TanHalfFov() const;
};

}  // namespace cs
