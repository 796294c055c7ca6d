// Enumeration parsing, the in-place shuffle and the authoring circle.
#include "game/services/extension.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/gizmo_lines.h"
#include "game/flow/enums/enums.h"

namespace curveshot {
namespace {

using ::testing::HasSubstr;

// Exercises three independent helpers. Parsing must match a whole name exactly, and a failure
// resets the output to the enum's default instead of leaving the old value, which is why outputs
// start as something else. The shuffle draws from the generator passed in, so fixed seeds make its
// results, even the statistical ones, repeatable. The circle writes its lines into a buffer shared
// by the whole process, so those tests clear it before and after.
TEST(Extension, TryParseTakesExactNamesOnly) {
  struct Case {
    const char* text;
    bool parsed;
    EEnemy value;
  };
  const Case cases[] = {
      {"NORMAL", true, EEnemy::NORMAL},   {"BOSS", true, EEnemy::BOSS},
      {"normal", false, EEnemy::NORMAL},  {"Boss", false, EEnemy::NORMAL},
      {"0", false, EEnemy::NORMAL},       {"1", false, EEnemy::NORMAL},
      {"", false, EEnemy::NORMAL},        {"BOSS ", false, EEnemy::NORMAL},
      {" NORMAL", false, EEnemy::NORMAL}, {"NORMALBOSS", false, EEnemy::NORMAL},
  };
  for (const Case& c : cases) {
    EEnemy out = EEnemy::BOSS;  // a failed parse must still reset it to the default
    // The first argument only selects the enum: BOSS is passed in every row, yet a failed parse
    // yields NORMAL.
    EXPECT_EQ(Extension::TryParse(EEnemy::BOSS, c.text, out), c.parsed) << '"' << c.text << '"';
    EXPECT_EQ(out, c.value) << '"' << c.text << '"';
  }
  TypeStateGame state = TypeStateGame::Lobby;
  EXPECT_TRUE(Extension::TryParse(TypeStateGame{}, "GameWin", state));
  EXPECT_EQ(state, TypeStateGame::GameWin);
  // The state holds GameWin from the call before, so None afterwards shows the reset.
  EXPECT_FALSE(Extension::TryParse(TypeStateGame{}, "GAMEWIN", state));
  EXPECT_EQ(state, TypeStateGame::None);
}

TEST(Extension, ParseEnumExplainsAnUnknownName) {
  EEnemy out = EEnemy::BOSS;
  std::string error;
  EXPECT_FALSE(Extension::ParseEnum("normal", out, error));
  EXPECT_EQ(out, EEnemy::NORMAL);
  EXPECT_THAT(error, HasSubstr("\"normal\""));
  EXPECT_THAT(error, HasSubstr("NORMAL, BOSS"));
  EXPECT_THAT(error, HasSubstr("case-sensitive"));

  EXPECT_FALSE(Extension::ParseEnum("", out, error));
  EXPECT_THAT(error, HasSubstr("\"\""));

  EObstacle obstacle = EObstacle::DRUM_BLAST;
  EXPECT_TRUE(Extension::ParseEnum("WALL", obstacle, error));
  EXPECT_EQ(obstacle, EObstacle::WALL);
  EXPECT_EQ(error, "") << "a success leaves no stale message";
  EXPECT_FALSE(Extension::ParseEnum("2", obstacle, error));
  EXPECT_THAT(error, HasSubstr("DRUM_BLAST, BALL, WALL"));
}

TEST(Extension, ShuffleKeepsEveryElementOnce) {
  cs::Random random(3);
  for (size_t n : {2u, 3u, 10u, 257u}) {
    std::vector<int> list(n);
    // The values 0 to n - 1 are all different, so after sorting, a lost or doubled element shows
    // as a mismatch.
    std::iota(list.begin(), list.end(), 0);
    Extension::Shuffle(list, random);
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(n);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(sorted, expected) << n << " elements";
  }
  std::vector<std::string> words = {"a", "b", "c", "d", "e", "f", "g", "h"};
  Extension::Shuffle(words, random);
  std::sort(words.begin(), words.end());
  EXPECT_EQ(words, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
}

TEST(Extension, ShuffleLeavesShortListsAndTheGeneratorAlone) {
  // Both generators start from one seed and give the same numbers as long as they have drawn
  // equally often; a wasted draw for the one-element list would set them apart below.
  cs::Random random(11), untouched(11);
  std::vector<int> empty;
  std::vector<int> one = {42};
  Extension::Shuffle(empty, random);
  Extension::Shuffle(one, random);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(one, std::vector<int>{42});
  EXPECT_EQ(random.NextU32(), untouched.NextU32()) << "nothing was drawn";
}

TEST(Extension, ShuffleRepeatsWithTheSeed) {
  std::vector<int> first(30), second(30);
  std::iota(first.begin(), first.end(), 0);
  std::iota(second.begin(), second.end(), 0);
  cs::Random a(77), b(77);
  Extension::Shuffle(first, a);
  Extension::Shuffle(second, b);
  EXPECT_EQ(first, second);
  std::vector<int> identity(30);
  std::iota(identity.begin(), identity.end(), 0);
  // A shuffle that did nothing would pass the comparison above; this rules it out.
  EXPECT_NE(first, identity) << "thirty elements came back in order";
}

// Fisher–Yates with j in [i, n) makes every order equally likely; drawing j from [0, n) or
// from (i, n) does not (the latter never leaves an element in place).
TEST(Extension, ShuffleMakesEveryOrderEquallyLikely) {
  cs::Random random(5);
  std::map<std::vector<int>, int> seen;
  // The margin of 500 is about 5.5 standard deviations. Drawing j from the whole list would give
  // 27 equally likely paths to 6 orders, 4 or 5 paths each, so counts near 8889 or 11111, well
  // outside it.
  constexpr int kTrials = 60000;
  for (int t = 0; t < kTrials; ++t) {
    std::vector<int> list = {0, 1, 2};
    Extension::Shuffle(list, random);
    ++seen[list];
  }
  // An order that never came up has no entry for the loop to check, so the size comes first. With
  // j from (i, n) only 2 of the 6 orders could occur.
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& [order, count] : seen)  // 10000 expected each, standard deviation ~91
    EXPECT_NEAR(count, kTrials / 6, 500) << order[0] << order[1] << order[2];
}

// ---- Authoring circle --------------------------------------------------------------------------

class ExtensionCircle : public ::testing::Test {
 protected:
  void SetUp() override { cs::GizmoLines::Shared().Clear(); }
  void TearDown() override { cs::GizmoLines::Shared().Clear(); }
};

TEST_F(ExtensionCircle, HundredSegmentsCloseAFlatCircle) {
  const cs::Vec3 centre{1.0f, 2.0f, -3.0f};
  const float radius = 2.5f;
  const cs::Color color{0.2f, 0.9f, 0.4f, 0.5f};
  Extension::DrawGizmosCircle(nullptr, centre, radius, color);
  const auto lines = cs::GizmoLines::Shared().lines();
  ASSERT_EQ(lines.size(), 100u);
  for (size_t i = 0; i < lines.size(); ++i) {
    const cs::GizmoLine& line = lines[i];
    EXPECT_EQ(line.color, color) << i;
    // Index (i + 99) % 100 is the previous segment, wrapping from 0 to 99. The comparison is
    // exact, so neighbours must share the very same point, not one that is merely close.
    EXPECT_EQ(line.from, lines[(i + 99) % 100].to)
        << "segment " << i << " starts where the last ended";
    EXPECT_EQ(line.from.y, centre.y) << i;
    const cs::Vec3 d = line.from - centre;
    EXPECT_NEAR(std::hypot(d.x, d.z), radius, 1e-5f) << i;
    // Every segment spans one hundredth of the turn: a chord of 2r·sin(π/100).
    EXPECT_NEAR(glm::distance(line.from, line.to), 2 * radius * std::sin(3.14159265f / 100), 1e-5f);
  }
  EXPECT_EQ(lines[99].to, lines[0].from) << "closed exactly";
  // P(0) is on +x, a quarter of the turn later (P(25)) on +z.
  EXPECT_NEAR(glm::distance(lines[0].from, centre + cs::Vec3(radius, 0, 0)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(lines[25].from, centre + cs::Vec3(0, 0, radius)), 0.0f, 1e-5f);
}

TEST_F(ExtensionCircle, CirclesBeyondTheFrameBufferAreDroppedNotGrown) {
  cs::GizmoLines& gizmos = cs::GizmoLines::Shared();
  const cs::GizmoLine* storage = gizmos.lines().data();
  // Rounding down and adding two overflows the buffer by 101 to 200 lines whatever its capacity. A
  // capacity of 1050 would give 12 circles, 1200 lines and 150 dropped.
  const size_t circles = gizmos.capacity() / 100 + 2;
  for (size_t i = 0; i < circles; ++i)
    Extension::DrawGizmosCircle(nullptr, {0, 0, 0}, 1.0f, {});
  // The buffer fills to its last line, so a circle that only partly fits is cut off partway.
  EXPECT_EQ(gizmos.lines().size(), gizmos.capacity());
  EXPECT_EQ(gizmos.droppedCount(), circles * 100 - gizmos.capacity());
  EXPECT_EQ(gizmos.lines().data(), storage) << "the buffer was reallocated";
  gizmos.Clear();
  EXPECT_EQ(gizmos.droppedCount(), 0u);
  Extension::DrawGizmosCircle(nullptr, {0, 0, 0}, 1.0f, {});
  EXPECT_EQ(gizmos.lines().size(), 100u) << "a cleared buffer takes a new frame's lines";
}

}  // namespace
}  // namespace curveshot
