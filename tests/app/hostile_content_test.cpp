// Hostile content, through the program and the level checks: each file is refused with its name
// and where in it, or the game plays on cleanly; never a crash, a hang or an abort.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/game_session.h"
#include "app/level_check.h"
#include "tests/app/program_fixture.h"

namespace cs::app {
namespace {

using ::testing::HasSubstr;

// Creates the parent folders first, so that a case can add files in a folder the content does not
// have, such as templates/chain.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  WriteFile(path, text);
}

// Replaces the first `from` in `file` with `to`; the test fails if there is none.
void ReplaceFirst(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = ReadFile(file);
  const size_t at = text.find(from);
  // A failed ASSERT leaves only this helper: the file stays as it was and the calling test runs
  // on, marked as failed.
  ASSERT_NE(at, std::string::npos) << from << " in " << file;
  text.replace(at, from.size(), to);
  WriteText(file, text);
}

// Adds `node` as the first child of the object named Scenery in `file`.
void AddSceneryChild(const fs::path& file, const std::string& node) {
  std::string text = ReadFile(file);
  // A plain text search, not a JSON parse: it relies on the exact spacing and takes the first
  // children list after the name, so Scenery needs a list of its own.
  const size_t scenery = text.find(R"("name": "Scenery")");
  ASSERT_NE(scenery, std::string::npos) << file;
  const std::string children = R"("children": [)";
  const size_t list = text.find(children, scenery);
  ASSERT_NE(list, std::string::npos) << file;
  // The comma after the node expects a child behind it, so the list must not be empty.
  text.insert(list + children.size(), node + ",");
  WriteText(file, text);
}

// `n` must not be negative, since the cast would turn it into a huge size to reserve. Zero gives
// an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

// `depth` objects, each the only child of the one before.
std::string NestedChildren(int depth) {
  // For a depth of 3 this is two openings, the innermost object and two closings. The depth must
  // be at least 1.
  return Repeat(R"({"name": "d", "children": [)", depth - 1) + R"({"name": "d"})" +
         Repeat("]}", depth - 1);
}

constexpr const char* kLevel = "levels/level_01.json";
// Spans two lines of the level file, so its line break and indentation must match exactly or
// ReplaceFirst fails.
constexpr const char* kFloor = "\"name\": \"Floor\",\n                \"scale\": [1.0, 1, 1.5]";

// One fault and its outcome: exit code 2 for content that is refused, 0 where the game plays on
// and only reports the problem.
struct Case {
  const char* name;
  std::function<void(const fs::path& content)> mutate;
  int exitCode;         // of `curveshot --headless --frames 30`
  const char* message;  // in its stderr, and among the level checks' problems
};

class HostileContent : public ProgramFixture {
 protected:
  // Each case edits its own copy, so a fault reaches neither the shipped content nor the next
  // case.
  fs::path FreshContent(const std::string& name) const {
    const fs::path content = Path(name) / "content";
    fs::create_directories(content.parent_path());
    fs::copy(DefaultContentDir(), content, fs::copy_options::recursive);
    return content;
  }

