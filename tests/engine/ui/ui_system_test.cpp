// The frame's draw list: painter's order along the hierarchy and the canvases, batching, and
// UI authored in template files.
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#include "../content/content_fixture.h"
#include "engine/content/builtin_components.h"
#include "engine/content/instantiate.h"
#include "engine/core/log.h"
#include "engine/ui/canvas_group.h"
#include "ui_rig.h"

namespace cs::test {
namespace {

// The colour of each quad in the order the renderer will draw them.
std::vector<Color> QuadColors(const UiDrawList& list) {
  // Follows the batches and takes the first vertex of every six indices. This holds for lists made
  // of whole, evenly coloured quads; a label adds one entry per glyph.
  std::vector<Color> colors;
  for (const UiBatch& b : list.batches)
    for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; i += 6)
      colors.push_back(list.vertices[list.indices[i]].color);
  return colors;
}

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kGrey{0.5f, 0.5f, 0.5f, 1};

TEST(UiSystem, DrawListFollowsTheHierarchyAndTheCanvasOrder) {
  UiRig rig;
  UiImage* panel = rig.Box(rig.canvasObject, "Panel", {0, 0}, {400, 400}, kRed);
  // A child draws after its parent and before the parent's next sibling, so green comes between
  // red and blue.
  rig.Box(&panel->object(), "Child", {0, 0}, {100, 100}, kGreen);
  rig.Box(rig.canvasObject, "Sibling", {0, 300}, {100, 100}, kBlue);
  UiImage* hidden = rig.Box(rig.canvasObject, "Hidden", {0, 0}, {100, 100}, kBlue);
  // Two ways to hide an image: the whole object made inactive here, only the component disabled
  // below. Either one, if drawn, would add another blue to the expected list.
  hidden->object().SetActive(false);
  UiImage* disabled = rig.Box(rig.canvasObject, "Disabled", {0, 0}, {100, 100}, kBlue);
  disabled->SetEnabled(false);
  SceneObject* backObject = rig.world.CreateObject("Background canvas");
  // This canvas is created last but has the lower order, so its place at the back comes from
  // sortOrder and not from creation.
  backObject->AddComponent<Canvas>()->sortOrder = -1;
  rig.Box(backObject, "Back", {0, 0}, {1080, 1920}, kGrey);
  rig.Frame();
  EXPECT_EQ(QuadColors(rig.ui.drawList()), (std::vector<Color>{kGrey, kRed, kGreen, kBlue}));
  EXPECT_EQ(rig.ui.drawList().batches.size(), 1u) << "plain colours share one batch";

  rig.canvas->sortOrder = -2;  // now the first canvas goes below the background
  rig.Frame();
  EXPECT_EQ(QuadColors(rig.ui.drawList()), (std::vector<Color>{kRed, kGreen, kBlue, kGrey}));
  // The point is the screen centre, where Panel, Child and Back all overlap. Hits go to what is
  // drawn last, so after the swap the former background answers.
  EXPECT_EQ(rig.ui.GraphicAt({270, 480})->object().name(), "Back") << "the top canvas is hit";
}

TEST(UiSystem, PanelsAndLabelsOfOneFontShareOneDrawCall) {
  UiRig rig;
  UiImage* panel = rig.Box(rig.canvasObject, "Panel", {0, 0}, {800, 800}, kRed);
  // Stretched along the panel's top edge: a zero width delta keeps the full 800 units, 100 high,
  // centred 60 below the edge.
  SceneObject* title = rig.Element(&panel->object(), "Title", {0, 1}, {1, 1}, {0, -60}, {0, 100});
  title->AddComponent<Text>()->SetText("PAUSED");
  // Comes after the label, so panel, glyphs and divider keep one batch only if plain quads can
  // draw with the font's atlas.
  rig.Box(&panel->object(), "Divider", {0, 0}, {600, 8}, kGreen);
  rig.Box(rig.canvasObject, "Badge", {0, 500}, {100, 100}, kBlue)->SetSprite("no/such/texture");
  rig.Frame();
  const UiDrawList& list = rig.ui.drawList();
  ASSERT_EQ(list.batches.size(), 2u) << "the text's atlas, then the (missing) sprite's texture";
  const Image& atlas = rig.ui.assets().DefaultFont()->atlas();
  EXPECT_EQ(list.batches[0].image, &atlas);
  EXPECT_EQ(QuadColors(list).front(), kRed) << "the panel still draws first";
  EXPECT_EQ(QuadColors(list).back(), kBlue);
  for (const UiVertex& v : list.vertices) {  // the plain quads sample a white texel
    // Picks the panel and the divider by colour; the label's glyphs and the blue badge use
    // neither.
    if (v.color == kRed || v.color == kGreen) {
      const uint8_t* texel =
          atlas.at(static_cast<int>(v.uv.x * atlas.width), static_cast<int>(v.uv.y * atlas.height));
      // The four bytes add up as ints, and the sum reaches 1020 only when every channel is 255, an
      // opaque white that leaves the quad's own colour unchanged.
      EXPECT_EQ(texel[0] + texel[1] + texel[2] + texel[3], 4 * 255);
    }
  }
}

TEST(UiSystem, AnObjectWithoutRectTransformIsReportedOnceAndSkipped) {
  UiRig rig;
  // Created straight in the world, not through Element(), so it has no RectTransform. Its child
  // has one but still has no parent rectangle to be placed in.
  SceneObject* holder = rig.world.CreateObject("Holder", rig.canvasObject);
  rig.Box(holder, "Icon", {0, 0}, {100, 100});
  LogCapture log;
  rig.Frame();
  rig.Frame();
  // Two frames ran, so a warning repeated each frame would show as a second line.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::kWarn, "[Canvas/Holder]"));
  EXPECT_TRUE(rig.ui.drawList().vertices.empty());
}

TEST(UiSystem, CanvasGroupsFadeTheirSubtree) {
  UiRig rig;
  UiImage* panel = rig.Box(rig.canvasObject, "Panel", {0, 0}, {400, 400}, {1, 1, 1, 0.5f});
  rig.Box(&panel->object(), "Child", {0, 0}, {100, 100});
  // The group sits on the panel itself and fades that object's own image as well as its children.
  panel->object().AddComponent<CanvasGroup>()->alpha = 0.5f;
  rig.Frame();
  const std::vector<Color> colors = QuadColors(rig.ui.drawList());
  ASSERT_EQ(colors.size(), 2u);
  // The image's own alpha times the group's: 0.5 * 0.5 for the panel, and 1 * 0.5 for the child,
  // whose default colour is opaque.
  EXPECT_FLOAT_EQ(colors[0].a, 0.25f);
  EXPECT_FLOAT_EQ(colors[1].a, 0.5f);
}

TEST(UiSystem, SteadyFramesKeepTheDrawListAndTheGlyphs) {
  UiRig rig;
  SceneObject* o = rig.Element(rig.canvasObject, "Title", {0, 1}, {1, 1}, {0, -100}, {0, 120});
  auto* title = o->AddComponent<Text>();
  title->SetText("LEVEL 1");
  rig.Frame();
  // A copy, because the label's own glyph list changes when the text does further down.
  const std::vector<GlyphQuad> before = title->glyphs();
  // Kept only to be compared: an equal address after the next frame means the vertex buffer was
  // reused.
  const UiVertex* vertices = rig.ui.drawList().vertices.data();
  rig.Frame();
  EXPECT_EQ(rig.ui.drawList().vertices.data(), vertices) << "no reallocation";
  ASSERT_EQ(title->glyphs().size(), before.size());
  title->SetText("LEVEL 10");
  rig.Frame();
  // The extra 0 adds one quad to the six of LEVEL 1, so a changed text is laid out again even
  // though steady frames keep their glyphs.
  EXPECT_EQ(title->glyphs().size(), before.size() + 1);
}

TEST(UiSystem, UiAuthoredInATemplateLaysOutAndClicks) {
  ContentFolder folder;
  // The root brings its own canvas, so nothing hangs under the rig's. The label opts out of
  // raycasts, which lets a tap on the lettering reach the button beneath it.
  folder.Write("templates/win.json", R"({
    "version": 1,
    "root": {
      "name": "UI",
      "components": [{"type": "Canvas", "fields": {"matchWidthOrHeight": 1}}],
      "children": [
        {"name": "Win", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                              "sizeDelta": [0, 0]}},
          {"type": "Image", "fields": {"color": [0, 0, 0, 0.5]}}
        ], "children": [
          {"name": "Next", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                                                "pivot": [0.5, 0], "anchoredPosition": [0, 200],
                                                "sizeDelta": [400, 160]}},
            {"type": "Image", "fields": {"type": "Filled", "fillMethod": "Radial360"}},
            {"type": "Button", "fields": {"onClickTargets": ["."], "onClickMethods": ["OnNext"]}}
          ], "children": [
            {"name": "Label", "components": [
              {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                  "sizeDelta": [0, 0]}},
              {"type": "Text", "fields": {"text": "NEXT", "fontSize": 64,
                                         "alignment": "MiddleCenter", "raycastTarget": false}}
            ]}
          ]}
        ]}
      ]
    }
  })");
  ComponentRegistry registry;
  // The component types have to be registered before the template is loaded, since the file refers
  // to them by name.
  RegisterEngineComponents(registry);
  TemplateLibrary library(registry, folder.dir());
  std::vector<std::string> errors;
  const Template* win = library.Load("templates/win.json", errors);
  // A failed load returns null and leaves its reasons in `errors`; the message guards against an
  // empty list before taking the first.
  ASSERT_NE(win, nullptr) << (errors.empty() ? "" : errors.front());

  UiRig rig;
  SceneObject* ui = Instantiate(rig.world, *win);
  rig.Frame();
  auto* next = ui->Find("Win/Next")->GetComponent<RectTransform>();
  // Matching the height gives 960 / 1920 = 0.5, so 400 × 160 becomes 200 × 80, centred on x = 270.
  // The bottom edge lies 200 * 0.5 = 100 pixels above the screen's lower edge, at y = 860, which
  // puts the top at 780.
  ExpectRectNear(next->screenRect(), {170, 780, 200, 80}, "bottom-centre button, scaled by height");
  LogCapture log;
  // The centre of the button's rectangle, pressed and released within one frame.
  rig.Tap({270, 820});
  // No component here has an OnNext, so the error stands in for a handler: it proves the click was
  // sent. It also shows that the target "." means the template's root, UI.
  EXPECT_TRUE(log.Contains(LogLevel::kError, "no component of 'UI' answers 'OnNext'"))
      << "the click reached the authored call";
  EXPECT_EQ(ui->Find("Win/Next/Label")->GetComponent<Text>()->glyphs().size(), 4u);
}

