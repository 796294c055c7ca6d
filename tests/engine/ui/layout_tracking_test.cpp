// Change tracking of the UI layout: an unchanged UI is not laid out again, and every change
// that layout reads gives the same draw list and hits as a layout forced from scratch.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/canvas_group.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/safe_area.h"
#include "ui_rig.h"

namespace cs::test {
namespace {

// One of each part layout reads: a full-screen safe area, a faded panel, a row of icons, a
// button with a label, a filled bar.
struct Hud {
  // These point at objects created through the rig's world, so use a Hud only while its UiRig is
  // alive. Destroying a part does not clear its pointer here.
  SceneObject* safe = nullptr;
  SceneObject* panel = nullptr;
  CanvasGroup* group = nullptr;
  SceneObject* row = nullptr;
  LayoutGroup* layout = nullptr;
  std::vector<SceneObject*> icons;
  Button* button = nullptr;
  Text* label = nullptr;
  UiImage* bar = nullptr;
};

// Builds the same tree with the same values on each call, which lets two rigs be compared byte for
// byte. Positions are in reference units with y up, drawn at half scale on the default 540 × 960
// screen.
Hud BuildHud(UiRig& rig) {
  Hud h;
  h.safe = rig.Element(rig.canvasObject, "Safe", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  h.safe->AddComponent<SafeArea>();
  // 300 units above the centre is 150 px, so the panel is centred on pixel (270, 330) and covers
  // 400 × 200 px.
  h.panel = rig.Element(h.safe, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {800, 400});
  h.panel->AddComponent<UiImage>()->color = {0.2f, 0.2f, 0.2f, 1};
  h.group = h.panel->AddComponent<CanvasGroup>();
  // Kept below 1 so that removing the group changes the colours drawn.
  h.group->alpha = 0.8f;
  h.row = rig.Element(h.panel, "Row", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {700, 100});
  h.layout = h.row->AddComponent<LayoutGroup>();
  h.layout->spacing = 10;
  // All the icons are given the same position, and the row's LayoutGroup spreads them out. With
  // spacing 10 they take 3 × 80 + 2 × 10 = 260 of the row's 700 units.
  for (int i = 0; i < 3; ++i)
    h.icons.push_back(&rig.Box(h.row, "Icon", {0, 0}, {80, 80})->object());
  // Anchored to the bottom edge with its centre 200 units up, which is 100 px, so the button's
  // centre is at pixel (270, 860).
  SceneObject* b = rig.Element(h.safe, "Button", {0.5f, 0}, {0.5f, 0}, {0, 200}, {400, 120});
  b->AddComponent<UiImage>();
  h.button = b->AddComponent<Button>();
  SceneObject* l = rig.Element(b, "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  h.label = l->AddComponent<Text>();
  h.label->text = "Play";
  h.label->alignment = TextAnchor::kMiddleCenter;
  h.bar = rig.Box(h.safe, "Bar", {0, -300}, {600, 40}, {0, 1, 0, 1});
  h.bar->type = ImageType::kFilled;
  h.bar->fillAmount = 0.5f;
  return h;
}

// Exact comparison with no float tolerance, so both sides must come from identical arithmetic. The
// empty case is decided first because data() of an empty vector may be null, which memcmp must not
// be given.
bool SameBytes(const auto& a, const auto& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

void ExpectSameDrawList(const UiDrawList& got, const UiDrawList& want, const std::string& what) {
  EXPECT_TRUE(SameBytes(got.vertices, want.vertices)) << what << ": vertices";
  EXPECT_TRUE(SameBytes(got.indices, want.indices)) << what << ": indices";
  // The assertion leaves this helper when the counts differ, so the loop cannot index past the end
  // of `want`. The calling test carries on.
  ASSERT_EQ(got.batches.size(), want.batches.size()) << what;
  for (size_t i = 0; i < got.batches.size(); ++i) {
    // Each rig has its own assets: compare which kind of image, not which copy.
    EXPECT_EQ(got.batches[i].image == nullptr, want.batches[i].image == nullptr)
        << what << ": batch " << i;
    EXPECT_EQ(got.batches[i].firstIndex, want.batches[i].firstIndex) << what;
    EXPECT_EQ(got.batches[i].indexCount, want.batches[i].indexCount) << what;
  }
}

TEST(UiLayoutTracking, AnUnchangedUiIsLaidOutOnceThenKept) {
  UiRig rig;
  Hud h = BuildHud(rig);
  for (int i = 0; i < 4; ++i)
    rig.Frame();
  // Read after four warm-up frames, so layouts run while the new tree settles are not counted.
  const uint64_t runs = rig.ui.layoutsRun();
  const UiDrawList before = rig.ui.drawList();
  for (int i = 0; i < 10; ++i)
    rig.Frame();
  EXPECT_EQ(rig.ui.layoutsRun(), runs) << "nothing changed: no layout";
  ExpectSameDrawList(rig.ui.drawList(), before, "kept");
  EXPECT_NE(rig.ui.ButtonAt({270, 960 - 100}), nullptr) << "hits kept with the draw list";
  // A plain field assignment with no setter call, so the change has to be noticed from the value
  // itself.
  h.label->text = "Go";
  rig.Frame();
  EXPECT_GT(rig.ui.layoutsRun(), runs) << "a change lays out again";
}

struct Change {
  const char* name;
  // Takes the rig and Hud as arguments instead of capturing them, so one entry can be applied to
  // both rigs.
  std::function<void(UiRig&, Hud&)> apply;
};

// Each change goes to two identical rigs. One must notice it unaided, while the other is told to
// lay out before each frame and so gives the expected result. A new property that layout reads
// needs a row here.
TEST(UiLayoutTracking, EveryChangeDrawsWhatAFreshLayoutDraws) {
  const std::vector<Change> changes = {
      {"anchoredPosition",
       [](UiRig&, Hud& h) { h.panel->GetComponent<RectTransform>()->anchoredPosition.x = 40; }},
      {"sizeDelta",
       [](UiRig&, Hud& h) { h.panel->GetComponent<RectTransform>()->sizeDelta.y = 300; }},
      {"anchors",
       [](UiRig&, Hud& h) {
         h.bar->rectTransform()->anchorMin = {0.4f, 0.5f};
       }},
      {"pivot",
       [](UiRig&, Hud& h) {
         // The position places the pivot, so moving it from the centre to the lower left corner
         // shifts the 600 × 40 bar right by 300 units and up by 20.
         h.bar->rectTransform()->pivot = {0, 0};
       }},
      {"transform moved",
       [](UiRig&, Hud& h) {
         h.panel->transform().SetLocalPosition({10, 20, 0});
       }},
      {"transform scaled",
       [](UiRig&, Hud& h) {
         h.panel->transform().SetLocalScale({0.5f, 0.5f, 1});
       }},
      {"canvas parent moved",
       [](UiRig& r, Hud&) {
         // The canvas is attached first and only its parent is moved afterwards, so the change
         // reaches it through an ancestor.
         SceneObject* p = r.world.CreateObject("Holder");
         r.canvasObject->SetParent(p);
         p->transform().SetLocalPosition({5, 5, 0});
       }},
      {"colour",
       [](UiRig&, Hud& h) {
         h.bar->color = {1, 0, 0, 1};
       }},
      {"group alpha", [](UiRig&, Hud& h) { h.group->alpha = 0.3f; }},
      {"group removed", [](UiRig& r, Hud& h) { r.world.Destroy(h.group); }},
      {"text", [](UiRig&, Hud& h) { h.label->SetText("Continue"); }},
      {"text style", [](UiRig&, Hud& h) { h.label->fontSize = 60; }},
      {"text outline", [](UiRig&, Hud& h) { h.label->outlineWidth = 3; }},
      {"fill amount", [](UiRig&, Hud& h) { h.bar->fillAmount = 0.75f; }},
      {"image type", [](UiRig&, Hud& h) { h.bar->type = ImageType::kSimple; }},
      {"raycast target",
       [](UiRig&, Hud& h) { h.button->object().GetComponent<UiImage>()->raycastTarget = false; }},
      {"button not interactable", [](UiRig&, Hud& h) { h.button->interactable = false; }},
      {"icon deactivated", [](UiRig&, Hud& h) { h.icons[1]->SetActive(false); }},
      {"icon destroyed", [](UiRig& r, Hud& h) { r.world.Destroy(h.icons[0]); }},
      {"icon added",
       [](UiRig& r, Hud& h) {
         r.Box(h.row, "Icon", {0, 0}, {50, 50});
       }},
      {"layout spacing", [](UiRig&, Hud& h) { h.layout->spacing = 30; }},
      {"graphic disabled", [](UiRig&, Hud& h) { h.bar->SetEnabled(false); }},
      {"safe area",
       [](UiRig& r, Hud&) {
         r.ui.SetSafeArea({80, 40, 0, 0});
       }},
      {"screen size",
       [](UiRig& r, Hud&) {
         // The same 9:16 shape as 540 × 960, so the scale changes but the proportions do not.
         r.world.input().SetScreenSize({720, 1280});
       }},
      {"canvas match", [](UiRig& r, Hud&) { r.canvas->matchWidthOrHeight = 1; }},
      {"second canvas",
       [](UiRig& r, Hud&) {
         SceneObject* c = r.world.CreateObject("Top");
         c->AddComponent<Canvas>();
         r.Box(c, "Cover", {0, 0}, {200, 200});
       }},
  };
  for (const Change& change : changes) {
    // New rigs for each row keep changes from piling up.
    UiRig tracked, fresh;
    Hud a = BuildHud(tracked), b = BuildHud(fresh);
    for (int i = 0; i < 3; ++i)
      tracked.Frame(), fresh.Frame();
    change.apply(tracked, a);
    change.apply(fresh, b);
    fresh.ui.InvalidateLayout();
    tracked.Frame(), fresh.Frame();
    // Requested again so that the second frame is also compared with a forced layout.
    fresh.ui.InvalidateLayout();
    tracked.Frame(), fresh.Frame();  // the frame after a change (destroys land in between)
    ExpectSameDrawList(tracked.ui.drawList(), fresh.ui.drawList(), change.name);
    // The centres of the button, panel and bar, then a point outside them all. Only hit or miss is
    // compared, since the two worlds hold different objects.
    for (Vec2 p : {Vec2{270, 860}, Vec2{270, 330}, Vec2{270, 630}, Vec2{100, 100}})
      EXPECT_EQ(tracked.ui.GraphicAt(p) != nullptr, fresh.ui.GraphicAt(p) != nullptr)
          << change.name << " at " << p.x << "," << p.y;
  }
}

TEST(UiLayoutTracking, AButtonPressRepaintsItsTint) {
  UiRig rig;
  Hud h = BuildHud(rig);
  for (int i = 0; i < 3; ++i)
    rig.Frame();
  // A copy, because the frames that follow change the rig's own list.
  const UiDrawList idle = rig.ui.drawList();
  const Vec2 onButton{270, 960 - 100};
  ASSERT_EQ(rig.ui.ButtonAt(onButton), h.button);
  rig.Press(onButton);
  // Press has already run a frame, so the tint must show in the same frame as the touch.
  EXPECT_FALSE(SameBytes(rig.ui.drawList().vertices, idle.vertices)) << "pressed tint drawn";
  rig.Release(onButton);
  rig.Frame();
  ExpectSameDrawList(rig.ui.drawList(), idle, "released");
}

}  // namespace
}  // namespace cs::test
