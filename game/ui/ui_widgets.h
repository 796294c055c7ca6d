#pragma once
// Small UI widgets.
//
// - AlignIconByText: SetText(str) writes the label and moves the icon (when set) to local
//   x = _offsetStart + _spaceOneText × the text's length in UTF-16 units (what a phone's text
//   APIs count), keeping its y and z. Test() re-applies the current text (an inspector command).
// - UIHepler: on creation, on screens narrower than 9:16 (main camera aspect < 0.5625), scales
//   its object uniformly by aspect / 0.5625 so that a layout made for 9:16 still fits; a later
//   change of window size is not followed.

#include <span>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace cs {
class Text;
}

namespace curveshot {

class AlignIconByText final : public cs::Component {
 public:
  CS_COMPONENT(AlignIconByText)

  cs::Ref<cs::Text> _tmp;
  cs::Ref<cs::SceneObject> _icon;  ///< may be empty
  float _offsetStart = 0;
  float _spaceOneText = 0;  ///< local x per text unit

  void SetText(const std::string& str);
  void Test();

  void DescribeFields(cs::FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;
  std::span<const std::string_view> commands() const override;
};

/// Length of UTF-8 text in UTF-16 code units (a character beyond U+FFFF counts 2).
size_t Utf16Length(std::string_view utf8);

class UIHepler final : public cs::Component {
 public:
  CS_COMPONENT(UIHepler)

  /// 9:16, the shape the UI is laid out for.
  static constexpr float kReferenceAspect = 0.5625f;

 protected:
  void OnCreated() override { FixedSize(); }

 private:
  void FixedSize();
};

}  // namespace curveshot