  // The real program on `content`, with the log on stderr too.
  RunResult Play(const fs::path& content) const {
    // Beside the copy, so each run starts with its own saved data.
    const fs::path data = content.parent_path() / "data";
    return Run("--headless --frames 30 --content '" + content.string() + "' --data-dir '" +
                   data.string() + "'",
               "", /*logToStderr=*/true);
  }
};

TEST_F(HostileContent, EachFaultIsRefusedByNameOrPlaysOnCleanly) {
  // The sizes are picked to hit one limit each. An object nested through children adds two JSON
  // levels, itself and its array, so 70 of them take about 140: under the 256 allowed for JSON,
  // over the 64 allowed for objects.
  const Case cases[] = {
      {"a scene list whose version is text",
       [](const fs::path& c) {
         WriteText(c / "scenes.json", R"({"version": "1", "scenes": ["scenes/game.json"]})");
       },
       2, "scenes.json: /version: expected"},
      {"a scene list that is an array",
       [](const fs::path& c) { WriteText(c / "scenes.json", R"(["scenes/game.json"])"); }, 2,
       "scenes.json: /: expected {"},
      {"a number beyond a double",
       [](const fs::path& c) {
         ReplaceFirst(c / kLevel, R"("limitShoot": 0)", R"("limitShoot": 1e999)");
       },
       2, "levels/level_01.json: /: not valid JSON"},
      {"a shot limit far beyond the HUD",
       [](const fs::path& c) {
         // The largest 32-bit int, so it still reads as an integer and only the range rule can
         // refuse it.
         ReplaceFirst(c / kLevel, R"("limitShoot": 0)", R"("limitShoot": 2147483647)");
       },
       2, "limitShoot: 2147483647 is out of range (0 to 99)"},
      {"an enum given as a number that is no member",
       [](const fs::path& c) {
         ReplaceFirst(c / kLevel, R"("eStatusLevel": "DOING")", R"("eStatusLevel": 7)");
       },
       2, "eStatusLevel: unknown value 7 (one of: DOING, DONE, FAIL)"},
      {"children nested 3000 deep",
       [](const fs::path& c) { AddSceneryChild(c / kLevel, NestedChildren(3000)); }, 2,
       "levels/level_01.json: /root/children/2/children/0/children/0"},
      {"objects nested 70 deep, within the JSON limit",
       [](const fs::path& c) { AddSceneryChild(c / kLevel, NestedChildren(70)); }, 2,
       "objects nest deeper than 64 levels here"},
      {"an override object nested 10000 deep",
       [](const fs::path& c) {
         ReplaceFirst(c / kLevel, R"("overrides": {)",
                      R"("overrides": {"deep": )" + Repeat(R"({"x": )", 10000) + "1" +
                          Repeat("}", 10000) + ", ");
       },
       2, "nested deeper than 256 levels"},
      {"a chain of 40 templates each nesting the next",
       [](const fs::path& c) {
         // c0 to c39 each nest the next and c40 ends the chain, so no file is missing and nothing
         // loops: only the depth is at fault.
         for (int i = 0; i < 40; ++i)
           WriteText(c / ("templates/chain/c" + std::to_string(i) + ".json"),
                     R"({"version": 1, "root": {"template": "templates/chain/c)" +
                         std::to_string(i + 1) + R"(.json"}})");
         WriteText(c / "templates/chain/c40.json", R"({"version": 1, "root": {"name": "end"}})");
         AddSceneryChild(c / kLevel, R"({"template": "templates/chain/c0.json"})");
       },
       2, "templates nest more than 32 files deep"},
      {"a floor thinner than a navigation cell",
       [](const fs::path& c) {
         ReplaceFirst(c / kLevel, kFloor, R"("name": "Floor", "scale": [0.005, 1, 1.5])");
       },
       0, "narrower than one cell"},
      {"a floor scaled beyond a float",
       [](const fs::path& c) {
         // 3e38 still fits a float, whose largest value is about 3.4e38, so the scale reads as
         // finite and the overflow comes in later arithmetic.
         ReplaceFirst(c / kLevel, kFloor, R"("name": "Floor", "scale": [3e38, 1, 1.5])");
       },
       0, "not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // `c` refers into the array, so the difference of addresses is the case's index, which makes a
    // simpler folder name than its text.
    const fs::path content = FreshContent(std::to_string(&c - cases));
    c.mutate(content);
    const RunResult run = Play(content);
    EXPECT_EQ(run.status, c.exitCode) << run.err.substr(0, 2000);
    EXPECT_THAT(run.err, HasSubstr(c.message));

    // The same content again, in-process: the checks gather problems in a list, so the floor cases
    // that exit with 0 must be reported here too.
    const LevelCheck check = CheckShippedLevels(content.string());
    std::string problems;
    for (const std::string& p : check.problems)
      problems += p + "\n";
    EXPECT_THAT(problems, HasSubstr(c.message));
  }
}

}  // namespace
}  // namespace cs::app
