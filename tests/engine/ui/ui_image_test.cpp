// Images: filled geometry (progress bars, radial timers), sprites from textures and sheets,
// and the fallback for a missing texture.
#include "engine/ui/ui_image.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "../content/content_fixture.h"
#include "engine/asset/image_file.h"
#include "engine/core/log.h"
#include "engine/tween/tween_system.h"
#include "ui_rig.h"

namespace cs::test {
namespace {

// Area and bounds of everything in the draw list, in screen px.
struct Coverage {
  // A sum over triangles, so pieces that overlap are counted twice; an area equal to the
  // rectangle's therefore needs the bounds beside it to show where the pieces lie.
  float area = 0;
  // Stays at its default when nothing with an area was drawn.
  UiRect bounds;
  Vec2 uvMax{0, 0};
};

// Reads the index list three at a time and gathers the triangles' area, corners and largest
// texture coordinates. Writing the bound as i + 2 < size keeps an empty list from wrapping round
// below zero.
Coverage Measure(const UiDrawList& list) {
  Coverage c;
  Vec2 lo(1e9f), hi(-1e9f);
  for (size_t i = 0; i + 2 < list.indices.size(); i += 3) {
    const UiVertex& a = list.vertices[list.indices[i]];
    const UiVertex& b = list.vertices[list.indices[i + 1]];
    const UiVertex& d = list.vertices[list.indices[i + 2]];
    const Vec2 ab = b.position - a.position, ad = d.position - a.position;
    // Half the cross product of two edges is the triangle's area, and the absolute value makes the
    // winding irrelevant. A 100 × 100 quad adds 5000 twice.
    c.area += std::abs(ab.x * ad.y - ab.y * ad.x) * 0.5f;
    for (const UiVertex* v : {&a, &b, &d}) {
      lo = glm::min(lo, v->position);
      hi = glm::max(hi, v->position);
      c.uvMax = glm::max(c.uvMax, v->uv);
    }
  }
  // Without any triangle lo and hi still hold their inverted start values, which would give a
  // meaningless rectangle.
  if (c.area > 0) c.bounds = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  return c;
}

struct FillCase {
  const char* name;
  FillMethod method;
  // The meaning depends on the method: for horizontal, 0 is the left and 1 the right; for
  // vertical, 0 is the bottom; for radial, 0 starts at the bottom and 2 at the top.
  int32_t origin;
  float amount;
  float areaShare;  // of the 200×100 px image
  UiRect bounds;    // screen px; ignored when nothing is drawn
};

TEST(UiImage, FilledImagesCoverTheirShareOfTheRectangle) {
  // The image spans x 170..370, y 430..530 on screen.
  const std::vector<FillCase> cases = {
      {"horizontal, empty", FillMethod::kHorizontal, 0, 0, 0, {}},
      {"horizontal, half from the left",
       FillMethod::kHorizontal,
       0,
       0.5f,
       0.5f,
       {170, 430, 100, 100}},
      {"horizontal, half from the right",
       FillMethod::kHorizontal,
       1,
       0.5f,
       0.5f,
       {270, 430, 100, 100}},
      {"horizontal, full", FillMethod::kHorizontal, 0, 1, 1, {170, 430, 200, 100}},
      {"horizontal, beyond full is full", FillMethod::kHorizontal, 0, 3, 1, {170, 430, 200, 100}},
      {"vertical, a quarter from the bottom",
       FillMethod::kVertical,
       0,
       0.25f,
       0.25f,
       {170, 505, 200, 25}},
      {"radial, empty", FillMethod::kRadial360, 0, 0, 0, {}},
      {"radial, a quarter from the bottom, clockwise: the lower-left quarter",
       FillMethod::kRadial360,
       0,
       0.25f,
       0.25f,
       {170, 480, 100, 50}},
      {"radial, half from the bottom, clockwise: the left half",
       FillMethod::kRadial360,
       0,
       0.5f,
       0.5f,
       {170, 430, 100, 100}},
      {"radial, half from the top: the right half",
       FillMethod::kRadial360,
       2,
       0.5f,
       0.5f,
       {270, 430, 100, 100}},
      {"radial, full", FillMethod::kRadial360, 0, 1, 1, {170, 430, 200, 100}},
  };
  for (const FillCase& c : cases) {
    UiRig rig;
    // 400 × 200 reference units at half scale are 200 × 100 pixels round the screen centre (270,
    // 480), which gives the span named above.
    UiImage* image = rig.Box(rig.canvasObject, "Bar", {0, 0}, {400, 200});
    image->type = ImageType::kFilled;
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillAmount = c.amount;
    rig.Frame();
    const Coverage got = Measure(rig.ui.drawList());
    // The tolerance is one square pixel out of 20000. A quarter, for example, must come to 5000,
    // whether it is a strip of 200 × 25 or a corner of 100 × 50.
    EXPECT_NEAR(got.area, c.areaShare * 200 * 100, 1.0f) << c.name;
    // An empty fill leaves the measured bounds unset, so only its zero area is checked.
    if (c.areaShare > 0) ExpectRectNear(got.bounds, c.bounds, c.name);
  }
}

TEST(UiImage, HorizontalFillCutsTheTextureInsteadOfSqueezingIt) {
  UiRig rig;
  UiImage* image = rig.Box(rig.canvasObject, "Bar", {0, 0}, {400, 200});
  image->type = ImageType::kFilled;
  image->fillAmount = 0.5f;
  rig.Frame();
  // A quad merely squeezed to half its width would still reach 1 here. Stopping at 0.5 shows that
  // the texture is cut along with the shape.
  EXPECT_FLOAT_EQ(Measure(rig.ui.drawList()).uvMax.x, 0.5f);
}

// A content folder with a 4×2 texture whose right half is a sheet sprite "on".
class SpriteFolder {
 public:
  // Writes the texture and its sheet to disk before a rig is built on the folder. The pixels are
  // left as Resize makes them, because the tests look at sizes and coordinates only.
  SpriteFolder() {
    Image texture;
    texture.Resize(4, 2);
    std::filesystem::create_directories(folder_.dir() + "/textures");
    // WritePng returns an error text, empty on success. The check is an EXPECT because a fatal
    // ASSERT returns from the function and cannot be used in a constructor.
    EXPECT_EQ(WritePng(folder_.dir() + "/textures/hud.png", texture), "");
    // Sheet rectangles are x, y, width and height in texels from the upper-left corner: "on"
    // starts at column 2 of 4, and "top" is the upper row, 4 × 1.
    folder_.Write("textures/hud.atlas.json",
                  R"({"version": 1, "sprites": {"on": [2, 0, 2, 2], "top": [0, 0, 4, 1]}})");
  }
  std::string dir() const { return folder_.dir(); }

