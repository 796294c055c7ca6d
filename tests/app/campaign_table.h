#pragma once
// docs/campaign.md: one row per level of what it holds and how hard the solver's fan of aim
// choices finds it, the difficulty curve across the campaign, and the text of the file. Pure
// data and formatting; tests/app/campaign_table_test.cpp gathers the figures by playing.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace cs::app {

/// Aim choices the figures try at the first throw of each stage (see campaign_test.cpp).
/// Each one costs a replay of the level per stage, mostly the session's start (loading the
/// content), so the fan is kept small: 8 choices of all 30 levels take about a minute.
inline constexpr int kFanSize = 8;
/// The finger's x (a fraction of the screen's width) of fan choice `i`: the middles of eight
/// equal strips of the screen, 1/16, 3/16, ..., 15/16.
inline float FanX(int i) {
  return (static_cast<float>(i) + 0.5f) / kFanSize;
}

struct StageFacts {
  int enemies = 0;          ///< bosses included
  std::vector<int> bossHp;  ///< hP of each boss of the stage
  int hostages = 0;
  int drums = 0, balls = 0, walls = 0, crates = 0;
  int limit = 0;  ///< shots allowed as play applies it; 0 = unlimited
  int wins = 0;   ///< [Limit: 0..kFanSize] fan choices that win this stage
};

struct LevelFacts {
  int number = 0;     ///< 1-based place in the campaign
  std::string file;   ///< "levels/level_01.json"
  std::string theme;  ///< "courtyard", from the level's music clip
  std::vector<StageFacts> stages;
};

/// The theme of a music clip name: its last path part ("music/courtyard" -> "courtyard").
inline std::string ThemeOf(const std::string& clip) {
  if (clip.empty()) return "-";
  return clip.substr(clip.find_last_of('/') + 1);
}

/// Difficulty: the fan choices that lose, summed over the level's stages.
inline int Score(const LevelFacts& level) {
  int score = 0;
  for (const StageFacts& s : level.stages)
    score += kFanSize - s.wins;
  return score;
}

/// Rest levels: those whose score is below both neighbours' (the ends have one neighbour).
inline std::vector<bool> RestLevels(const std::vector<LevelFacts>& levels) {
  std::vector<bool> rest(levels.size(), false);
  for (size_t i = 1; i + 1 < levels.size(); ++i) {
    const int s = Score(levels[i]);
    rest[i] = s < Score(levels[i - 1]) && s < Score(levels[i + 1]);
  }
  return rest;
}

/// A level with at least one boss on any stage.
inline bool HasBoss(const LevelFacts& level) {
  for (const StageFacts& s : level.stages)
    if (!s.bossHp.empty()) return true;
  return false;
}

/// The mean score of the levels numbered first..last that are not rests; 0 when there is none.
inline double MeanOfPlayed(const std::vector<LevelFacts>& levels, const std::vector<bool>& rest,
                           int first, int last) {
  double sum = 0;
  int n = 0;
  for (size_t i = 0; i < levels.size(); ++i)
    if (levels[i].number >= first && levels[i].number <= last && !rest[i]) {
      sum += Score(levels[i]);
      ++n;
    }
  return n ? sum / n : 0;
}

/// How the campaign must climb, as sentences naming what breaks it (none when it climbs): the
/// played (non-rest) levels 21-30 average at least 1.5 times levels 1-10, levels 11-20 lie
/// between the two, every boss level scores at least its neighbours' mean, and the last level
/// scores above every other. Only checked on a campaign of 30 levels or more.
inline std::vector<std::string> ClimbProblems(const std::vector<LevelFacts>& levels) {
  std::vector<std::string> problems;
  if (levels.size() < 30) return problems;
  const std::vector<bool> rest = RestLevels(levels);
  const double early = MeanOfPlayed(levels, rest, 1, 10);
  const double middle = MeanOfPlayed(levels, rest, 11, 20);
  const double late = MeanOfPlayed(levels, rest, 21, 30);
  char line[160];
  if (late < 1.5 * early) {
    std::snprintf(line, sizeof line,
                  "levels 21-30 average %.2f, under 1.5 times levels 1-10 (%.2f)", late, early);
    problems.push_back(line);
  }
  if (middle < early || middle > late) {
    std::snprintf(line, sizeof line,
                  "levels 11-20 average %.2f, not between levels 1-10 (%.2f) and 21-30 (%.2f)",
                  middle, early, late);
    problems.push_back(line);
  }
  for (size_t i = 0; i < levels.size(); ++i) {
    if (!HasBoss(levels[i])) continue;
    double sum = 0;
    int n = 0;
    for (size_t j : {i - 1, i + 1})
      if (j < levels.size()) {
        sum += Score(levels[j]);
        ++n;
      }
    if (n && Score(levels[i]) < sum / n) {
      std::snprintf(line, sizeof line, "boss level %d scores %d, under its neighbours' mean %.1f",
                    levels[i].number, Score(levels[i]), sum / n);
      problems.push_back(line);
    }
  }
  const LevelFacts& last = levels.back();
  for (size_t i = 0; i + 1 < levels.size(); ++i)
    if (Score(levels[i]) >= Score(last)) {
      std::snprintf(line, sizeof line, "level %d scores %d, not under the last level's %d",
                    levels[i].number, Score(levels[i]), Score(last));
      problems.push_back(line);
    }
  return problems;
}