TEST(UiSystem, ACanvasOnAMovingActorStaysOnTheScreen) {
  UiRig rig;  // 540 x 960: half the reference size
  UiImage* rooted = rig.Box(rig.canvasObject, "Bar", {0, 700}, {600, 40}, kRed);
  SceneObject* actor = rig.world.CreateObject("Actor");
  // Position, turn and scale each differ from the defaults, so a canvas that inherited any of them
  // would lay its bar out differently from the one at the root.
  actor->transform().SetLocalPosition({3, 0, 12});
  actor->transform().SetLocalEulerAngles({0, 140, 0});
  actor->transform().SetLocalScale(Vec3(1.5f));
  SceneObject* carried = rig.world.CreateObject("Health", actor);
  carried->AddComponent<Canvas>();
  UiImage* bar = rig.Box(carried, "Bar", {0, 700}, {600, 40}, kGreen);
  rig.Frame();
  // Copied out after the first frame, so it also serves as the fixed reference once the actor has
  // moved.
  const UiRect expected = rooted->object().GetComponent<RectTransform>()->screenRect();
  ExpectRectNear(bar->object().GetComponent<RectTransform>()->screenRect(), expected,
                 "laid out as a canvas at the root");
  // Compares world positions as well, since a matching screen rectangle alone would not show where
  // the bar's transform ended up.
  EXPECT_NEAR(
      glm::distance(bar->object().transform().position(), rooted->object().transform().position()),
      0.0f, 1e-3f)
      << "its world position is in screen pixels";

  // Moves the actor after the canvas has been laid out once, so its transform has to be kept clear
  // of the actor's on later frames too.
  actor->transform().SetLocalPosition({-2, 0, 20});
  actor->transform().SetLocalEulerAngles({0, -30, 0});
  rig.Frame();
  ExpectRectNear(bar->object().GetComponent<RectTransform>()->screenRect(), expected,
                 "after the actor moved and turned");
}

}  // namespace
}  // namespace cs::test
