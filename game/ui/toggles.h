#pragma once
// Two on/off toggles, each remembering its state its own way.
//
// MyToogle (on a button with an image): a click flips IsOn, shows spriteOn or spriteOff when
// both are set, and calls actionOnChange. With isSave the state lives in the store under
// "DataToogle" + the object's name (1 on, 0 off; missing reads as on), read on the first frame
// and written at once on each click; without it the toggle starts on and writes nothing.
//
// CustomToogle (a SlidingSwitch): shows and changes one flag of the saved record, IsSound
// (_type ToogleSound) or IsHapic (ToogleHapic). On the first frame the knob jumps to its place
// (_initPos.x when on, _initPos.x − _deltaScroll when off); ClickMe() slides it over _timeScroll,
// flips the flag and saves the record at once (without a record it keeps the state it has). It
// never touches the switches the game plays with (SoundManager::AllowSound, the haptics flag):
// those are the HUD's buttons'.

#include <functional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/field.h"
#include "game/flow/enums/enums.h"
#include "game/ui/sliding_switch.h"

namespace cs {
class Button;
class UiImage;
}  // namespace cs

namespace curveshot {

class MyToogle final : public cs::Component {
 public:
  CS_COMPONENT(MyToogle)

  bool isSave = false;
  cs::Asset<cs::AssetKind::kSprite> spriteOn;
  cs::Asset<cs::AssetKind::kSprite> spriteOff;
  /// Called with the new state after each click; may be empty.
  std::function<void(bool)> actionOnChange;
  cs::Ref<cs::Button> m_myBtn;   ///< taken on creation
  cs::Ref<cs::UiImage> m_myImg;  ///< taken on creation

  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on) { isOn_ = on; }

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;

 private:
  void OnClick();
  void ShowSprite();

  bool isOn_ = true;
};

class CustomToogle final : public SlidingSwitch {
 public:
  CS_COMPONENT(CustomToogle)

  TypeToogle _type = TypeToogle::ToogleSound;

  // Readable from outside, not authored: the knob's on place and the state shown.
  using SlidingSwitch::_initPos;
  using SlidingSwitch::_isOn;

  void DescribeFields(cs::FieldVisitor& v) override;

 protected:
  bool ReadSetting(bool current) const override;
  void WriteSetting(bool on) override;
};

}  // namespace curveshot
