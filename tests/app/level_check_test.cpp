// The level checks: what a level designer is told about a level the game would play wrongly.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/level_check.h"
#include "tests/app/game_fixture.h"

namespace cs::app {
namespace {

using ::testing::HasSubstr;

TEST_F(GameScenario, TheLevelChecksNameEachAuthoringMistakeWithItsObject) {
  const fs::path content = dir_ / "content";
  fs::copy(DefaultContentDir(), content, fs::copy_options::recursive);
  fs::copy(fs::path(CURVESHOT_SOURCE_DIR) / "tests/content/game_levels/levels_test",
           content / "levels_test", fs::copy_options::recursive);

  const LevelCheck good = CheckLevels(content.string(), {"levels_test/three_stages.json"});
  EXPECT_TRUE(good.problems.empty()) << ::testing::PrintToString(good.problems);

  const LevelCheck bad = CheckLevels(content.string(), {"levels_test/bad_authoring.json"});
  ASSERT_EQ(bad.problems.size(), 3u) << ::testing::PrintToString(bad.problems);
  EXPECT_THAT(bad.problems[0],
              HasSubstr("levels_test/bad_authoring.json: Bad Authoring/Blocks/Stage 0/Enemies/"
                        "Tough Grunt: an ordinary enemy must have hP 0 (it has 1)"));
  EXPECT_THAT(bad.problems[1], HasSubstr("Blocks/Bare Stage: the stage needs a floor"));
  EXPECT_THAT(bad.problems[2], HasSubstr("Blocks/Bare Stage: arrPoint needs the standing point"));
}

}  // namespace
}  // namespace cs::app
