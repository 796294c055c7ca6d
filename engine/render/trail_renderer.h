#pragma once
// Trails: a ribbon through the recent positions of an object (a thrown disc's streak).
//
// - After each frame's updates the trail notes where its object is; a point lives `time`
//   seconds of game time, fading from the start colour and width (newest) to the end ones
//   (oldest), and is dropped when it is that old.
// - A new point is kept once the object moved `minVertexDistance` from the last kept point; the
//   ribbon always ends at the object's current position.
// - Enabling the trail (also activating its object) starts it empty, so a pooled or re-shown
//   object does not draw a streak from where it was before.
// - The points are plain data, updated headless too; the renderer turns them into a ribbon that
//   faces the camera. No allocation after creation: the points live in a fixed ring.

#include <array>
#include <cstdint>

#include "engine/core/field.h"
#include "engine/render/mesh_renderer.h"

namespace cs {

class TrailRenderer : public Renderer {
 public:
  CS_COMPONENT(TrailRenderer)
  TrailRenderer() : Renderer(RenderRegistry::Kind::kTrail) {}
  /// The most points a trail keeps; the oldest goes first when it is full.
  static constexpr int kMaxPoints = 128;

  float time = 0.4f;                     ///< [Units: s] game time a point lives [Limit: > 0]
  float startWidth = 0.25f;              ///< [Units: m] at the newest point
  float endWidth = 0;                    ///< [Units: m] at a point `time` old
  Color startColor{1, 1, 1, 1};          ///< at the newest point
  Color endColor{1, 1, 1, 0};            ///< at a point `time` old
  float minVertexDistance = 0.1f;        ///< [Units: m]
  Asset<AssetKind::kMaterial> material;  ///< "" = an unlit, alpha-blended white
  bool emitting = true;                  ///< false: no new points; the old ones still fade

  void DescribeFields(FieldVisitor& v) override {
    Field(v, "time", time);
    Field(v, "startWidth", startWidth);
    Field(v, "endWidth", endWidth);
    Field(v, "startColor", startColor);
    Field(v, "endColor", endColor);
    Field(v, "minVertexDistance", minVertexDistance);
    Field(v, "material", material);
    Field(v, "emitting", emitting);
  }
  void DescribeState(FieldVisitor& v) override { Field(v, "points", pointCount_); }

  struct Point {
    Vec3 position{0};
    double birth = 0;  ///< [Units: s] game time it was noted
  };

  /// Kept points, oldest first (the current position is not among them).
  int pointCount() const { return pointCount_; }
  /// [Limit: 0 <= i < pointCount()] 0 is the oldest.
  const Point& point(int i) const;
  /// [Units: s] how old point i is now.
  float Age(int i) const;
  /// Colour and width of something `age` seconds old on this trail.
  Color ColorAt(float age) const;
  float WidthAt(float age) const;
  /// Forgets every point.
  void Clear();

  Bounds worldBounds() const override;

 protected:
  void OnEnabled() override;
  void OnLateUpdate() override;

 private:
  double Now() const;

  std::array<Point, kMaxPoints> points_{};
  int first_ = 0;  // ring index of the oldest point
  int32_t pointCount_ = 0;
  Vec3 last_{0};  // where the newest point was noted
  bool hasLast_ = false;
};

}  // namespace cs
