// docs/campaign.md is what the shipped levels give: their contents, and the figures of the
// solver's fan of aim choices (tests/app/campaign_test.cpp says how they are tried). With
// CURVESHOT_CAMPAIGN_TABLE=FILE the test writes the table to FILE instead of comparing
// (tools/campaign_table.sh does that for docs/campaign.md). With CURVESHOT_CAMPAIGN_ONLY=10,11
// (1-based level numbers) it plays only those levels, for a quick look while tuning them: it
// writes their rows to CURVESHOT_CAMPAIGN_TABLE (or prints them) and never compares, since a
// partial table is not the shipped one (its rest marks only weigh the rows it has).
//
// The figures come from deterministic simulation: a fresh session per replay with the same seed
// and fixed steps, so the release and the sanitizer builds give the same table (checked by hand;
// the sanitizer run leaves this test out for its time alone, see ./test.sh).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/level_check.h"
#include "game/fx/level_music.h"
#include "tests/app/campaign_solver.h"
#include "tests/app/campaign_table.h"

namespace cs::app {
namespace {

class CampaignTable : public CampaignSolver {
 public:
  // A fresh session (fresh data folder, the same seed) playing `level` of `content` alone.
  void PlayAlone(const fs::path& content, const std::string& level) {
    TearDown();
    SetUp();
    GameSession::Config config;
    config.contentDir = content.string();
    config.levels = {level};
    Play(config);
  }

  // What the level holds, read from the level as it was created.
  LevelFacts Survey(int number, const std::string& file) const {
    LevelFacts facts;
    facts.number = number;
    facts.file = file;
    if (const auto* music = Level().object().GetComponent<curveshot::LevelMusic>())
      facts.theme = ThemeOf(music->clip.name);
    else
      facts.theme = ThemeOf("");
    const auto& stages = Level().arrBlock;
    for (size_t k = 0; k < stages.size(); ++k)
      facts.stages.push_back(Survey(*stages[k]));
    // Stage 0 plays under the level's own limit; each later stage hands its own over.
    if (!facts.stages.empty()) facts.stages[0].limit = Level().LimitShoot();
    return facts;
  }

  StageFacts Survey(const BlockController& stage) const {
    StageFacts s;
    s.limit = stage.LimitShoot();
    if (const SceneObject* parent = stage.TrsEnemy())
      for (size_t i = 0; i < parent->childCount(); ++i) {
        const SceneObject& o = *parent->child(i);
        const auto* enemy = o.GetComponent<EnemyController>();
        if (!o.activeSelf() || !enemy) continue;
        ++s.enemies;
        if (enemy->EEnemyType() == curveshot::EEnemy::BOSS) s.bossHp.push_back(enemy->HP());
      }
    if (const SceneObject* parent = stage.TrsHostages())
      for (size_t i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->activeSelf()) ++s.hostages;
    if (const SceneObject* parent = stage.trsObstacles.get())
      for (size_t i = 0; i < parent->childCount(); ++i) {
        const SceneObject& o = *parent->child(i);
        const auto* obstacle = o.GetComponent<ObstaclesController>();
        if (!o.activeSelf() || !obstacle) continue;
        switch (obstacle->EType()) {
          case curveshot::EObstacle::DRUM_BLAST:
            ++s.drums;
            break;
          case curveshot::EObstacle::BALL:
            ++s.balls;
            break;
          case curveshot::EObstacle::WALL:
            ++s.walls;
            break;
        }
      }
    std::vector<curveshot::ObjectDecoController*> crates;
    stage.object().GetComponentsInChildren(crates);
    s.crates = static_cast<int>(crates.size());
    return s;
  }

  // How many fan choices at the first throw of `stage` win it, each from a fresh replay.
  int StageWins(const fs::path& content, const std::string& level, int stage) {
    int wins = 0;
    for (int i = 0; i < kFanSize; ++i) {
      PlayAlone(content, level);
      LogCapture log;
      Record record;
      if (Solve(record, Blunder::kNone, FanThrow{stage, FanX(i)}).empty()) ++wins;
    }
    return wins;
  }

