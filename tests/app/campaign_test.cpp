// Every shipped level passes the level checks, is won by aiming well, and is lost in each way
// it offers. The solver (tests/app/campaign_solver.h) plays each level from touches, like a
// careful player.
//
// The campaign's figures (docs/campaign.md, written by tests/app/campaign_table_test.cpp) come
// from the same solver. Win choices of a stage: at the moment the solver would make the stage's
// first throw, it holds its finger at one of a fixed fan of K = 8 places instead, at the height
// it always aims from (60 % down the screen) and at the middles of eight equal strips of the
// screen's width (1/16, 3/16, ..., 15/16), the same fan for every stage and level. For each place
// the level is replayed from its start in a fresh session (the same seed, the solver's own choices
// up to that moment), that one throw is made, and the solver plays on; the place wins the stage
// when the stage is then cleared without the level failing. A stage reports n/K: a stage where
// nearly every place wins is easy, one where a single narrow place wins is a puzzle.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/level_check.h"
#include "tests/app/campaign_solver.h"

namespace cs::app {
namespace {

#if defined(__SANITIZE_ADDRESS__)
#define CS_CAMPAIGN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CS_CAMPAIGN_SANITIZED 1
#endif
#endif

class CampaignTest : public CampaignSolver {};

// The levels the win and lose tests play. Under the sanitizers a level costs about ten times as
// much, and what they look for is in the code, not the content: there the first eight levels
// (every kind of set piece, three bosses) and the last (all of them together) stand for the
// rest, which the release run plays in full.
std::vector<std::string> LevelsToPlay(const LevelCheck& check) {
#ifdef CS_CAMPAIGN_SANITIZED
  if (check.levels.size() > 9) {
    std::vector<std::string> sample(check.levels.begin(), check.levels.begin() + 8);
    sample.push_back(check.levels.back());
    return sample;
  }
#endif
  return check.levels;
}

TEST_F(CampaignTest, TheShippedLevelsPassTheLevelChecks) {
  const LevelCheck check = CheckShippedLevels(DefaultContentDir());
  EXPECT_GE(check.levels.size(), 8u);
  EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems);
}

TEST_F(CampaignTest, EveryShippedLevelCanBeWonByAimingWell) {
  const LevelCheck check = CheckShippedLevels(DefaultContentDir());
  ASSERT_FALSE(check.levels.empty());
  for (const std::string& level : LevelsToPlay(check)) {
    SCOPED_TRACE(level);
    TearDown();
    SetUp();
    GameSession::Config config;
    config.levels = {level};
    // tools/screens.sh asks for the winning touches, to replay them in pictures, at each screen
    // size it takes pictures at (a touch's place on the screen maps to another world point on
    // another shape of screen).
    if (const char* dir = std::getenv("CURVESHOT_WIN_SCRIPTS"))
      config.scriptPath = std::string(dir) + "/" + fs::path(level).stem().string() + ".txt";
    if (const char* size = std::getenv("CURVESHOT_WIN_SCREEN"))
      std::sscanf(size, "%fx%f", &config.screen.x, &config.screen.y);
    Play(config);
    LogCapture log;
    Record record;
    const std::string why = Solve(record);
    EXPECT_EQ(why, "") << level << ": " << record.Summary();
    std::printf("%s: %s\n", level.c_str(), record.Summary().c_str());
    session_->Frames(200);
    EXPECT_TRUE(UIManager::Instance()->UIWin()->object().activeSelf()) << level;
  }
}

// Each way of losing that a level offers does lose it: standing still lets the enemies through,
// and on the first stage with a hostage, a shot limit or a drum beside a hostage, a throw at the
// hostage, throws that miss, or a throw at that drum.
TEST_F(CampaignTest, EveryShippedLevelCanBeLostEachWayItOffers) {
  struct Way {
    Blunder blunder;
    const char* name;
    const char* why;  // part of the failure the solver reports
  };
  const Way ways[] = {
      {Blunder::kStandStill, "standing still", "an enemy reached the player"},
      {Blunder::kHitHostage, "hitting a hostage", "died"},
      {Blunder::kWasteShots, "wasting the shots", "the shots ran out"},
      {Blunder::kDrumByHostage, "a drum beside a hostage", "died"},
  };
  const LevelCheck check = CheckShippedLevels(DefaultContentDir());
  ASSERT_FALSE(check.levels.empty());
  for (const std::string& level : LevelsToPlay(check))
    for (const Way& way : ways) {
      SCOPED_TRACE(level + ", " + way.name);
      TearDown();
      SetUp();
      GameSession::Config config;
      config.levels = {level};
      Play(config);
      if (!Offers(way.blunder)) continue;
      LogCapture log;
      Record record;
      const std::string why = Solve(record, way.blunder);
      EXPECT_NE(why.find(way.why), std::string::npos) << why << "; " << record.Summary();
    }
}

}  // namespace
}  // namespace cs::app
