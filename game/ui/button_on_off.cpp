/*
 * Switches a button's image and optional label between two authored looks; the component stores no
 * state, so the caller passes the value each time.
 */
#include "game/ui/button_on_off.h"

#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"

namespace curveshot {

void ButtonOnOff::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "imgMain", imgMain);
  cs::Field(v, "sprOn", sprOn);
  cs::Field(v, "sprOff", sprOff);
  cs::Field(v, "colorOn", colorOn);
  cs::Field(v, "colorOff", colorOff);
  cs::Field(v, "txtState", txtState);
  cs::Field(v, "textOn", textOn);
  cs::Field(v, "textOff", textOff);
}

void ButtonOnOff::UpdateStage(bool value) {
  if (cs::UiImage* image = imgMain.get()) {
    image->SetSprite(value ? sprOn.name : sprOff.name);
    image->color = value ? colorOn : colorOff;
    // Has to follow SetSprite, because the size comes from the sprite just set.
    image->SetNativeSize();
  }
  if (cs::Text* label = txtState.get()) label->SetText(value ? textOn : textOff);
}

}  // namespace curveshot
