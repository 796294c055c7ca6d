/*
 * Implements two toggles that differ in where their state is kept. MyToogle listens to its own
 * button, swaps sprites and can use the key-value store under a key built from its object's name.
 * CustomToogle inherits the sliding knob and only supplies a flag in the saved record, found by
 * its _type.
 */
#include "game/ui/toggles.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/store/store_system.h"
#include "engine/ui/button.h"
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
    // Only a stored 1 reads as on; 0 or another number is off. A missing store counts as 1, the
    // same as a missing key.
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
  // Called last, so the listener runs when the state is already flipped, stored and shown.
  if (actionOnChange) actionOnChange(isOn_);
}

void MyToogle::ShowSprite() {
  cs::UiImage* image = m_myImg.get();
  // Both sprites are required: with just one, the first switch to it could not be undone, so the
  // image keeps its authored look.
  if (!image || spriteOn.name.empty() || spriteOff.name.empty()) return;
  image->sprite = isOn_ ? spriteOn : spriteOff;
}

// ---- CustomToogle ----------------------------------------------------------------------------

namespace {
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
  // Reached only by a _type outside the two cases; ReadSetting() then returns the current state.
  return nullptr;
}
}  // namespace

void CustomToogle::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "_type", _type);
  SlidingSwitch::DescribeFields(v);
}

bool CustomToogle::ReadSetting(bool current) const {
  const bool* flag = SavedFlag(_type);
  return flag ? *flag : current;
}

void CustomToogle::WriteSetting(bool on) {
  if (bool* flag = SavedFlag(_type)) *flag = on;
  if (ManagerData* data = ManagerData::I()) data->SaveData();
}

}  // namespace curveshot
