/*
 * Draws a circle as line segments for the gizmo overlay and words the error for an enumeration
 * name that did not parse. The circle walks its sample points once, each segment starting where
 * the last one ended. The message is built for ParseEnum after TryParse has returned false.
 */
#include "game/services/extension.h"

#include <cmath>
#include <numbers>

#include "engine/render/gizmo_lines.h"

namespace curveshot {
namespace {

cs::Vec3 CirclePoint(const cs::Vec3& centre, float radius, int k) {
  // k wraps at a full turn, so the outline closes exactly instead of within rounding of cos(2π).
  constexpr int kSteps = Extension::kCircleSegments;
  // k = 25 gives a quarter turn, π/2, so the point lies on the +z side of the centre; k = 100
  // becomes 0.
  const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k % kSteps) /
                      static_cast<float>(kSteps);
  return centre + cs::Vec3(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
}

}  // namespace

void Extension::DrawGizmosCircle(const cs::Transform* trans, cs::Vec3 offset, float rangle,
                                 cs::Color color) {
  (void)trans;
  cs::GizmoLines& lines = cs::GizmoLines::Shared();
  cs::Vec3 from = CirclePoint(offset, rangle, 0);
  for (int i = 0; i < kCircleSegments; ++i) {
    const cs::Vec3 to = CirclePoint(offset, rangle, i + 1);
    lines.Add(from, to, color);
    from = to;
  }
}

std::string Extension::UnknownNameMessage(std::span<const cs::EnumEntry> entries,
                                          std::string_view text) {
  std::string message = "\"";
  message += text;
  message += "\" is not a name of this enumeration; expected one of: ";
  message += cs::EnumNameList(entries, ", ");
  message += " (names are case-sensitive)";
  return message;
}

}  // namespace curveshot
