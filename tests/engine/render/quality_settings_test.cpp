/*
 * Checks how a quality tier turns a drawable size into a shadow map size and a scene size, how
 * tiers are looked up by name, and when the governor moves to a cheaper tier. The size tests run
 * tables of drawables through the tiers that Find returns. The governor tests feed frame times one
 * by one and record the frames at which AddFrame reports a step. Tiers() runs from best to
 * cheapest, and its indices are what the governor counts in. The current tier is shared beyond a
 * single test, so the test that changes it also puts it back.
 */
#include "engine/render/quality_settings.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace cs {
namespace {

// Returns a reference into the tier table. A failed lookup is recorded as a test failure and then
// falls back to the best tier, so the caller never dereferences null. ASSERT_NE would not compile
// here, because it needs a function returning void.
const QualityTier& Tier(std::string_view name) {
  const QualityTier* t = QualitySettings::Find(name);
  EXPECT_NE(t, nullptr) << name;
  return t ? *t : QualitySettings::Tiers()[0];
}

TEST(ShadowMapSize, FollowsTheLongerSideToTheNearestPowerOfTwoWithinTheTiersLimits) {
  struct Case {
    const char* tier;
    glm::ivec2 drawable;
    int want;
  };
  // Nearest is meant by ratio: 512 x sqrt 2 is about 724.08, so 724 goes down to 512 and 725 up to
  // 1024. Medium expects half of High's size at both 960 and 1920; a cap of 1024 alone would leave
  // 960 at 1024.
  const Case cases[] = {
      {"High", {360, 640}, 512},     // 640 is nearer 512 than 1024
      {"High", {640, 360}, 512},     // a landscape screen the same
      {"High", {540, 960}, 1024},    //
      {"High", {1080, 1920}, 2048},  //
      {"High", {1440, 3200}, 2048},  // clamped at the top
      {"High", {100, 200}, 512},     // and at the bottom
      {"High", {0, 0}, 512},         // a minimised window
      {"High", {400, 724}, 512},     // just under 512 x sqrt 2
      {"High", {400, 725}, 1024},    // just over
      {"Medium", {1080, 1920}, 1024},
      {"Medium", {540, 960}, 512},
      {"Medium", {2160, 3840}, 1024},  // its own cap
      {"Low", {1080, 1920}, 512},
      {"Low", {2160, 3840}, 512},
      {"Fixed2048", {36, 64}, 2048},  // the old fixed map at any size
      {"Fixed2048", {1080, 1920}, 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tier) + " " + std::to_string(c.drawable.x) + "x" +
                 std::to_string(c.drawable.y));
    EXPECT_EQ(ShadowMapSize(c.drawable, Tier(c.tier)), c.want);
  }
}

TEST(SceneSize, OnlyTheCheapestTierDrawsTheSceneBelowTheScreensResolution) {
  struct Case {
    const char* tier;
    glm::ivec2 drawable;
    glm::ivec2 want;
  };
  // Low halves each side and rounds halves up: 361 gives 180.5, so 181, and 641 gives 320.5, so
  // 321. A zero side still gives 1.
  const Case cases[] = {
      {"High", {360, 640}, {360, 640}},
      {"Medium", {1080, 1920}, {1080, 1920}},
      {"Fixed2048", {360, 640}, {360, 640}},
      {"Low", {360, 640}, {180, 320}},
      {"Low", {1080, 1920}, {540, 960}},
      {"Low", {361, 641}, {181, 321}},  // rounded
      {"Low", {1, 1}, {1, 1}},
      {"Low", {0, 0}, {1, 1}},  // never empty
      {"High", {0, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tier) + " " + std::to_string(c.drawable.x) + "x" +
                 std::to_string(c.drawable.y));
    EXPECT_EQ(SceneSize(c.drawable, Tier(c.tier)), c.want);
  }
}

TEST(QualitySettings, TiersAreFoundByTheirExactNamesAndTheBestIsCurrentAtFirst) {
  EXPECT_EQ(QualitySettings::CurrentName(), "High");
  std::vector<std::string_view> names;
  for (const QualityTier& t : QualitySettings::Tiers())
    names.push_back(t.name);
  // Fixed2048 is missing here although Find knows it, so walking Tiers() never reaches it.
  EXPECT_EQ(names, (std::vector<std::string_view>{"High", "Medium", "Low"}));
  // The help text lists every tier a --quality may name.
  const std::string listed(QualitySettings::Names());
  for (std::string_view n : {"High", "Medium", "Low", "Fixed2048"}) {
    EXPECT_NE(listed.find(n), std::string::npos) << n;
    // ASSERT, since the next line dereferences the result.
    ASSERT_NE(QualitySettings::Find(n), nullptr) << n;
    EXPECT_EQ(QualitySettings::Find(n)->name, n);
  }
  for (std::string_view n : {"high", "", "auto", "Ultra"})
    EXPECT_EQ(QualitySettings::Find(n), nullptr) << n;

  QualitySettings::SetCurrent(Tier("Low"));
  EXPECT_EQ(QualitySettings::CurrentName(), "Low");
  // Back to the best tier; otherwise a repeated run in the same process would fail the first check
  // above.
  QualitySettings::SetCurrent(QualitySettings::Tiers()[0]);
}

