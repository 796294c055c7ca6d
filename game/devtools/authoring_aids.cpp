/*
 * Lets someone tuning a scene switch a camera to a replacement view, or carry a local pose from
 * one try to the next. Commands arrive by name through OnMessage, which returns false for a name
 * it does not handle; commands() lists the same names, so the two must change together. The view's
 * state lives on the Camera beside the effect, written on enabling and reset on disabling.
 */
#include "game/devtools/authoring_aids.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace curveshot {
namespace {

constexpr std::string_view kToggle[] = {"Toggle"};
constexpr std::string_view kCopyPaste[] = {"Coppy", "Paste"};

}  // namespace

// ---- ReplacementShaderEffect -----------------------------------------------------------------

void ReplacementShaderEffect::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "ReplacementShader", ReplacementShader);
  Field(v, "Tag", Tag);
  Field(v, "OverDrawColor", OverDrawColor);
}

void ReplacementShaderEffect::OnEnabled() {
  cs::log::Info("Script enabled");
  cs::Camera* camera = object().GetComponent<cs::Camera>();
  if (!camera || ReplacementShader == cs::ReplacementView::kNone) return;
  // Copied only here, so a field changed while enabled reaches the camera at the next enabling.
  camera->replacementColor = OverDrawColor;
  camera->replacementView = ReplacementShader;
}

void ReplacementShaderEffect::OnDisabled() {
  cs::log::Info("Script disabled");
  // Sets kNone whatever the view was before enabling; an earlier replacement view is not restored.
  if (cs::Camera* camera = object().GetComponent<cs::Camera>())
    camera->replacementView = cs::ReplacementView::kNone;
}

bool ReplacementShaderEffect::OnMessage(std::string_view method) {
  if (method != "Toggle") return false;
  SetEnabled(!enabled());
  return true;
}

std::span<const std::string_view> ReplacementShaderEffect::commands() const {
  return kToggle;
}

// ---- CoppyPastePosRot ------------------------------------------------------------------------

void CoppyPastePosRot::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "pos", pos);
  Field(v, "rot", rot);
}

// Scale is not kept. Paste before a first Coppy applies the fields as they stand, by default the
// parent's origin without rotation.
void CoppyPastePosRot::Coppy() {
  pos = transform().localPosition();
  rot = transform().localRotation();
}

void CoppyPastePosRot::Paste() {
  transform().SetLocalPosition(pos);
  transform().SetLocalRotation(rot);
}

bool CoppyPastePosRot::OnMessage(std::string_view method) {
  if (method == "Coppy") {
    Coppy();
  } else if (method == "Paste") {
    Paste();
  } else {
    return false;
  }
  return true;
}

std::span<const std::string_view> CoppyPastePosRot::commands() const {
  return kCopyPaste;
}

// ---- ScreenShootHelper -----------------------------------------------------------------------

void ScreenShootHelper::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "_path", _path);
  Field(v, "_obj", _obj);
}

}  // namespace curveshot
