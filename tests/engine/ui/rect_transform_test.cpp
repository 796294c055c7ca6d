// Anchored layout on phones of different shapes, nested rectangles, and how the RectTransform
// and the object's Transform stay in step.
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/ui/layout_group.h"
#include "ui_rig.h"

namespace cs::test {
namespace {

// A screen size and match value with the rectangles that three differently anchored elements
// should cover on it.
struct ScreenCase {
  const char* name;
  Vec2 screen;
  float match;
  UiRect panel, button, label;  // expected screen rects, px, top-left origin
};

// The canvas scale comes from the screen width at match 0 and from the height at match 1, and
// offsets and sizes scale with it. On the tablet matched by width it is 720 / 1080 = 0.6667, so
// the 200-unit button is 133.33 px wide and starts at 720 - 26.67 - 133.33 = 560.
TEST(RectTransform, AnchorLayoutFollowsTheScreenShape) {
  const std::vector<ScreenCase> cases = {
      {"9:16, the reference shape",
       {540, 960},
       0,
       {0, 0, 540, 960},
       {420, 20, 100, 50},
       {120, 400, 300, 60}},
      {"9:19.5, a tall phone: the canvas grows taller",
       {540, 1170},
       0,
       {0, 0, 540, 1170},
       {420, 20, 100, 50},
       {120, 505, 300, 60}},
      {"3:4, a tablet, matched by width",
       {720, 960},
       0,
       {0, 0, 720, 960},
       {560, 26.6667f, 133.3333f, 66.6667f},
       {160, 373.3333f, 400, 80}},
      {"3:4, a tablet, matched by height",
       {720, 960},
       1,
       {0, 0, 720, 960},
       {600, 20, 100, 50},
       {210, 400, 300, 60}},
  };
  for (const ScreenCase& c : cases) {
    UiRig rig(c.screen);
    // Set before the first frame, which is when the canvas lays out its elements.
    rig.canvas->matchWidthOrHeight = c.match;
    SceneObject* root = rig.canvasObject;
    auto* panel =
        rig.Element(root, "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0})->GetComponent<RectTransform>();
    // Pinned to the top-right corner, 40 reference px in from both edges.
    auto* button = rig.Element(root, "Button", {1, 1}, {1, 1}, {-40, -40}, {200, 100}, {1, 1})
                       ->GetComponent<RectTransform>();
    // Centred, 100 reference px above the middle.
    auto* label = rig.Element(root, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {600, 120})
                      ->GetComponent<RectTransform>();
    rig.Frame();
    ExpectRectNear(panel->screenRect(), c.panel, std::string(c.name) + ": full-stretch panel");
    ExpectRectNear(button->screenRect(), c.button, std::string(c.name) + ": corner button");
    ExpectRectNear(label->screenRect(), c.label, std::string(c.name) + ": centred label");
  }
}

// At a match of 0.5 the result is the square root of the product of both ratios. For 720 × 960
// these are 0.6667 and 0.5, which gives 0.57735, where a plain average would give 0.5833.
TEST(RectTransform, ScaleFactorBlendsWidthAndHeightGeometrically) {
  const Vec2 reference{1080, 1920};
  EXPECT_FLOAT_EQ(Canvas::ComputeScaleFactor({540, 960}, reference, 0.5f), 0.5f);
  EXPECT_NEAR(Canvas::ComputeScaleFactor({720, 960}, reference, 0.5f), 0.57735f, 1e-5f);
  // A width of zero would make the scale zero, and dividing by it to get canvas units would have
  // no finite result, so the answer falls back to 1.
  EXPECT_FLOAT_EQ(Canvas::ComputeScaleFactor({0, 960}, reference, 0), 1.0f)
      << "a window minimised to nothing must not make the UI infinite";
}

TEST(Canvas, ExpandKeepsTheReferenceRectangleOnEveryShape) {
  // Expand takes the smaller ratio, so the canvas is at least 1080 × 1920 reference units on any
  // screen: 1080 wide on phones from 9:16 to 9:21, 1920 high on tablets and in landscape.
  struct Case {
    const char* name;
    Vec2 screen;
    ScreenMatchMode mode;
    float match;
    float scale;
  };
  // Each scale follows from the two ratios to 1080 × 1920. The 3:4 tablet has 1 and 0.75, and
  // Expand takes 0.75. The Shrink row has 1 and 1.3125 and takes the latter, although its match of
  // 0 would select the width ratio in the blending mode.
  const Case cases[] = {
      {"9:16 at the reference size", {1080, 1920}, ScreenMatchMode::kExpand, 0, 1},
      {"9:21, by width", {1080, 2520}, ScreenMatchMode::kExpand, 0, 1},
      {"a small 20:9 phone, by width", {540, 1200}, ScreenMatchMode::kExpand, 0, 0.5f},
      {"3:4 tablet, by height", {1080, 1440}, ScreenMatchMode::kExpand, 0, 0.75f},
      {"16:9 landscape, by height", {1920, 1080}, ScreenMatchMode::kExpand, 0, 0.5625f},
      {"Shrink takes the larger ratio", {1080, 2520}, ScreenMatchMode::kShrink, 0, 1.3125f},
      {"the blend ignores nothing but its own mode",
       {720, 960},
       ScreenMatchMode::kMatchWidthOrHeight,
       0.5f,
       0.57735f},
      {"an empty screen scales by 1", {0, 960}, ScreenMatchMode::kExpand, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Canvas::ComputeScaleFactor(c.screen, {1080, 1920}, c.mode, c.match), c.scale, 1e-5f)
        << c.name;
  }
  UiRig rig({540, 1200});
  // The rows above call the static function directly; this part checks that a canvas in use hands
  // its own mode to the same calculation.
  rig.canvas->screenMatchMode = ScreenMatchMode::kExpand;
  rig.Frame();
  EXPECT_FLOAT_EQ(rig.canvas->scaleFactor(), 0.5f) << "the canvas lays out with its own mode";
  // Sizes are the screen divided by 0.5. The rect is measured from its pivot in the centre, so its
  // corner lies at minus half the size.
  ExpectRectNear(rig.canvasObject->GetComponent<RectTransform>()->rect(), {-540, -1200, 1080, 2400},
                 "1080 × 2400 reference units");
}

// Checks three levels of nesting, then scales the top one. Sizes given with stretched anchors are
// differences from the parent's size, so -40 leaves 20 units, or 10 px, free on each side.
TEST(RectTransform, NestedRectsStretchInsideTheirParentAndFollowItsScale) {
  UiRig rig;  // 540×960: half the reference size
  SceneObject* header =
      rig.Element(rig.canvasObject, "Header", {0, 1}, {1, 1}, {0, 0}, {0, 200}, {0.5f, 1});
  // Inset by 20 on every side of the header.
  SceneObject* inner = rig.Element(header, "Inner", {0, 0}, {1, 1}, {0, 0}, {-40, -40});
  // A 100×100 child pinned to the inner rect's lower-left corner.
  SceneObject* icon = rig.Element(inner, "Icon", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {0, 0});
  rig.Frame();
  ExpectRectNear(header->GetComponent<RectTransform>()->screenRect(), {0, 0, 540, 100}, "header");
  ExpectRectNear(inner->GetComponent<RectTransform>()->screenRect(), {10, 10, 520, 80}, "inner");
  // The inner rect ends at y = 90 on screen, so a 50 px icon in its lower-left corner starts at y
  // = 40, counted from the top.
  ExpectRectNear(icon->GetComponent<RectTransform>()->screenRect(), {10, 40, 50, 50}, "icon");

  header->transform().SetLocalScale({0.5f, 0.5f, 1});  // a scale tween, around the top-centre pivot
  rig.Frame();
  // Halving around the pivot at (270, 0) moves the left edge from 10 to 270 - 260 × 0.5 = 140 and
  // the top from 40 to 20, and the 50 px size becomes 25.
  ExpectRectNear(icon->GetComponent<RectTransform>()->screenRect(), {140, 20, 25, 25},
                 "the icon shrinks with its scaled ancestor");
}

// Position can be set from either side, and the next frame carries it to the other: a changed
// local position becomes the anchored position, and a changed anchored position is written to the
// Transform.
TEST(RectTransform, TransformMovesAreAdoptedAndAnchoredMovesAreWritten) {
  UiRig rig;
  SceneObject* o =
      rig.Element(rig.canvasObject, "Knob", {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 100});
  auto* rt = o->GetComponent<RectTransform>();
  rig.Frame();
  EXPECT_EQ(Vec2(o->transform().localPosition()), Vec2(10, 20))
      << "the pivot's place in the parent's space, whose origin is the parent's centre";
  // The screen centre is (270, 480) and the scale is 0.5, so an offset of (10, 20) puts the pivot
  // at 275 and 490.
  EXPECT_NEAR(o->transform().position().x, 275, 1e-3f) << "world position: screen px, y up";
  EXPECT_NEAR(o->transform().position().y, 490, 1e-3f);

  o->transform().SetLocalPosition({-250, 20, 0});  // what a local-position tween does
  rig.Frame();
  EXPECT_EQ(rt->anchoredPosition, Vec2(-250, 20));
  // From the centre at 270, 250 units to the left are 125 px, and half of the 50 px width leads to
  // the left edge.
  EXPECT_NEAR(rt->screenRect().x, 270 - 125 - 25, 1e-3f);

  rt->SetAnchoredPosition3D({0, -500, 3});  // what an anchored-position tween does
  rig.Frame();
  // The z of 3 has to arrive as well, since it is part of the 3D position.
  EXPECT_EQ(o->transform().localPosition(), Vec3(0, -500, 3));
  // Screen rects count y downwards, so a move of -500 units adds 250 px to the centre, and half
  // the height leads back to the top edge.
  EXPECT_NEAR(rt->screenRect().y, 480 + 250 - 25, 1e-3f);
}

// The bar is 200 × 20 px, and turned by 90 degrees it reaches 100 px up and down but only 10 px
// sideways. A point 90 px above the centre must hit and one 90 px to the right must miss, the
// reverse of the unturned bar.
TEST(RectTransform, RotatedElementsHitTestAsDrawn) {
  UiRig rig;
  UiImage* bar = rig.Box(rig.canvasObject, "Bar", {0, 0}, {400, 40});  // 200×20 px at the centre
  bar->transform().SetLocalEulerAngles({0, 0, 90});                    // now standing upright
  rig.Frame();
  EXPECT_TRUE(rig.ui.IsScreenPointOverUi({270, 480 - 90}));
  EXPECT_FALSE(rig.ui.IsScreenPointOverUi({270 + 90, 480})) << "where it lay before turning";
}

// Places three icons in a row, then removes one and hides another, and at last turns the group
// into a column. Only active children take up space, and each change is visible after one frame.
TEST(LayoutGroup, RowsFollowTheChildrenAsTheyComeAndGo) {
  UiRig rig;  // 540×960, half scale: the 600×200 counter spans x 120..420, y 380..480
  SceneObject* counter =
      rig.Element(rig.canvasObject, "Counter", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {600, 200});
  auto* group = counter->AddComponent<LayoutGroup>();
  group->spacing = 20;
  group->childAlignment = TextAnchor::kMiddleCenter;
  std::vector<UiImage*> icons;
  for (int i = 0; i < 3; ++i)  // wherever each was placed, the group puts it in the row
    icons.push_back(rig.Box(counter, "Icon", {37.0f * i, -50}, {100, 100}));
  rig.Frame();
  auto screenX = [](UiImage* icon) {
    return icon->object().GetComponent<RectTransform>()->screenRect().x;
  };
  // 3 × 100 + 2 × 20 = 340 wide, centred in 600: from 130, i.e. 65 px right of the left edge.
  EXPECT_NEAR(screenX(icons[0]), 120 + 65, 1e-3f);
  // From one icon to the next it is the icon's 100 units plus 20 of spacing, which is 60 px at
  // half scale.
  EXPECT_NEAR(screenX(icons[1]), 120 + 65 + 60, 1e-3f);
  EXPECT_NEAR(screenX(icons[2]), 120 + 65 + 120, 1e-3f);
  // The counter's middle is at y = 430, and half of the 50 px icon above it gives 405.
  EXPECT_NEAR(icons[0]->object().GetComponent<RectTransform>()->screenRect().y, 405, 1e-3f);

  // The stored pointer to this icon must not be used from here on.
  rig.world.Destroy(&icons[2]->object());  // a shot used: the newest icon goes
  icons[0]->object().SetActive(false);
  rig.Frame();
  // A single 50 px icon in the 300 px wide counter leaves 125 px on either side, so neither the
  // destroyed nor the inactive icon still holds a place.
  EXPECT_NEAR(screenX(icons[1]), 120 + 125, 1e-3f) << "alone, centred";

  group->axis = LayoutAxis::kVertical;
  group->childAlignment = TextAnchor::kUpperLeft;
  // The first value insets the left side and the third the top: 10 units move the column 5 px
  // right to 125, and 30 units move it 15 px down to 395.
  group->padding = {10, 0, 30, 0};
  // Active again, the first icon returns to its old place ahead of the second one instead of
  // joining at the end.
  icons[0]->object().SetActive(true);
  rig.Frame();
  const UiRect first = icons[0]->object().GetComponent<RectTransform>()->screenRect();
  const UiRect second = icons[1]->object().GetComponent<RectTransform>()->screenRect();
  ExpectRectNear(first, {125, 395, 50, 50}, "a column from the padded corner");
  // The second icon starts after the first one's 50 px and 10 px of spacing: 395 + 60 = 455.
  ExpectRectNear(second, {125, 455, 50, 50}, "the next one below it");
}

// With fitToChildren the group sets its own width from its children, replacing the 999 given here.
// Its size and the children's places must both be right after a single frame, so the fit has to
// happen before the children are placed.
TEST(LayoutGroup, AFittedGroupHugsItsChildrenInTheSameFrame) {
  UiRig rig;  // half scale
  SceneObject* plate =
      rig.Element(rig.canvasObject, "Plate", {0.5f, 1}, {0.5f, 1}, {0, -100}, {999, 120});
  plate->AddComponent<UiImage>();
  auto* group = plate->AddComponent<LayoutGroup>();
  group->spacing = 10;
  group->padding = {30, 30, 0, 0};
  group->childAlignment = TextAnchor::kMiddleCenter;
  group->fitToChildren = true;
  auto* rt = plate->GetComponent<RectTransform>();
  rig.Frame();
  // Without children even the 60 units of padding are dropped.
  EXPECT_FLOAT_EQ(rt->rect().width, 0) << "no child: nothing to back";
  std::vector<UiImage*> icons;
  for (int i = 0; i < 3; ++i)
    icons.push_back(rig.Box(plate, "Icon", {0, 0}, {80, 80}));
  rig.Frame();
  // 30 + 3 × 80 + 2 × 10 + 30 = 320 reference px, centred on the anchor: 160 px on screen.
  EXPECT_FLOAT_EQ(rt->rect().width, 320);
  // 160 px around the centre at 270 start at 190. The plate's middle lies 100 units, or 50 px,
  // below the top edge, and half of its 60 px height above that is 20.
  ExpectRectNear(rt->screenRect(), {190, 20, 160, 60}, "the plate, laid out already this frame");
  // The left padding of 30 units is 15 px, so the icon starts at 190 + 15 = 205; centred on y =
  // 50, its 40 px height starts at 30.
  ExpectRectNear(icons[0]->object().GetComponent<RectTransform>()->screenRect(), {205, 30, 40, 40},
                 "the first icon inside its padding");
  rig.world.Destroy(&icons[2]->object());
  rig.Frame();
  // 30 + 2 × 80 + 10 + 30 = 230, as one gap goes along with the icon.
  EXPECT_FLOAT_EQ(rt->rect().width, 230) << "one icon fewer";
}

}  // namespace
}  // namespace cs::test
