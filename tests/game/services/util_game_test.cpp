// Random names and the touch-over-UI test.
#include "game/services/util_game.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "tests/engine/ui/ui_rig.h"

namespace curveshot {
namespace {

struct Pair {
  std::string consonant;
  std::string vowel;
};

// The longest table entry that starts `text` at `at`. Consonants and vowels share no letter, so
// in an alternating name the longest match is the only one ("sh" is never "s" + vowel).
std::optional<std::string> Match(const auto& table, const std::string& text, size_t at) {
  std::optional<std::string> best;
  for (std::string_view entry : table)
    if (text.compare(at, entry.size(), entry) == 0 && (!best || entry.size() > best->size()))
      best = std::string(entry);
  return best;
}

// Splits a name back into table entries; nullopt when it is not consonant-vowel pairs made of
// the tables with only the first consonant in capitals.
std::optional<std::vector<Pair>> ParseName(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::vector<Pair> pairs;
  size_t at = 0;
  while (at < lower.size()) {
    const auto consonant = Match(UtilGame::kConsonants, lower, at);
    if (!consonant) return std::nullopt;
    const auto vowel = Match(UtilGame::kVowels, lower, at + consonant->size());
    if (!vowel) return std::nullopt;
    // Capitals exactly where the first consonant is, nowhere else.
    for (size_t i = at; i < at + consonant->size() + vowel->size(); ++i) {
      const bool capital = pairs.empty() && i < at + consonant->size();
      if (name[i] != (capital ? std::toupper(lower[i]) : lower[i])) return std::nullopt;
    }
    pairs.push_back({*consonant, *vowel});
    at += consonant->size() + vowel->size();
  }
  return pairs;
}

TEST(UtilGame, GenerateNameHasOnePairPerTwoEntriesOfLength) {
  struct Case {
    int32_t len;
    size_t pairs;
  };
  const Case cases[] = {{-4, 1}, {0, 1}, {1, 1}, {2, 1}, {3, 2},
                        {4, 2},  {5, 3}, {6, 3}, {7, 4}, {12, 6}};
  for (const Case& c : cases) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
      cs::Random random(seed);
      const std::string name = UtilGame::GenerateName(c.len, random);
      const auto pairs = ParseName(name);
      ASSERT_TRUE(pairs.has_value()) << name << " (len " << c.len << ") is not made of the tables";
      EXPECT_EQ(pairs->size(), c.pairs) << name << " (len " << c.len << ")";
    }
  }
}

TEST(UtilGame, GenerateNameCapitalisesBothLettersOfATwoLetterConsonant) {
  // Draw first consonants until "sh" or "zh" comes up: both its letters are capitals.
  cs::Random random(7);
  int seen = 0;
  for (int i = 0; i < 2000 && seen < 5; ++i) {
    const std::string name = UtilGame::GenerateName(4, random);
    if (name.rfind("SH", 0) == 0 || name.rfind("ZH", 0) == 0) ++seen;
    EXPECT_FALSE(name.rfind("Sh", 0) == 0 || name.rfind("Zh", 0) == 0) << name;
  }
  EXPECT_EQ(seen, 5) << "the two-letter consonants never came first";
}

TEST(UtilGame, GenerateNameDrawsEveryTableEntryAndDoublesL) {
  cs::Random random(2024);
  std::map<std::string, int> firsts, vowels;
  constexpr int kNames = 22000;
  for (int i = 0; i < kNames; ++i) {
    const auto pairs = ParseName(UtilGame::GenerateName(2, random));
    ASSERT_TRUE(pairs.has_value());
    ++firsts[(*pairs)[0].consonant];
    ++vowels[(*pairs)[0].vowel];
  }
  EXPECT_EQ(firsts.size(), 21u) << "every distinct consonant, the last table entry included";
  EXPECT_EQ(vowels.size(), UtilGame::kVowels.size());
  // 1000 draws expected for each consonant, 2000 for "l" (listed twice).
  for (const auto& [consonant, count] : firsts) {
    const int expected = consonant == "l" ? 2000 : 1000;
    EXPECT_NEAR(count, expected, 200) << consonant;
  }
}

TEST(UtilGame, GenerateNameRepeatsWithTheSeed) {
  for (uint64_t seed : {1u, 99u, 123456u}) {
    cs::Random first(seed), second(seed);
    EXPECT_EQ(UtilGame::GenerateName(9, first), UtilGame::GenerateName(9, second)) << seed;
  }
}

// ---- CheckTouchUI ----------------------------------------------------------------------------

// 540×960 screen: the box is 200×100 px centred at (270, 480).
constexpr cs::Vec2 kOver{300, 490};
constexpr cs::Vec2 kOff{50, 900};

struct TouchUiRig : cs::test::UiRig {
  TouchUiRig() {
    Box(canvasObject, "Button", {0, 0}, {400, 200});
    Frame();  // lays the box out
  }
  void Down(int finger, cs::Vec2 px) {
    world.input().BeginFrame();
    world.input().TouchDown(finger, px);
    world.RunFrame(1.0f / 60);
  }
  void Up(int finger, cs::Vec2 px) {
    world.input().BeginFrame();
    world.input().TouchUp(finger, px);
    world.RunFrame(1.0f / 60);
  }
};

TEST(UtilGame, CheckTouchUIIsFalseWithoutTouches) {
  TouchUiRig rig;
  EXPECT_FALSE(UtilGame::CheckTouchUI(rig.world));
  rig.Down(0, kOver);
  rig.Up(0, kOver);
  rig.Frame();
  EXPECT_FALSE(UtilGame::CheckTouchUI(rig.world)) << "a frame after the last finger lifted";
}

TEST(UtilGame, CheckTouchUITestsEveryTouchOfTheFrame) {
  TouchUiRig rig;
  rig.Down(0, kOff);
  EXPECT_FALSE(UtilGame::CheckTouchUI(rig.world)) << "one finger, off the UI";
  rig.Down(5, kOver);
  EXPECT_TRUE(UtilGame::CheckTouchUI(rig.world)) << "a second finger on the UI counts too";
  rig.Up(5, kOver);
  EXPECT_FALSE(UtilGame::CheckTouchUI(rig.world)) << "that finger lifted";
  rig.Up(0, kOff);
  rig.Down(1, kOver);
  EXPECT_TRUE(UtilGame::CheckTouchUI(rig.world)) << "a primary finger on the UI";
  rig.Up(1, kOver);
  EXPECT_TRUE(UtilGame::CheckTouchUI(rig.world)) << "on the frame it lifted, over the UI";
  rig.Frame();
  EXPECT_FALSE(UtilGame::CheckTouchUI(rig.world));
}

TEST(UtilGame, CheckTouchUIIsFalseInAWorldWithoutUi) {
  cs::World world;
  world.input().TouchDown(0, kOver);
  EXPECT_FALSE(UtilGame::CheckTouchUI(world));
}

}  // namespace
}  // namespace curveshot
