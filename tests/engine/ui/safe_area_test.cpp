// The safe area: a subtree kept clear of the notch and the home indicator, following the
// insets the UI system is given, on any parent rectangle.
#include "engine/ui/safe_area.h"

#include <gtest/gtest.h>

#include "ui_rig.h"

namespace cs::test {
namespace {

struct SafeCase {
  const char* name;
  SafeAreaInsets insets;  // screen px
  bool top = true, bottom = true;
  UiRect safe;    // the safe object's screen rect
  UiRect pinned;  // a 200 × 100 child pinned 20 reference px below the safe top, centred
};

TEST(SafeArea, KeepsItsSubtreeInsideTheInsets) {
  // 540 × 1200 with Expand: half scale, a canvas of 1080 × 2400 reference units.
  const SafeCase cases[] = {
      {"no insets: the whole screen", {}, true, true, {0, 0, 540, 1200}, {220, 10, 100, 50}},
      {"a notch and a home indicator",
       {.top = 60, .bottom = 40},
       true,
       true,
       {0, 60, 540, 1100},
       {220, 70, 100, 50}},
      {"the bottom edge left out",
       {.top = 60, .bottom = 40},
       true,
       false,
       {0, 60, 540, 1140},
       {220, 70, 100, 50}},
      {"a landscape notch at the left",
       {.left = 30},
       true,
       true,
       {30, 0, 510, 1200},
       {235, 10, 100, 50}},
      {"negative insets count as none",
       {.top = -50},
       true,
       true,
       {0, 0, 540, 1200},
       {220, 10, 100, 50}},
  };
  for (const SafeCase& c : cases) {
    UiRig rig({540, 1200});
    rig.canvas->screenMatchMode = ScreenMatchMode::kExpand;
    rig.ui.SetSafeArea(c.insets);
    SceneObject* safe = rig.Element(rig.canvasObject, "Safe", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* area = safe->AddComponent<SafeArea>();
    area->top = c.top;
    area->bottom = c.bottom;
    SceneObject* pinned =
        rig.Element(safe, "Bar", {0.5f, 1}, {0.5f, 1}, {0, -20}, {200, 100}, {0.5f, 1});
    rig.Frame();
    ExpectRectNear(safe->GetComponent<RectTransform>()->screenRect(), c.safe, c.name);
    ExpectRectNear(pinned->GetComponent<RectTransform>()->screenRect(), c.pinned, c.name);
  }
}

TEST(SafeArea, FollowsNewInsetsAndAnyParentRectangle) {
  UiRig rig({540, 960});  // half scale
  // A panel that covers only the lower half of the screen: the notch does not reach it, the
  // home indicator does.
  SceneObject* panel = rig.Element(rig.canvasObject, "Panel", {0, 0}, {1, 0.5f}, {0, 0}, {0, 0});
  SceneObject* safe = rig.Element(panel, "Safe", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  safe->AddComponent<SafeArea>();
  auto* rt = safe->GetComponent<RectTransform>();
  rig.Frame();
  ExpectRectNear(rt->screenRect(), {0, 480, 540, 480}, "no insets: the panel itself");

  rig.ui.SetSafeArea({.top = 50, .bottom = 30});
  rig.Frame();
  ExpectRectNear(rt->screenRect(), {0, 480, 540, 450}, "only the bottom inset reaches the panel");

  rig.ui.SetSafeArea({.top = 700});
  rig.Frame();
  ExpectRectNear(rt->screenRect(), {0, 700, 540, 260}, "a notch reaching into the panel");

  safe->GetComponent<SafeArea>()->SetEnabled(false);
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rig.Frame();
  ExpectRectNear(rt->screenRect(), {0, 480, 540, 480}, "disabled: the anchors are the author's");
}

}  // namespace
}  // namespace cs::test