TEST(QualitySettings, EachCheaperTierCostsLessThanTheOneAbove) {
  const auto tiers = QualitySettings::Tiers();
  for (size_t i = 1; i < tiers.size(); ++i) {
    SCOPED_TRACE(tiers[i].name);
    const glm::ivec2 phone{1080, 1920};
    const bool smaller = ShadowMapSize(phone, tiers[i]) < ShadowMapSize(phone, tiers[i - 1]);
    const bool fewerTaps = tiers[i].shadowTaps < tiers[i - 1].shadowTaps;
    const bool fewerPixels = tiers[i].sceneScale < tiers[i - 1].sceneScale;
    // One cost must strictly fall, while the checks below let none rise. At this size the shadow
    // maps alone do it: 2048, 1024, 512.
    EXPECT_TRUE(smaller || fewerTaps || fewerPixels);
    EXPECT_LE(tiers[i].sceneScale, tiers[i - 1].sceneScale);
    EXPECT_LE(ShadowMapSize(phone, tiers[i]), ShadowMapSize(phone, tiers[i - 1]));
    EXPECT_LE(tiers[i].shadowTaps, tiers[i - 1].shadowTaps);
  }
}

// Frame times as runs of (frames, milliseconds).
struct FrameRun {
  int frames;
  float ms;
};

struct GovernorCase {
  const char* name;
  std::vector<FrameRun> runs;
  size_t wantTier;
  std::vector<int> wantStepsAt;  // frame indices whose AddFrame stepped down
};

TEST(QualityGovernor, StepsDownOnlyWhenTheMedianOfAFullFreshWindowIsOverBudget) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // The default window is 31 frames and the budget 20 ms. Indices start at 0, so the first step
  // can come at 30, and the next at 61 because a step empties the window. The median is the 16th
  // of 31 sorted times: 16 slow frames step, 15 do not.
  const GovernorCase cases[] = {
      {"fast frames stay at the best", {{500, 12}}, 0, {}},
      {"a window not yet full decides nothing", {{30, 90}}, 0, {}},
      {"a full window of slow frames steps once", {{31, 30}}, 1, {30}},
      {"slow frames keep stepping, one fresh window per tier", {{62, 30}}, 2, {30, 61}},
      {"and stop at the cheapest", {{1000, 200}}, 2, {30, 61}},
      {"hitches under half the frames are outvoted", {{200, 10}, {15, 500}, {200, 10}}, 0, {}},
      {"as are many hitches spread out",
       {{2, 10}, {1, 80}, {2, 10}, {1, 80}, {2, 10}, {1, 80}, {2, 10}, {1, 80}, {2, 10}, {1, 80},
        {2, 10}, {1, 80}, {2, 10}, {1, 80}, {2, 10}, {1, 80}, {2, 10}, {1, 80}, {2, 10}, {1, 80},
        {2, 10}, {1, 80}, {2, 10}, {1, 80}, {2, 10}, {1, 80}, {2, 10}, {1, 80}, {2, 10}, {1, 80}},
       0,
       {}},
      {"more than half slow in the window steps", {{15, 10}, {16, 25}}, 1, {30}},
      {"exactly on budget is not over it", {{300, 20}}, 0, {}},
      {"a long good stretch after a step never steps back up", {{31, 30}, {5000, 5}}, 1, {30}},
      {"the cheaper tier is judged on its own frames, not the dearer one's",
       {{31, 30}, {15, 30}, {16, 8}},
       1,
       {30}},
      {"a slow start then steady frames", {{10, 300}, {500, 12}}, 0, {}},
      {"frames without a time decide nothing", {{100, kNaN}}, 0, {}},
  };
  for (const GovernorCase& c : cases) {
    SCOPED_TRACE(c.name);
    QualityGovernor governor;
    std::vector<int> steps;
    // Runs on across all the runs of a case, so wantStepsAt counts from the governor's first
    // frame.
    int frame = 0;
    for (const FrameRun& r : c.runs)
      for (int i = 0; i < r.frames; ++i, ++frame)
        if (governor.AddFrame(r.ms)) steps.push_back(frame);
    EXPECT_EQ(governor.tierIndex(), c.wantTier);
    EXPECT_EQ(governor.tier().name, QualitySettings::Tiers()[c.wantTier].name);
    EXPECT_EQ(steps, c.wantStepsAt);
  }
}

TEST(QualityGovernor, TheRuleTakesItsBudgetWindowAndStartingTier) {
  QualityGovernor strict({.budgetMilliseconds = 8, .window = 5});
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(strict.AddFrame(12));
  EXPECT_TRUE(strict.AddFrame(12)) << "five frames make its window";
  EXPECT_EQ(strict.tierIndex(), 1u);

  QualityGovernor fromMedium({}, 1);
  EXPECT_EQ(fromMedium.tier().name, "Medium");
  QualityGovernor pastTheEnd({}, 99);
  EXPECT_EQ(pastTheEnd.tier().name, "Low") << "clamped to the cheapest";
  for (int i = 0; i < 100; ++i)
    EXPECT_FALSE(pastTheEnd.AddFrame(1000)) << "nothing cheaper to step to";
}

}  // namespace
}  // namespace cs