namespace table_detail {

// Per-stage values joined with " / ".
template <class F>
std::string PerStage(const LevelFacts& level, F value) {
  std::string out;
  for (size_t k = 0; k < level.stages.size(); ++k)
    out += (k ? " / " : "") + value(level.stages[k]);
  return out;
}

inline std::string Sum(const LevelFacts& level, int StageFacts::*field) {
  int n = 0;
  for (const StageFacts& s : level.stages)
    n += s.*field;
  return std::to_string(n);
}

inline std::string Bosses(const LevelFacts& level) {
  std::string out;
  for (size_t k = 0; k < level.stages.size(); ++k)
    for (int hp : level.stages[k].bossHp)
      out += (out.empty() ? "" : ", ") + ("hP " + std::to_string(hp)) + " on stage " +
             std::to_string(k + 1);
  return out.empty() ? "-" : out;
}

inline std::string Row(const LevelFacts& level, bool rest) {
  using std::to_string;
  int total = 0;
  for (const StageFacts& s : level.stages)
    total += s.enemies;
  const std::string enemies =
      PerStage(level, [](const StageFacts& s) { return to_string(s.enemies); }) + " (" +
      to_string(total) + ")";
  const std::string props = Sum(level, &StageFacts::drums) + "/" + Sum(level, &StageFacts::balls) +
                            "/" + Sum(level, &StageFacts::walls) + "/" +
                            Sum(level, &StageFacts::crates);
  const std::string shots = PerStage(
      level, [](const StageFacts& s) { return s.limit ? to_string(s.limit) : std::string("∞"); });
  const std::string wins = PerStage(
      level, [](const StageFacts& s) { return to_string(s.wins) + "/" + to_string(kFanSize); });
  return "| " + to_string(level.number) + " | `" + level.file + "` | " + level.theme + " | " +
         to_string(level.stages.size()) + " | " + enemies + " | " + Bosses(level) + " | " +
         Sum(level, &StageFacts::hostages) + " | " + props + " | " + shots + " | " + wins + " | " +
         to_string(Score(level)) + (rest ? " rest" : "") + " |\n";
}

}  // namespace table_detail

/// The whole of docs/campaign.md for `levels`, in campaign order.
inline std::string RenderCampaignTable(const std::vector<LevelFacts>& levels) {
  const std::vector<bool> rest = RestLevels(levels);
  std::string out =
      "# The campaign in figures\n"
      "\n"
      "Generated from the shipped levels; do not edit by hand. Regenerate with\n"
      "`tools/campaign_table.sh` (it builds the release tests and runs\n"
      "`CURVESHOT_CAMPAIGN_TABLE=docs/campaign.md build/release/tests/app_tests "
      "--gtest_filter=CampaignTable.ShippedTableMatchesTheLevels`).\n"
      "The test `CampaignTable.ShippedTableMatchesTheLevels` fails while this file differs from\n"
      "what the levels give.\n"
      "\n"
      "- **enemies**: per stage, the level's total in brackets; bosses are counted among them\n"
      "  and listed under **bosses** with their hP (stages numbered from 1).\n"
      "- **d/b/w/c**: drums, swinging balls, walls and crates, over all stages.\n"
      "- **shots**: each stage's shot limit as play applies it, ∞ for none.\n"
      "- **wins**: per stage, how many of the solver's fan of " +
      std::to_string(kFanSize) +
      " aim choices at the stage's first throw\n"
      "  win that stage: the finger held 60 % down the screen at the middles of eight equal\n"
      "  strips of its width, then the solver plays on (tests/app/campaign_test.cpp says how).\n"
      "- **score**: the difficulty, the losing choices summed over the stages, that is\n"
      "  the sum of (" +
      std::to_string(kFanSize) +
      " - wins); 0 when every choice wins every stage, and more stages leave more\n"
      "  room to lose. **rest** marks a level scored below both its neighbours.\n"
      "\n"
      "| level | file | theme | stages | enemies | bosses | hostages | d/b/w/c | shots | wins "
      "| score |\n"
      "|---:|---|---|---:|---|---|---:|---|---|---|---:|\n";
  for (size_t i = 0; i < levels.size(); ++i)
    out += table_detail::Row(levels[i], rest[i]);
  out += "\n## The difficulty curve\n\nOne `#` per point of score.\n\n```\n";
  for (size_t i = 0; i < levels.size(); ++i) {
    char label[32];
    const int score = Score(levels[i]);
    std::snprintf(label, sizeof label, "%3d %3d", levels[i].number, score);
    out += label + (score > 0 ? " " + std::string(static_cast<size_t>(score), '#') : "") +
           (rest[i] ? "  rest" : "") + "\n";
  }
  out += "```\n";
  if (levels.size() < 30) return out;
  char means[200];
  std::snprintf(means, sizeof means,
                "\nMean score of the levels that are not rests: %.2f for levels 1-10, %.2f for "
                "11-20, %.2f for 21-30.\n",
                MeanOfPlayed(levels, rest, 1, 10), MeanOfPlayed(levels, rest, 11, 20),
                MeanOfPlayed(levels, rest, 21, 30));
  return out + means;
}

}  // namespace cs::app