  // The table of the shipped levels, as docs/campaign.md should read; with `only` not empty,
  // the rows of those levels (1-based numbers) alone.
  // The levels are played from a copy of the content taken at the start: someone saving a level
  // during the minute this takes cannot mix two versions of it into one table.
  std::string ShippedTable(const std::set<int>& only = {}) {
    const fs::path content =
        fs::temp_directory_path() / ("curveshot-campaign-" + std::to_string(::getpid()));
    fs::remove_all(content);
    fs::copy(DefaultContentDir(), content, fs::copy_options::recursive);
    // The list alone: authoring problems are the level checks' to report, and a level that
    // does not load fails its session.
    const LevelCheck check = CheckShippedLevels(content.string());
    EXPECT_FALSE(check.levels.empty());
    std::vector<LevelFacts> levels;
    for (size_t n = 0; n < check.levels.size() && !HasFailure(); ++n) {
      if (!only.empty() && !only.count(static_cast<int>(n + 1))) continue;
      const std::string& level = check.levels[n];
      PlayAlone(content, level);
      levels.push_back(Survey(static_cast<int>(n + 1), level));
      for (size_t k = 0; k < levels.back().stages.size(); ++k)
        levels.back().stages[k].wins = StageWins(content, level, static_cast<int>(k));
    }
    fs::remove_all(content);
    if (only.empty())
      for (const std::string& problem : ClimbProblems(levels))
        ADD_FAILURE() << "the campaign does not climb: " << problem;
    return RenderCampaignTable(levels);
  }
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first line where two texts differ, for a message a person can act on.
std::string FirstDifference(const std::string& want, const std::string& have) {
  std::istringstream a(want), b(have);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, la));
    const bool moreB = static_cast<bool>(std::getline(b, lb));
    if (!moreA && !moreB) return "";
    if (la != lb || moreA != moreB)
      return "line " + std::to_string(line) + ": the levels give\n  " + (moreA ? la : "(end)") +
             "\nbut the file has\n  " + (moreB ? lb : "(end)");
  }
}

// The level numbers of CURVESHOT_CAMPAIGN_ONLY ("10,11,13"); empty when it is unset. A part
// that is not a level number fails the test, naming the part.
std::set<int> OnlyLevels(const char* list) {
  std::set<int> only;
  if (!list) return only;
  std::istringstream in(list);
  std::string part;
  while (std::getline(in, part, ',')) {
    char* end = nullptr;
    const long n = std::strtol(part.c_str(), &end, 10);
    if (part.empty() || *end != '\0' || n < 1) {
      ADD_FAILURE() << "CURVESHOT_CAMPAIGN_ONLY: \"" << part
                    << "\" is not a level number (give 1-based numbers such as 10,11)";
      break;
    }
    only.insert(static_cast<int>(n));
  }
  return only;
}

TEST_F(CampaignTable, ShippedTableMatchesTheLevels) {
  const char* onlyList = std::getenv("CURVESHOT_CAMPAIGN_ONLY");
  if (onlyList && !*onlyList) onlyList = nullptr;
  const std::set<int> only = OnlyLevels(onlyList);
  if (HasFailure()) return;
  const std::string table = ShippedTable(only);
  if (HasFailure()) return;
  if (onlyList && !std::getenv("CURVESHOT_CAMPAIGN_TABLE")) {
    std::printf("%s", table.c_str());
    return;
  }
  if (const char* out = std::getenv("CURVESHOT_CAMPAIGN_TABLE")) {
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << table;
    file.close();
    ASSERT_TRUE(file) << out << ": could not write the campaign table";
    std::printf("wrote %s\n", out);
    return;
  }
  const fs::path shipped = fs::path(CURVESHOT_SOURCE_DIR) / "docs" / "campaign.md";
  const std::string have = ReadFile(shipped);
  EXPECT_EQ(have, table) << shipped.string() << " is out of date with the levels ("
                         << FirstDifference(table, have)
                         << "); regenerate it with tools/campaign_table.sh";
}

// The derived columns, on made-up figures: the score, the rest levels, the ∞ of an unlimited
// stage and the bosses with their hP.
LevelFacts Made(int number, std::vector<int> wins) {
  LevelFacts level{number, "levels/level_x.json", "courtyard", {}};
  for (int w : wins) {
    StageFacts stage;
    stage.enemies = 2;
    stage.wins = w;
    level.stages.push_back(stage);
  }
  return level;
}

