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

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/level_check.h"
#include "game/ui/result_screens.h"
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

// The index of the last stage of the current level that holds a boss; -1 when none does.
int LastBossStage(const curveshot::LevelController& level) {
  int last = -1;
  for (size_t k = 0; k < level.arrBlock.size(); ++k)
    if (const SceneObject* enemies = level.arrBlock[k]->TrsEnemy())
      for (size_t i = 0; i < enemies->childCount(); ++i)
        if (const auto* e = enemies->child(i)->GetComponent<EnemyController>();
            e && e->EEnemyType() == curveshot::EEnemy::BOSS)
          last = static_cast<int>(k);
  return last;
}

// Sets the shot limit of stage `stage` of the level file `file` (a stage is a plain node under
// the root's "Blocks").
void SetStageLimit(const fs::path& file, int stage, int limit) {
  std::ifstream in(file);
  nlohmann::json level = nlohmann::json::parse(in);
  for (nlohmann::json& child : level["root"]["children"])
    if (child.value("name", "") == "Blocks")
      for (nlohmann::json& component : child["children"][static_cast<size_t>(stage)]["components"])
        if (component["type"] == "BlockController") component["fields"]["limitShoot"] = limit;
  std::ofstream(file) << level.dump(1) << "\n";
}

// The boss levels, with the boss stage's limit cut to exactly the discs the solver needs there:
// its last allowed disc takes the boss (often through a first hit zone that leaves him alive, or
// with an earlier disc still in the air). That wins, and only the win card shows. With
// CURVESHOT_LAST_DISC_DIR=DIR the edited content and each level's touches are kept in DIR.
TEST_F(CampaignTest, TheLastAllowedDiscTakingTheBossWinsWithTheWinCardAlone) {
#ifdef CS_CAMPAIGN_SANITIZED
  // Two plays of each boss level; the rule itself is the scenario tests' (which the sanitizers
  // run) and these levels' content is the release run's to check.
  GTEST_SKIP() << "content check, release run only";
#endif
  const LevelCheck check = CheckShippedLevels(DefaultContentDir());
  const char* keep = std::getenv("CURVESHOT_LAST_DISC_DIR");
  const fs::path content =
      keep ? fs::path(keep) / "content"
           : fs::temp_directory_path() / ("curveshot-last-disc-" + std::to_string(::getpid()));
  fs::remove_all(content);
  fs::create_directories(content.parent_path());
  fs::copy(DefaultContentDir(), content, fs::copy_options::recursive);
  int bossLevels = 0;
  for (const std::string& level : LevelsToPlay(check)) {
    SCOPED_TRACE(level);
    TearDown();
    SetUp();
    GameSession::Config config;
    config.levels = {level};
    Play(config);
    const int stage = LastBossStage(Level());
    if (stage < 0) continue;
    ++bossLevels;
    Record record;
    {
      LogCapture log;
      ASSERT_EQ(Solve(record), "") << record.Summary();
    }
    const int needed = record.throws[static_cast<size_t>(stage)];
    SetStageLimit(content / level, stage, needed);

    TearDown();
    SetUp();
    config.contentDir = content.string();
    if (keep) config.scriptPath = (fs::path(keep) / fs::path(level).stem()).string() + ".txt";
    Play(config);
    LogCapture log;
    Record again;
    EXPECT_EQ(Solve(again), "") << "limit " << needed << " on stage " << stage + 1 << "; "
                                << again.Summary();
    EXPECT_EQ(Level().CurrentShoot(), needed) << "the boss fell to the last allowed disc";
    session_->Frames(200);
    EXPECT_EQ(Level().GetEStatusLevel(), EStatusLevel::DONE);
    EXPECT_TRUE(UIManager::Instance()->UIWin()->object().activeSelf());
    EXPECT_FALSE(UIManager::Instance()->UILose()->object().activeSelf());
  }
  if (!keep) fs::remove_all(content);
  EXPECT_GT(bossLevels, 0);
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
