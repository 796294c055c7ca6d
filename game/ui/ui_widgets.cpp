/*
 * Positions an icon after a label by counting the label's UTF-16 units, and shrinks a layout on
 * narrow screens. SetText does the placing, and the Test command reaches it again through
 * OnMessage with the label's present text.
 */
#include "game/ui/ui_widgets.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"

namespace curveshot {
namespace {
// Must match the name OnMessage compares with; static storage keeps the span from commands()
// valid.
constexpr std::string_view kAlignCommands[] = {"Test"};
}  // namespace

size_t Utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // Lead bytes say how long a sequence is; a stray continuation byte counts as one unit.
    const size_t bytes = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 1;
    // Four-byte sequences need a surrogate pair: "aé😀" is 1 + 2 + 4 bytes and gives 1 + 1 + 2 = 4
    // units.
    units += bytes == 4 ? 2 : 1;
    // A sequence cut off at the end steps past the size and ends the loop; only lead bytes are
    // read.
    i += bytes;
  }
  return units;
}

void AlignIconByText::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "_tmp", _tmp);
  Field(v, "_icon", _icon);
  Field(v, "_offsetStart", _offsetStart);
  Field(v, "_spaceOneText", _spaceOneText);
}

void AlignIconByText::SetText(const std::string& str) {
  if (cs::Text* label = _tmp.get()) label->text = str;
  cs::SceneObject* icon = _icon.get();
  if (!icon) return;
  cs::Vec3 p = icon->transform().localPosition();
  // With offset 10 and spacing 5, "Lv12" puts the icon at 30; empty text puts it at 10.
  p.x = _offsetStart + _spaceOneText * static_cast<float>(Utf16Length(str));
  icon->transform().SetLocalPosition(p);
}

void AlignIconByText::Test() {
  if (const cs::Text* label = _tmp.get()) SetText(std::string(label->text));
}

bool AlignIconByText::OnMessage(std::string_view method) {
  if (method != "Test") return false;
  Test();
  return true;
}

std::span<const std::string_view> AlignIconByText::commands() const {
  return kAlignCommands;
}

void UIHepler::FixedSize() {
  const cs::Camera* camera = cs::Camera::Main(world());
  if (!camera) return;
  const float aspect = camera->aspect();
  // Replaces the local scale instead of multiplying it: aspect 0.45 gives 0.8.
  if (aspect < kReferenceAspect) transform().SetLocalScale(cs::Vec3(aspect / kReferenceAspect));
}

}  // namespace curveshot