TEST(CampaignTableText, ScoresCountTheLosingChoicesAndRestLevelsDipBelowBothNeighbours) {
  struct Case {
    std::vector<std::vector<int>> wins;  // per level, per stage
    std::vector<int> scores;
    std::vector<bool> rest;
  };
  const Case cases[] = {
      {{{8, 8}, {3, 7}, {8, 7}, {2, 2, 2}}, {0, 6, 1, 18}, {false, false, true, false}},
      // Equal to a neighbour is no dip; the ends never are.
      {{{7}, {0}, {3}, {3}, {6}}, {1, 8, 5, 5, 2}, {false, false, false, false, false}},
      {{{0}, {8}, {0}}, {8, 0, 8}, {false, true, false}},
      {{{8}}, {0}, {false}},
  };
  for (const Case& c : cases) {
    std::vector<LevelFacts> levels;
    for (size_t i = 0; i < c.wins.size(); ++i)
      levels.push_back(Made(static_cast<int>(i + 1), c.wins[i]));
    std::vector<int> scores;
    for (const LevelFacts& level : levels)
      scores.push_back(Score(level));
    EXPECT_EQ(scores, c.scores);
    EXPECT_EQ(RestLevels(levels), c.rest);
  }
}

// The climb, on made-up campaigns of 30 levels: each rule broken alone is named.
TEST(CampaignTableText, TheClimbNamesEachRuleItBreaks) {
  // Scores 2 (1-10), 4 (11-20), 6 (21-30), level 30 at 9; level 5 a boss at 2 beside 2s.
  auto campaign = [](auto score) {
    std::vector<LevelFacts> levels;
    for (int n = 1; n <= 30; ++n)
      levels.push_back(Made(n, {kFanSize - score(n)}));
    levels[4].stages[0].bossHp = {4};
    return levels;
  };
  auto climbs = [](int n) { return n == 30 ? 9 : n <= 10 ? 2 : n <= 20 ? 4 : 6; };
  EXPECT_EQ(ClimbProblems(campaign(climbs)), std::vector<std::string>{});
  struct Case {
    int (*score)(int);
    const char* named;
  };
  const Case cases[] = {
      {[](int n) { return n == 30   ? 9
                          : n <= 10 ? 2
                          : n <= 20 ? 2
                                    : 2; }, "under 1.5 times"},
      {[](int n) { return n == 30   ? 9
                          : n <= 10 ? 2
                          : n <= 20 ? 7
                                    : 6; }, "not between"},
      {[](int n) {
         return n == 5 ? 1 : n == 30 ? 9 : n <= 10 ? 2 : n <= 20 ? 4 : 6;
       },
       "boss level 5"},
      {[](int n) { return n == 30   ? 6
                          : n <= 10 ? 2
                          : n <= 20 ? 4
                                    : 6; }, "not under the last"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> problems = ClimbProblems(campaign(c.score));
    ASSERT_EQ(problems.size(), std::string(c.named) == "not under the last" ? 9u : 1u)
        << c.named << ": " << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find(c.named), std::string::npos) << problems[0];
  }
}

TEST(CampaignTableText, ARowShowsLimitsBossesAndTheCurve) {
  LevelFacts level = Made(5, {8, 5, 1});
  level.stages[0].hostages = 1;
  level.stages[1].limit = 3;
  level.stages[1].drums = 2;
  level.stages[2].crates = 4;
  level.stages[2].limit = 1;
  level.stages[2].enemies = 3;
  level.stages[2].bossHp = {4};
  const std::string text = RenderCampaignTable({Made(4, {8}), level, Made(6, {0})});
  EXPECT_NE(text.find("| 5 | `levels/level_x.json` | courtyard | 3 | 2 / 2 / 3 (7) | hP 4 on "
                      "stage 3 | 1 | 2/0/0/4 | ∞ / 3 / 1 | 8/8 / 5/8 / 1/8 | 10 |\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  4   0\n  5  10 ##########\n  6   8 ########\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("| 6 | `levels/level_x.json` | courtyard | 1 | 2 (2) | - | 0 | 0/0/0/0 | "
                      "∞ | 0/8 | 8 |\n"),
            std::string::npos)
      << text;
}

TEST(CampaignTableText, TheThemeIsTheMusicClipsLastName) {
  EXPECT_EQ(ThemeOf("music/courtyard"), "courtyard");
  EXPECT_EQ(ThemeOf("courtyard"), "courtyard");
  EXPECT_EQ(ThemeOf(""), "-");
}

}  // namespace
}  // namespace cs::app
