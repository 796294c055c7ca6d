/*
 * Plays a panel's element tweens together and reports completion through one shared timer. Both
 * panel classes pass their element list to PlayElementAnims; PanelBase also wraps it with
 * activation before the show and deactivation after the hide.
 */
#include "game/ui/panel_base.h"

#include <algorithm>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"

namespace curveshot {
namespace {

constexpr std::string_view kCommands[] = {"Show", "Hide"};

}  // namespace

void PlayElementAnims(cs::Component& owner, const std::vector<cs::Ref<UIElementAnim>>& elements,
                      bool show, std::function<void()> done) {
  float wait = 0;
  for (const auto& ref : elements) {
    UIElementAnim* element = ref.get();
    // Empty references are skipped and add nothing to the wait.
    if (!element) continue;
    // Elements of 0.3 s and 0.5 s give a wait of 0.5 s, as they all start together.
    wait = std::max(wait, element->Duration());
    show ? element->Show() : element->Hide();
  }
  // A timer of a plain number whose value nobody reads: it completes with the slowest element.
  cs::Tween timer = cs::Tweens(owner.world()).To([] { return 0.0f; }, [](float) {}, wait, wait);
  timer.SetTarget(owner);
  if (done) timer.OnComplete(std::move(done));
}

// ---- PanelBase -------------------------------------------------------------------------------

void PanelBase::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "m_elementAnims", m_elementAnims);
}

void PanelBase::ActiveMe(std::function<void()> callBack) {
  // Activation comes before the tweens, so the elements start to play on an active panel.
  if (!object().activeSelf()) object().SetActive(true);
  Show(std::move(callBack));
}

void PanelBase::DeActiveMe(std::function<void()> callBack) {
  cs::Ref<PanelBase> self(this);
  // The callback is moved into the closure, which keeps it until the hide timer completes.
  Hide([self, callBack = std::move(callBack)] {
    // The panel is looked up again because it may be gone by the time the tweens end.
    if (PanelBase* panel = self.get(); panel && panel->object().activeSelf())
      panel->object().SetActive(false);
    // Runs after the deactivation, so the caller finds the panel already off, and runs even when
    // the panel no longer exists.
    if (callBack) callBack();
  });
}

void PanelBase::Show(std::function<void()> callBack) {
  PlayElementAnims(*this, m_elementAnims, true, std::move(callBack));
}

void PanelBase::Hide(std::function<void()> callBack) {
  PlayElementAnims(*this, m_elementAnims, false, std::move(callBack));
}

bool PanelBase::OnMessage(std::string_view method) {
  if (method == "Show") {
    // Uses ActiveMe, not the private Show, so a message changes activation just as a direct call
    // does.
    ActiveMe({});
  } else if (method == "Hide") {
    DeActiveMe({});
  } else {
    return false;
  }
  return true;
}

// The span views an array with static lifetime, so it stays valid after the call.
std::span<const std::string_view> PanelBase::commands() const {
  return kCommands;
}

// ---- PanelAnim -------------------------------------------------------------------------------

void PanelAnim::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "m_elementAnims", m_elementAnims);
}

void PanelAnim::Show(std::function<void()> callBack) {
  PlayElementAnims(*this, m_elementAnims, true, std::move(callBack));
}

void PanelAnim::Hide(std::function<void()> callBack) {
  PlayElementAnims(*this, m_elementAnims, false, std::move(callBack));
}

bool PanelAnim::OnMessage(std::string_view method) {
  if (method == "Show") {
    // Plays the tweens only; a message to an inactive PanelAnim does not activate it.
    Show();
  } else if (method == "Hide") {
    Hide();
  } else {
    return false;
  }
  return true;
}

std::span<const std::string_view> PanelAnim::commands() const {
  return kCommands;
}

}  // namespace curveshot
