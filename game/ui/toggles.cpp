#include "game/ui/toggles.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/store/store_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "game/services/manager_data.h"
#include "game/services/saved_keys.h"

namespace curveshot {

// ---- MyToogle --------------------------------------------------------------------------------

void MyToogle::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "isSave", isSave);
  Field(v, "spriteOn", spriteOn);
  Field(v, "spriteOff", spriteOff);
}

void MyToogle::DescribeState(cs::FieldVisitor& v) {
  Field(v, "IsOn", isOn_);
}

void MyToogle::OnCreated() {
  m_myBtn = object().GetComponent<cs::Button>();
  m_myImg = object().GetComponent<cs::UiImage>();
}

void MyToogle::OnFirstFrame() {
  if (cs::Button* button = m_myBtn.get()) {
    cs::Ref<MyToogle> self(this);
    button->onClick.AddListener([self] {
      if (MyToogle* t = self.get()) t->OnClick();
    });
  }
  isOn_ = true;
  if (isSave) {
    const cs::KeyValueStore* store = cs::StoreSystem::Of(world());
    isOn_ = (store ? store->GetInt(saved_keys::DataToogleKey(object().name()), 1) : 1) == 1;
  }
  ShowSprite();
}

void MyToogle::OnClick() {
  isOn_ = !isOn_;
  if (isSave)
    if (cs::KeyValueStore* store = cs::StoreSystem::Of(world()))
      store->SetInt(saved_keys::DataToogleKey(object().name()), isOn_ ? 1 : 0);
  ShowSprite();
  if (actionOnChange) actionOnChange(isOn_);
}

void MyToogle::ShowSprite() {
  cs::UiImage* image = m_myImg.get();
  if (!image || spriteOn.name.empty() || spriteOff.name.empty()) return;
  image->sprite = isOn_ ? spriteOn : spriteOff;
}

// ---- CustomToogle ----------------------------------------------------------------------------

namespace {
constexpr std::string_view kCustomCommands[] = {"ClickMe"};

// The saved flag a switch of `type` shows, or nullptr when there is no record or no such flag.
bool* SavedFlag(TypeToogle type) {
  ManagerData* data = ManagerData::I();
  if (!data) return nullptr;
  switch (type) {
    case TypeToogle::ToogleSound:
      return &data->GameData().IsSound;
    case TypeToogle::ToogleHapic:
      return &data->GameData().IsHapic;
  }
  return nullptr;
}
}  // namespace

void CustomToogle::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "_type", _type);
  Field(v, "_scrollRect", _scrollRect);
  Field(v, "_deltaScroll", _deltaScroll);
  Field(v, "_timeScroll", _timeScroll);
}

void CustomToogle::DescribeState(cs::FieldVisitor& v) {
  Field(v, "_initPos", _initPos);
  Field(v, "_isOn", _isOn);
}

bool CustomToogle::OnMessage(std::string_view method) {
  if (method != "ClickMe") return false;
  ClickMe();
  return true;
}

std::span<const std::string_view> CustomToogle::commands() const {
  return kCustomCommands;
}

void CustomToogle::OnFirstFrame() {
  if (const cs::RectTransform* knob = _scrollRect.get()) _initPos = knob->anchoredPosition3D();
  if (const bool* flag = SavedFlag(_type)) _isOn = *flag;
  MoveKnob(_isOn ? _initPos.x : _initPos.x - _deltaScroll, 0);
}

void CustomToogle::ClickMe() {
  MoveKnob(_isOn ? _initPos.x - _deltaScroll : _initPos.x, _timeScroll);
  _isOn = !_isOn;
  if (bool* flag = SavedFlag(_type)) *flag = _isOn;
  if (ManagerData* data = ManagerData::I()) data->SaveData();
}

void CustomToogle::MoveKnob(float x, float seconds) {
  cs::RectTransform* knob = _scrollRect.get();
  if (!knob) return;
  cs::Ref<cs::RectTransform> target(knob);
  // The anchored x only, from wherever the knob is when the tween starts.
  cs::Tweens(world())
      .To([target] { return target ? target->anchoredPosition.x : 0.0f; },
          [target](float value) {
            if (cs::RectTransform* k = target.get()) k->anchoredPosition.x = value;
          },
          x, seconds)
      .SetTarget(*knob);
}

}  // namespace curveshot
