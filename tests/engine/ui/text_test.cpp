// Labels: glyphs inside their rectangle, wrapping, alignment, and the font fallback.
#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/font.h"
#include "ui_rig.h"

namespace cs::test {
namespace {

// Joins the glyph rectangles, in the label's own y-up units, starting from inverted bounds so that
// the first glyph replaces both corners. With no glyphs the bounds stay inverted and the width
// comes out as -2e9, so callers need a label that has been laid out with visible letters.
UiRect GlyphBounds(const std::vector<GlyphQuad>& glyphs) {
  Vec2 lo(1e9f), hi(-1e9f);
  for (const GlyphQuad& g : glyphs) {
    lo = glm::min(lo, g.rect.min());
    hi = glm::max(hi, g.rect.max());
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Edges count as inside and there is no tolerance: a glyph may touch the outer rectangle but not
// cross it by any amount.
bool Inside(const UiRect& inner, const UiRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// Both anchors sit at the canvas centre, so `size` is the label's whole size whatever the screen.
// The glyphs are only read after a Frame(), which leaves the caller free to change fields on the
// returned label first.
Text* Label(UiRig& rig, std::string_view text, Vec2 size, float fontSize = 60) {
  SceneObject* o = rig.Element(rig.canvasObject, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
  auto* label = o->AddComponent<Text>();
  label->SetText(text);
  label->fontSize = fontSize;
  return label;
}

TEST(Text, LabelGlyphsStayInsideTheRectangleAndWrap) {
  UiRig rig;
  Text* label = Label(rig, "LEVEL 12 COMPLETE", {440, 400});
  rig.Frame();
  // rect() is in the label's own reference units, the same space as the glyph quads. The draw list
  // further down is in screen pixels and is checked against screenRect() instead.
  const UiRect rect = label->object().GetComponent<RectTransform>()->rect();
  EXPECT_GE(label->layoutResult().lineCount, 2) << "too wide for one line";
  // 5 letters of LEVEL, 2 digits and 8 letters of COMPLETE make 15; the two spaces produce no
  // quad.
  EXPECT_EQ(label->glyphs().size(), 15u) << "every letter and digit, no spaces";
  for (const GlyphQuad& g : label->glyphs())
    EXPECT_TRUE(Inside(g.rect, rect)) << g.rect.x << "," << g.rect.y;

  // The same glyphs reach the draw list, on screen inside the label's screen rectangle.
  const UiDrawList& list = rig.ui.drawList();
  ASSERT_EQ(list.batches.size(), 1u);
  EXPECT_EQ(list.batches[0].image, &rig.ui.assets().DefaultFont()->atlas());
  // Each glyph is a quad of two triangles, six indices, so 15 glyphs give 90.
  EXPECT_EQ(list.batches[0].indexCount, 15u * 6);
  const UiRect screen = label->object().GetComponent<RectTransform>()->screenRect();
  for (const UiVertex& v : list.vertices)
    EXPECT_TRUE(screen.Contains(v.position)) << v.position.x << "," << v.position.y;

  // Changing the field is enough: the next frame lays the text out again without a new SetText
  // call.
  label->horizontalOverflow = HorizontalOverflow::kOverflow;
  rig.Frame();
  EXPECT_EQ(label->layoutResult().lineCount, 1);
  // `rect` was copied before the mode changed; the box is still 440 wide, so the comparison holds
  // for the second layout too.
  EXPECT_GT(GlyphBounds(label->glyphs()).width, rect.width) << "runs past the right edge";
}

TEST(Text, LinesBreakAtNewlinesAndTruncateToTheHeight) {
  UiRig rig;
  Text* label = Label(rig, "ONE\nTWO\nTHREE", {1000, 400});
  rig.Frame();
  EXPECT_EQ(label->layoutResult().lineCount, 3);
  label->object().GetComponent<RectTransform>()->sizeDelta = {1000, 100};  // room for one line
  rig.Frame();
  // Truncation drops whole lines, not parts of glyphs: TWO and THREE go, and the three letters of
  // ONE remain.
  EXPECT_EQ(label->layoutResult().lineCount, 1);
  EXPECT_EQ(label->glyphs().size(), 3u);
  // The box is still 100 units high; overflow brings back the two lines that truncation had
  // dropped.
  label->verticalOverflow = VerticalOverflow::kOverflow;
  rig.Frame();
  EXPECT_EQ(label->layoutResult().lineCount, 3);
}

// The expected shares are fractions of the free space rather than positions, so the cases hold for
// any glyph size that leaves room in the box.
struct AlignCase {
  TextAnchor anchor;
  float x;  // where the glyphs sit across the free width: 0 left, 0.5 centre, 1 right
  float y;  // and down the free height: 0 top, 1 bottom
};

TEST(Text, AlignmentPlacesTheBlockInNineWays) {
  const std::vector<AlignCase> cases = {
      {TextAnchor::kUpperLeft, 0, 0},          {TextAnchor::kUpperCenter, 0.5f, 0},
      {TextAnchor::kUpperRight, 1, 0},         {TextAnchor::kMiddleLeft, 0, 0.5f},
      {TextAnchor::kMiddleCenter, 0.5f, 0.5f}, {TextAnchor::kMiddleRight, 1, 0.5f},
      {TextAnchor::kLowerLeft, 0, 1},          {TextAnchor::kLowerCenter, 0.5f, 1},
      {TextAnchor::kLowerRight, 1, 1},
  };
  for (const AlignCase& c : cases) {
    // A new rig per case keeps the labels of earlier cases out of the canvas.
    UiRig rig;
    Text* label = Label(rig, "HI", {800, 600});
    label->alignment = c.anchor;
    rig.Frame();
    const UiRect rect = label->object().GetComponent<RectTransform>()->rect();
    const UiRect glyphs = GlyphBounds(label->glyphs());
    // The gaps between the glyph block and the box edges. In a box 800 wide, a block 100 wide in
    // the centre leaves 350 on each side, a share of 350 / 700 = 0.5. The box must be larger than
    // the text in both directions, or the shares below would divide by zero or turn negative.
    const float left = glyphs.x - rect.x, right = rect.x + rect.width - (glyphs.x + glyphs.width);
    // Local y points up, so the top gap is measured from y + height and the bottom gap from y.
    const float top = rect.y + rect.height - (glyphs.y + glyphs.height), bottom = glyphs.y - rect.y;
    const std::string name =
        std::string(EnumName(EnumTraits<TextAnchor>::kEntries, static_cast<int32_t>(c.anchor)));
    // Share of the free space on the left and on top; side bearings and the line's ascent
    // and descent leave a few units of slack.
    EXPECT_NEAR(left / (left + right), c.x, 0.03f) << name;
    EXPECT_NEAR(top / (top + bottom), c.y, 0.05f) << name;
  }
}

TEST(Text, MissingFontLogsOnceAndFallsBackToTheShippedFont) {
  UiRig rig;
  // The capture has to exist before the first frame, since that is when the labels look up their
  // font.
  LogCapture log;
  Text* a = Label(rig, "LEVEL 1", {600, 200});
  a->font = "NoSuchFont";
  Text* b = Label(rig, "LEVEL 2", {600, 200});
  b->font = "NoSuchFont";
  rig.Frame();
  rig.Frame();
  // Two labels over two frames give four chances to report the same name; the miss must be
  // remembered between labels and between frames.
  EXPECT_EQ(log.lines().size(), 1u) << "one line, however many labels ask";
  EXPECT_TRUE(log.Contains(LogLevel::kError, "font 'NoSuchFont'"));
  // As there is only one line, this and the check above read the same message: it names both the
  // font that was asked for and the one used instead.
  EXPECT_TRUE(log.Contains(LogLevel::kError, "DejaVuSans-Bold"));
  EXPECT_EQ(a->glyphs().size(), 6u) << "drawn with the default font";

  // Emptying the log limits the next check to the frame that follows. Label b still carries the
  // missing name, so the empty log also shows that it is not reported a second time.
  log.Clear();
  a->font = "DejaVuSans-Bold";
  rig.Frame();
  EXPECT_TRUE(log.lines().empty()) << "the shipped font by name";
  EXPECT_EQ(a->glyphs().size(), 6u);
}

TEST(Text, GlyphsAreRasterisedForTheScreenSize) {
  // The same label on a screen twice as wide asks for glyphs twice as large in pixels, and keeps
  // its size in reference units.
  UiRig small({540, 960}), large({1080, 1920});
  Text* a = Label(small, "A", {400, 200});
  Text* b = Label(large, "A", {400, 200});
  small.Frame();
  large.Frame();
  ASSERT_EQ(a->glyphs().size(), 1u);
  ASSERT_EQ(b->glyphs().size(), 1u);
  // `width` counts raster pixels. Rounding in the small raster is doubled by the factor 2, which
  // the tolerance of 2 pixels has to absorb.
  EXPECT_NEAR(b->glyphs()[0].width, 2 * a->glyphs()[0].width, 2);
  // `rect` is in reference units, so here the two sizes are compared without the factor 2.
  EXPECT_NEAR(a->glyphs()[0].rect.width, b->glyphs()[0].rect.width, 1.5f);
}

TEST(Text, LabelsDrawnBeforeTheAtlasGrowsKeepTheirTexelsRight) {
  UiRig rig({1080, 1920});  // scale 1: glyph rasters as large as the reference sizes
  Text* small = Label(rig, "SMALL", {600, 200}, 40);
  Text* huge = Label(rig, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", {1000, 1900}, 250);
  // With truncation, lines that do not fit the box would be dropped and their letters would take
  // no room in the atlas; overflow keeps the whole alphabet in play.
  huge->verticalOverflow = VerticalOverflow::kOverflow;
  const Font* font = rig.ui.assets().DefaultFont();
  // Copied as a number before the frame. The atlas itself is read by reference afterwards, so its
  // height then is the grown one.
  const int heightBefore = font->atlas().height;
  rig.Frame();
  const Image& atlas = font->atlas();
  ASSERT_GT(atlas.height, heightBefore) << "the large glyphs made the atlas grow";
  // The small label was drawn first, before the growth: its texture coordinates must still
  // point at its glyphs' texels in the grown atlas.
  const UiDrawList& list = rig.ui.drawList();
  ASSERT_EQ(small->glyphs().size(), 5u);
  for (size_t i = 0; i < small->glyphs().size(); ++i) {
    const GlyphQuad& g = small->glyphs()[i];
    // The small label comes first in the draw list and has no outline or shadow, so its glyph i
    // owns vertices i * 4 to i * 4 + 3, and + 1 is the upper-left corner.
    const Vec2 upperLeft = list.vertices[i * 4 + 1].uv;
    EXPECT_NEAR(upperLeft.x * atlas.width, g.atlasX, 1e-2f);
    // Coordinates are fractions of the atlas size, so growth changes them even when the texels
    // stay put. Row 64 of a 512-high atlas is 0.125; left as it is after growth to 1024, that
    // would point at row 128.
    EXPECT_NEAR(upperLeft.y * atlas.height, g.atlasY, 1e-2f);
  }
}

TEST(Text, OutlineAndShadowRedrawTheCachedGlyphsUnderTheLetters) {
  UiRig rig;  // half scale: 1 reference px is 0.5 screen px
  Text* label = Label(rig, "LEVEL 1", {800, 200}, 100);
  // The half-transparent letters also fade what lies under them: the shadow's 0.4 becomes 0.2 and
  // the opaque outline becomes 0.5.
  label->color = {1, 1, 1, 0.5f};
  label->outlineWidth = 6;
  label->outlineColor = {0, 0, 0, 1};
  label->shadowOffset = {0, -10};
  label->shadowColor = {0, 0, 0, 0.4f};
  rig.Frame();
  const size_t n = label->glyphs().size();
  ASSERT_EQ(n, 6u);
  const UiDrawList& list = rig.ui.drawList();
  ASSERT_EQ(list.batches.size(), 1u) << "outline, shadow and letters share the font's batch";
  ASSERT_EQ(list.vertices.size(), n * 4 * 10) << "shadow, 8 outline copies, the letters";
  // Quad q of copy k starts at vertex (k * n + q) * 4; its second vertex is the upper-left one.
  auto upperLeft = [&](size_t copy, size_t q) { return list.vertices[(copy * n + q) * 4 + 1]; };
  // Copy 0 is the shadow, copies 1 to 8 are the outline and copy 9 is the letters. With six
  // glyphs, this reads vertex (9 * 6 + 0) * 4 + 1 = 217.
  const UiVertex letter = upperLeft(9, 0);
  EXPECT_EQ(letter.color, (Color{1, 1, 1, 0.5f})) << "the letters come last, on top";
  // The offset is in reference units with y up, while the draw list is in screen pixels with y
  // down: -10 units at half scale land 5 pixels further down, a larger y.
  EXPECT_NEAR(upperLeft(0, 0).position.y - letter.position.y, 5, 1e-3f) << "shadow 10 down";
  EXPECT_EQ(upperLeft(0, 0).color, (Color{0, 0, 0, 0.2f})) << "as faded as the letters";
  EXPECT_NEAR(upperLeft(1, 0).position.x - letter.position.x, 3, 1e-3f) << "outline 6 right";
  // The eight outline copies go round the letter, so copy 5 is the one opposite copy 1.
  EXPECT_NEAR(upperLeft(5, 0).position.x - letter.position.x, -3, 1e-3f) << "and 6 left";
  EXPECT_EQ(upperLeft(1, 0).color.a, 0.5f);
  EXPECT_EQ(upperLeft(1, 0).uv, letter.uv) << "the same texels";

  // Steady frames rebuild nothing and reallocate nothing, outline included.
  const GlyphQuad* glyphs = label->glyphs().data();
  const UiVertex* vertices = list.vertices.data();
  for (int i = 0; i < 3; ++i)
    rig.Frame();
  EXPECT_EQ(label->glyphs().data(), glyphs);
  EXPECT_EQ(rig.ui.drawList().vertices.data(), vertices);
  EXPECT_EQ(rig.ui.drawList().vertices.size(), n * 4 * 10);

  // A zero width and a zero offset each switch their effect off, although both colours are still
  // opaque enough to show.
  label->outlineWidth = 0;
  label->shadowOffset = {0, 0};
  rig.Frame();
  EXPECT_EQ(rig.ui.drawList().vertices.size(), n * 4) << "both off: the letters alone";
}

TEST(Text, TheLayoutTellsWhetherATextShowsWhole) {
  struct Case {
    const char* name;
    const char* text;
    Vec2 box;
    HorizontalOverflow horizontal;
    VerticalOverflow vertical;
    // True only when the text keeps to its own line breaks, loses no line and stays within the box
    // in both directions; each false case below breaks one of these.
    bool whole;
  };
  const Case cases[] = {
      {"fits on its line",
       "COMPLETE",
       {900, 120},
       HorizontalOverflow::kWrap,
       VerticalOverflow::kTruncate,
       true},
      {"its own line breaks are fine",
       "ONE\nTWO",
       {900, 200},
       HorizontalOverflow::kWrap,
       VerticalOverflow::kTruncate,
       true},
      {"wrapped onto a second line",
       "LEVEL 12 COMPLETE",
       {440, 400},
       HorizontalOverflow::kWrap,
       VerticalOverflow::kOverflow,
       false},
      {"lines cut off at the bottom",
       "ONE\nTWO\nTHREE",
       {900, 100},
       HorizontalOverflow::kWrap,
       VerticalOverflow::kTruncate,
       false},
      {"runs past the right edge",
       "COMPLETE",
       {200, 120},
       HorizontalOverflow::kOverflow,
       VerticalOverflow::kTruncate,
       false},
      {"taller than its box",
       "ONE\nTWO\nTHREE",
       {900, 100},
       HorizontalOverflow::kWrap,
       VerticalOverflow::kOverflow,
       false},
  };
  for (const Case& c : cases) {
    UiRig rig;
    Text* label = Label(rig, c.text, c.box);
    label->horizontalOverflow = c.horizontal;
    label->verticalOverflow = c.vertical;
    rig.Frame();
    // The layout is judged against the box passed in, which has to be the size the label was laid
    // out with.
    EXPECT_EQ(label->layoutResult().FitsUnbroken(c.box), c.whole) << c.name;
  }
}

TEST(Text, Utf8DecodingReplacesBrokenBytes) {
  std::vector<uint32_t> cps;
  // Well-formed sequences of one to four bytes become one code point each. The lone FF becomes one
  // replacement character, and the cut-off E2 82 at the end becomes two, one per byte. A hex
  // escape takes in every hex digit after it, so the Z behind \xFF cannot be swapped for a letter
  // from A to F without changing the byte.
  DecodeUtf8("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFFZ\xE2\x82", cps);
  EXPECT_EQ(cps, (std::vector<uint32_t>{'A', 0xE9, 0x20AC, 0x1F600, 0xFFFD, 'Z', 0xFFFD, 0xFFFD}));
}

}  // namespace
}  // namespace cs::test