 private:
  ContentFolder folder_;
};

TEST(UiImage, SpritesComeFromTexturesAndSheets) {
  // Declared before the rig, so it is destroyed after it and the content folder outlasts the UI
  // system that reads from it.
  SpriteFolder folder;
  UiRig rig({540, 960}, folder.dir());
  UiImage* whole = rig.Box(rig.canvasObject, "Whole", {-200, 0}, {100, 100});
  whole->SetSprite("hud");
  UiImage* on = rig.Box(rig.canvasObject, "On", {200, 0}, {100, 100});
  // The part after # picks a sprite from the texture's sheet; without it, as above, the whole
  // texture is shown.
  on->SetSprite("hud#on");
  LogCapture log;
  rig.Frame();
  EXPECT_TRUE(log.lines().empty());
  const UiDrawList& list = rig.ui.drawList();
  ASSERT_EQ(list.batches.size(), 1u) << "both from one texture: one batch";
  ASSERT_NE(list.batches[0].image, nullptr);
  // The width ties the batch to the 4 × 2 texture written by the folder.
  EXPECT_EQ(list.batches[0].image->width, 4);
  // Vertices of each quad: lower-left, upper-left, upper-right, lower-right.
  EXPECT_EQ(list.vertices[1].uv, Vec2(0, 0));
  EXPECT_EQ(list.vertices[3].uv, Vec2(1, 1)) << "the whole texture";
  // Vertex 5 is the upper-left corner of the second quad: column 2 of 4 gives 0.5.
  EXPECT_EQ(list.vertices[5].uv, Vec2(0.5f, 0)) << "the sheet sprite starts half-way";
  EXPECT_EQ(list.vertices[7].uv, Vec2(1, 1));

  on->SetSprite("hud#top");
  // The size comes from the sprite, so it has to be set first. The sheet rectangle of 4 × 1 texels
  // becomes 4 × 1 reference units, not the texture's 4 × 2.
  on->SetNativeSize();
  rig.Frame();
  EXPECT_EQ(on->object().GetComponent<RectTransform>()->sizeDelta, Vec2(4, 1));
}

TEST(UiImage, SlicedImagesKeepTheirCornersAtAnySize) {
  ContentFolder folder;
  Image texture;
  texture.Resize(10, 10);
  std::filesystem::create_directories(folder.dir() + "/textures");
  ASSERT_EQ(WritePng(folder.dir() + "/textures/panel.png", texture), "");
  UiRig rig({540, 960}, folder.dir());  // half scale; the box spans x 170..370, y 430..530
  UiImage* card = rig.Box(rig.canvasObject, "Card", {0, 0}, {400, 200});
  card->SetSprite("panel");
  card->type = ImageType::kSliced;
  card->sliceBorder = {4, 4, 4, 4};
  card->sliceScale = 10;  // 4 texels of border are 40 reference px, 20 on screen
  rig.Frame();
  const UiDrawList& list = rig.ui.drawList();
  ASSERT_EQ(list.vertices.size(), 9u * 4) << "nine pieces";
  EXPECT_NEAR(Measure(list).area, 200 * 100, 0.5f) << "together they cover the rectangle";
  // The lower-left corner: its own 20 × 20 px, the texture's lower-left 4 × 4 texels.
  EXPECT_EQ(list.vertices[0].position, Vec2(170, 530));
  // Two corners of one 20 × 20 piece: up on screen is a smaller y, so 530 becomes 510.
  EXPECT_EQ(list.vertices[2].position, Vec2(190, 510));
  EXPECT_EQ(list.vertices[0].uv, Vec2(0, 1));
  EXPECT_NEAR(list.vertices[2].uv.x, 0.4f, 1e-6f);
  // Texture v runs downwards from the top, so the bottom edge is 1 and four of ten texels above it
  // is 0.6.
  EXPECT_NEAR(list.vertices[2].uv.y, 0.6f, 1e-6f);
  // The upper-right corner (the last piece) is as big, however wide the card is.
  EXPECT_EQ(list.vertices[32].position, Vec2(350, 450));
  EXPECT_EQ(list.vertices[34].position, Vec2(370, 430));

  // Smaller than its two borders: the borders shrink evenly and the middle pieces vanish.
  card->object().GetComponent<RectTransform>()->sizeDelta = {60, 60};
  rig.Frame();
  EXPECT_EQ(rig.ui.drawList().vertices.size(), 4u * 4) << "four corners only";
  // The two borders need 40 + 40 units but only 60 are there, so each shrinks to 30, which is 15
  // pixels. Four corners of 15 × 15 cover 900, the whole 30 × 30 box.
  EXPECT_NEAR(Measure(rig.ui.drawList()).area, 30 * 30, 0.5f);
}

TEST(UiImage, MissingSpritesLogOnceAndShowTheChecker) {
  SpriteFolder folder;
  UiRig rig({540, 960}, folder.dir());
  LogCapture log;
  UiImage* a = rig.Box(rig.canvasObject, "A", {-200, 0}, {100, 100});
  a->SetSprite("icons/nothing_here");
  UiImage* b = rig.Box(rig.canvasObject, "B", {200, 0}, {100, 100});
  b->SetSprite("icons/nothing_here");
  UiImage* c = rig.Box(rig.canvasObject, "C", {0, 200}, {100, 100});
  // Here the texture exists and only the sheet entry is missing, a separate failure with its own
  // message.
  c->SetSprite("hud#no_such_sprite");
  rig.Frame();
  rig.Frame();
  const std::vector<LogLine> lines = log.lines();
  // Three images over two frames, but only two different names: A and B share one line.
  ASSERT_EQ(lines.size(), 2u) << "one line per missing name, however many use it";
  EXPECT_TRUE(log.Contains(LogLevel::kError, "icons/nothing_here"));
  // The shared line carries the path of A, which comes before B in the hierarchy.
  EXPECT_TRUE(log.Contains(LogLevel::kError, "[Canvas/A]")) << "names the object that asked";
  EXPECT_TRUE(log.Contains(LogLevel::kError, "no_such_sprite"));
  const UiDrawList& list = rig.ui.drawList();
  ASSERT_FALSE(list.batches.empty());
  const Image* checker = list.batches[0].image;
  ASSERT_NE(checker, nullptr);
  // The first pixel's red, green and blue bytes.
  EXPECT_EQ(checker->pixels[0], 255);
  EXPECT_EQ(checker->pixels[1], 0);
  EXPECT_EQ(checker->pixels[2], 255) << "magenta";
}

TEST(UiImage, ColourTweensDriveImagesAndTexts) {
  UiRig rig;
  // The rig adds only the UI system; the tweens need their own system in the world to advance each
  // frame.
  rig.world.AddSystem(std::make_unique<TweenSystem>());
  UiImage* fader = rig.Box(rig.canvasObject, "Fader", {0, 0}, {1080, 1920}, {0, 0, 0, 1});
  SceneObject* o = rig.Element(rig.canvasObject, "Title", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* title = o->AddComponent<Text>();
  title->SetText("LEVEL 3");
  Tweens(rig.world).Fade(*fader, 0, 0.5f);
  Tweens(rig.world).Tint(*title, {1, 0, 0, 1}, 0.5f);
  // 40 frames of 1/60 s are about 0.67 s, past the 0.5 s of both tweens, so the colours are
  // compared at their end values.
  for (int i = 0; i < 40; ++i)
    rig.Frame();
  EXPECT_EQ(fader->color, (Color{0, 0, 0, 0})) << "only the alpha faded";
  EXPECT_EQ(title->color, (Color{1, 0, 0, 1}));
  const UiDrawList& list = rig.ui.drawList();
  ASSERT_FALSE(list.vertices.empty());
  // The fader precedes the title in the hierarchy, so its vertices would come first if a fully
  // transparent image were still drawn.
  EXPECT_EQ(list.vertices.front().color, (Color{1, 0, 0, 1}))
      << "the faded-out image draws nothing; the red title draws first";
  EXPECT_TRUE(rig.ui.IsScreenPointOverUi({10, 10})) << "but still catches touches";
}

}  // namespace
}  // namespace cs::test
