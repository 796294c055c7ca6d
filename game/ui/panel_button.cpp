#include "game/ui/panel_button.h"

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"

namespace curveshot {

void PanelButton::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "_type", _type);
}

void PanelButton::OnCreated() {
  // The handler holds a handle, not `this`: a button that outlives its component clicks nothing.
  if (cs::Button* button = object().GetComponent<cs::Button>())
    button->onClick.AddListener([self = cs::Ref<PanelButton>(this)] {
      if (self) self->Open();
    });
}

void PanelButton::Open() {
  if (ManagerUI* registry = ManagerUI::I()) registry->Show(_type);
}

}  // namespace curveshot
