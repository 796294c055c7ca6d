#pragma once
// FPSDisplay: the frame-time overlay. A red, bold label in the upper-right corner with the
// lines its flags ask for, and a "Reset" button that loads scene 0 (restarts the game).
//
// - First frame: the quality level's name, the screen, the main camera's pixel size and the
//   resolution ("W x H @ RHz") are read once; the label and button rectangles and the font size
//   follow from the screen (3 % of its height, the button 15 % of its width).
// - Every frame, only with m_showDebug and a time scale above 0: the real frame time is
//   smoothed, m_deltaTime += (dt − m_deltaTime) × 0.1. At time scale 0 the value is kept.
// - Drawn through the developer overlay (windowed runs), only with m_showDebug:
//     "{ms:.1f}ms - {fps:.1f}fps\n" "quality {name}\n" "camera\t= ({w} x {h})\n"
//     "screen\t= ({w} x {h})\n" "resolution \t= ({resolution})\n", each line under its flag;
//   before the first smoothed frame m_deltaTime is 0 and the fps reads "inf". With every line
//   off the label is empty and "Reset" is still drawn.
// - The inspector command "Toggle" switches m_showDebug.

#include <span>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/debug_overlay.h"

namespace curveshot {

class FPSDisplay final : public cs::Component {
 public:
  CS_COMPONENT(FPSDisplay)

  bool m_showDebug = false;
  bool m_showFPS = true;
  bool m_showQuality = true;
  bool m_showCameraSize = true;
  bool m_showScreenSize = true;
  bool m_showResolutionSize = true;

  float m_deltaTime = 0;  ///< [Units: s] smoothed frame time
  std::string m_qualityName;
  cs::Vec2 m_screen{0};
  cs::Vec2 m_camera{0};
  std::string m_resolution;
  cs::Vec4 m_rect{0};   ///< the label (x, y, width, height) [Units: px]
  cs::Vec4 m_rect1{0};  ///< the button
  cs::ImmediateGui::TextStyle m_style;

  /// The label's text for the current values.
  std::string Text() const;
  /// Draws the label and the button; a click on "Reset" loads scene 0.
  void OnGUI(cs::ImmediateGui& gui);

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;
  std::span<const std::string_view> commands() const override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFirstFrame() override;
  void OnUpdate() override;

 private:
  void SyncHook();
  void RemoveHook();
  int hook_ = 0;
};

}  // namespace curveshot
