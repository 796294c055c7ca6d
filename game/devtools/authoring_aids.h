#pragma once
// Authoring aids placed in scenes while the game is tuned; none takes part in play.
//
// - ReplacementShaderEffect (on a camera object): while enabled, the camera draws everything in
//   the ReplacementShader view (the overdraw view adds OverDrawColor per layer, so hot spots
//   glow); disabled, it draws normally. Enabling logs "Script enabled", disabling "Script
//   disabled". `Tag` names the shader tag that picks sub-shaders on engines that have them; the
//   replacement views here are whole-screen, so it is kept for content but not read. The
//   inspector command "Toggle" switches the component on and off.
// - CoppyPastePosRot: Coppy() keeps the object's local position and rotation, Paste() puts them
//   back (inspector commands), to carry a pose from one try to the next.
// - ScreenShootHelper: holds a path and an object; its operations do nothing.

#include <span>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"

namespace curveshot {

class ReplacementShaderEffect final : public cs::Component {
 public:
  CS_COMPONENT(ReplacementShaderEffect)

  cs::ReplacementView ReplacementShader = cs::ReplacementView::kNone;  ///< kNone: not set
  std::string Tag = "RenderType";
  cs::Color OverDrawColor{0.1f, 0.04f, 0.02f, 1};

  void DescribeFields(cs::FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;
  std::span<const std::string_view> commands() const override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

class CoppyPastePosRot final : public cs::Component {
 public:
  CS_COMPONENT(CoppyPastePosRot)

  cs::Vec3 pos{0};
  cs::Quat rot{1, 0, 0, 0};

  void Coppy();
  void Paste();

  void DescribeFields(cs::FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;
  std::span<const std::string_view> commands() const override;
};

class ScreenShootHelper final : public cs::Component {
 public:
  CS_COMPONENT(ScreenShootHelper)

  std::string _path;
  cs::Ref<cs::SceneObject> _obj;

  void GenAvatarFromRT(cs::Camera* /*cam*/, int /*width*/, int /*height*/) {}
  void Test() {}

  void DescribeFields(cs::FieldVisitor& v) override;
};

}  // namespace curveshot
