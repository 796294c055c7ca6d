// Touches on the UI: the pointer-over-UI test the game uses to ignore touches on buttons, and
// button clicks.
#include "engine/ui/button.h"

#include <functional>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/canvas_group.h"
#include "ui_rig.h"

namespace cs::test {
namespace {

// 540×960 screen, half the reference size: a 200×100 px button centred at (270, 480).
constexpr Vec2 kInside{300, 490};
// On the screen but clear of the button, which covers x 170 to 370 and y 430 to 530.
constexpr Vec2 kOutside{50, 900};

// One way to change an image that lies under the touch, and whether the pointer still counts as
// over the UI afterwards.
struct PointerCase {
  const char* name;
  std::function<void(UiImage&)> change;  // applied after the first frame laid the image out
  bool over;
};

// Each change is checked for the held finger, the mouse pointer and the finger on the frame it
// lifts. Alpha doesn't matter: a fully transparent image still blocks, while an inactive object, a
// disabled image, a cleared raycast flag or a group that doesn't block lets the touch through.
TEST(PointerOverUi, OnlyActiveRaycastTargetsCount) {
  const std::vector<PointerCase> cases = {
      {"an active image", [](UiImage&) {}, true},
      {"a transparent image still blocks", [](UiImage& i) { i.color.a = 0; }, true},
      {"its object deactivated", [](UiImage& i) { i.object().SetActive(false); }, false},
      {"its parent deactivated", [](UiImage& i) { i.object().parent()->SetActive(false); }, false},
      {"the image disabled", [](UiImage& i) { i.SetEnabled(false); }, false},
      {"not a raycast target", [](UiImage& i) { i.raycastTarget = false; }, false},
      {"under a group that lets touches through",
       [](UiImage& i) { i.object().parent()->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
       false},
      {"destroyed", [](UiImage& i) { i.world().DestroyNow(&i.object()); }, false},
  };
  for (const PointerCase& c : cases) {
    UiRig rig;
    // Stretched over the whole canvas, the holder gives the image a parent that cases can
    // deactivate or put a group on without touching the canvas object.
    SceneObject* holder = rig.Element(rig.canvasObject, "Holder", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    UiImage* image = rig.Box(holder, "Image", {0, 0}, {400, 200});
    rig.Frame();
    // The last case destroys the image, so the pointer must not be used after this call.
    c.change(*image);
    // A second frame lets the UI take in the change before the touch arrives.
    rig.Frame();
    rig.Press(kInside);
    EXPECT_EQ(rig.ui.IsPointerOverUi(0), c.over) << c.name << ", held finger 0";
    EXPECT_EQ(rig.ui.IsPointerOverUi(UiSystem::kMousePointer), c.over) << c.name << ", mouse";
    rig.Release(kInside);
    // A lifted finger keeps its answer for the frame of the release, so game code that reacts to
    // the lift can still ask whether it was over the UI.
    EXPECT_EQ(rig.ui.IsPointerOverUi(0), c.over) << c.name << ", on the frame it lifted";
  }
}

// Follows one finger from before its first touch until the frame after it lifts, next to the mouse
// pointer, which has no such end and keeps the last touch position.
TEST(PointerOverUi, FollowsThePointerAndForgetsLiftedFingers) {
  UiRig rig;
  rig.Box(rig.canvasObject, "Image", {0, 0}, {400, 200});
  rig.Frame();
  EXPECT_FALSE(rig.ui.IsPointerOverUi(0)) << "no finger has touched yet";
  EXPECT_FALSE(rig.ui.IsPointerOverUi(UiSystem::kMousePointer));
  rig.Press(kOutside);
  EXPECT_FALSE(rig.ui.IsPointerOverUi(0));
  rig.Move(kInside);
  EXPECT_TRUE(rig.ui.IsPointerOverUi(0));
  // Finger 0 is over the image at this moment, so the answer has to depend on the id that is asked
  // for.
  EXPECT_FALSE(rig.ui.IsPointerOverUi(3)) << "a finger that is not down";
  rig.Release(kInside);
  // The frame after the release is the one that drops finger 0.
  rig.Frame();
  EXPECT_FALSE(rig.ui.IsPointerOverUi(0)) << "a frame after it lifted, finger 0 is gone";
  EXPECT_TRUE(rig.ui.IsPointerOverUi(UiSystem::kMousePointer))
      << "the mouse stays where the touch was last";
}

// A sequence of input and changes played on one button, with the number of clicks it should cause.
struct ClickCase {
  const char* name;
  std::function<void(UiRig&, Button&)> play;
  int clicks;
};

// A click needs a press and a release on the button, with the button able to respond at both
// moments. Where the finger goes in between doesn't matter, so dragging out and back still clicks.
TEST(Button, ClicksOnlyWhenPressedAndReleasedOnTheSameButton) {
  const std::vector<ClickCase> cases = {
      {"press and release inside", [](UiRig& r, Button&) { r.Press(kInside), r.Release(kInside); },
       1},
      {"a tap within one frame", [](UiRig& r, Button&) { r.Tap(kInside); }, 1},
      {"press inside, release outside",
       [](UiRig& r, Button&) { r.Press(kInside), r.Release(kOutside); }, 0},
      {"press outside, release inside",
       [](UiRig& r, Button&) { r.Press(kOutside), r.Release(kInside); }, 0},
      {"dragged out and back before the release",
       [](UiRig& r, Button&) { r.Press(kInside), r.Move(kOutside), r.Release(kInside); }, 1},
      {"not interactable",
       [](UiRig& r, Button& b) {
         b.interactable = false;
         r.Press(kInside), r.Release(kInside);
       },
       0},
      {"made non-interactable while held",
       [](UiRig& r, Button& b) {
         r.Press(kInside);
         // The press was accepted, so this case shows that the flag is looked at again on release.
         b.interactable = false;
         r.Release(kInside);
       },
       0},
      {"disabled while held",
       [](UiRig& r, Button& b) {
         r.Press(kInside);
         // The button is enabled again before the release, so the missing click shows that
         // disabling it dropped the press, not just that a disabled button ignores releases.
         b.SetEnabled(false);
         r.Frame();
         b.SetEnabled(true);
         r.Release(kInside);
       },
       0},
      {"a canvas group above turns interaction off",
       [](UiRig& r, Button&) {
         r.canvasObject->AddComponent<CanvasGroup>()->interactable = false;
         r.Frame();
         r.Press(kInside), r.Release(kInside);
       },
       0},
      {"pressed on its label, which passes the press up",
       [](UiRig& r, Button& b) {
         // Anchors from 0 to 1 with no size offset make the label cover the whole button, so the
         // touch meets the text first and has to travel up to the parent.
         SceneObject* label = r.Element(&b.object(), "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0});
         label->AddComponent<Text>()->SetText("OK");
         r.Frame();
         r.Press(kInside), r.Release(kInside);
       },
       1},
      {"a panel drawn over it swallows the touch",
       [](UiRig& r, Button&) {
         // Full reference size and zero alpha: the panel covers the screen unseen and still takes
         // the touch, as it was added after the button and lies over it.
         r.Box(r.canvasObject, "Fader", {0, 0}, {1080, 1920}, {0, 0, 0, 0});
         r.Frame();
         r.Press(kInside), r.Release(kInside);
       },
       0},
      {"the panel over it is hidden again",
       [](UiRig& r, Button&) {
         UiImage* fader = r.Box(r.canvasObject, "Fader", {0, 0}, {1080, 1920});
         r.Frame();
         // There is no separate frame between hiding the panel and pressing, so an inactive panel
         // must stop taking touches without waiting for one.
         fader->object().SetActive(false);
         r.Press(kInside), r.Release(kInside);
       },
       1},
  };
  for (const ClickCase& c : cases) {
    UiRig rig;
    UiImage* image = rig.Box(rig.canvasObject, "Next", {0, 0}, {400, 200});
    auto* button = image->object().AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&clicks] { ++clicks; });
    rig.Frame();
    c.play(rig, *button);
    // Two more frames let a late or repeated click show up in the count.
    rig.Frame();
    rig.Frame();
    EXPECT_EQ(clicks, c.clicks) << c.name;
  }
}

// The tint shows only in the drawn vertices. It multiplies the image's colour by the pressed
// colour, so green becomes 0.5 × 0.5 = 0.25, and the colour stored in the image stays as it was
// set.
TEST(Button, TintsItsImageWhilePressedAndOver) {
  UiRig rig;
  UiImage* image = rig.Box(rig.canvasObject, "Next", {0, 0}, {400, 200}, {1, 0.5f, 1, 1});
  auto* button = image->object().AddComponent<Button>();
  button->pressedColor = {0.5f, 0.5f, 0.5f, 1};
  // The button's image is the only element added to this canvas, so the first vertex belongs to
  // it; at() throws if nothing was drawn.
  auto firstVertexColor = [&rig] { return rig.ui.drawList().vertices.at(0).color; };
  rig.Frame();
  EXPECT_EQ(firstVertexColor(), (Color{1, 0.5f, 1, 1}));
  rig.Press(kInside);
  EXPECT_TRUE(button->pressed());
  EXPECT_EQ(firstVertexColor(), (Color{0.5f, 0.25f, 0.5f, 1}));
  EXPECT_EQ(image->color, (Color{1, 0.5f, 1, 1})) << "the image's own colour is untouched";
  rig.Move(kOutside);
  // The finger is still down, but pressed() also requires it to be over the button.
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(firstVertexColor(), (Color{1, 0.5f, 1, 1}));
  rig.Release(kOutside);
}

// Answers calls by name, as a result screen's controller would.
class ClickTarget : public Component {
 public:
  CS_COMPONENT(ClickTarget)
  int continued = 0;
  bool OnMessage(std::string_view method) override {
    // Returning false tells the caller that no such method exists, which is what leads to the
    // error the test below expects.
    if (method != "OnContinue") return false;
    ++continued;
    return true;
  }
};

// Fires one click with two authored calls, one that the target answers and one that it doesn't,
// plus a listener. The failed call must be reported without stopping the listener.
TEST(Button, AuthoredCallsRunBeforeListenersAndReportMissingMethods) {
  UiRig rig;
  SceneObject* win = rig.world.CreateObject("Win");
  auto* target = win->AddComponent<ClickTarget>();
  UiImage* image = rig.Box(rig.canvasObject, "Next", {0, 0}, {400, 200});
  auto* button = image->object().AddComponent<Button>();
  // The two lists are read in pairs: entry i of the targets receives the method name in entry i of
  // the methods.
  button->onClickTargets = {win, win};
  button->onClickMethods = {"OnContinue", "OnNoSuchThing"};
  std::vector<int> seenByListener;
  // Stores the target's counter as it stands when the listener runs: 1 if the authored call came
  // first, 0 if it came later.
  button->onClick.AddListener([&] { seenByListener.push_back(target->continued); });
  rig.Frame();
  LogCapture log;
  rig.Press(kInside), rig.Release(kInside);
  EXPECT_EQ(target->continued, 1);
  EXPECT_EQ(seenByListener, std::vector<int>{1}) << "the authored call ran first";
  EXPECT_TRUE(log.Contains(LogLevel::kError, "OnNoSuchThing")) << "names the missing method";
  // Exactly one line, so the call that was answered logs nothing and the missing one is reported
  // once.
  EXPECT_EQ(log.lines().size(), 1u);
}

// Changes the listener list from inside a call. The first Invoke runs "once" and "second" but not
// the listener added during it; the second Invoke runs "second" and then "added".
TEST(UiEvent, ListenersMayRemoveThemselvesAndAddOthersWhileItRuns) {
  UiEvent event;
  std::vector<std::string> calls;
  // Declared before the lambda and captured by reference, so the listener reads the id that
  // AddListener returns only after the lambda was made.
  int self = 0;
  self = event.AddListener([&] {
    calls.push_back("once");
    // The lambda goes on using its captures after this line, so the event must keep a running
    // listener alive even once it has been removed.
    event.RemoveListener(self);
    event.AddListener([&] { calls.push_back("added"); });
  });
  event.AddListener([&] { calls.push_back("second"); });
  event.Invoke();
  event.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"once", "second", "second", "added"}));
  EXPECT_EQ(event.listenerCount(), 2u);
}

}  // namespace
}  // namespace cs::test
