// Each level's sky, fog and light in the shipped game: a level applies its own look when it
// starts (the menu view included), the next level and the retry apply theirs, a level without
// one keeps what it finds, and none of it changes how the game plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/template_library.h"
#include "engine/render/distance_fog.h"
#include "engine/render/light.h"
#include "game/fx/level_atmosphere.h"
#include "game_fixture.h"
#include "program_fixture.h"

namespace cs::app {
namespace {

using curveshot::LevelAtmosphere;

// What a LevelAtmosphere asks for, kept beyond the level that held it.
struct Look {
  Color sky, fog, ambient, sun;
  float fogStart = 0, fogEnd = 0;
};

Look LookOf(const LevelAtmosphere& a) {
  return {a.skyColor, a.fogColor, a.ambientColor, a.sunColor, a.fogStart, a.fogEnd};
}

class AtmosphereScenario : public GameScenario {
 public:
  Camera& MainCamera() const { return *Camera::Main(session_->world()); }
  const DistanceFog* Fog() const { return MainCamera().object().GetComponent<DistanceFog>(); }
  const Light& Sun() const { return *session_->world().FindComponent<Light>(); }
  const LevelAtmosphere* LevelLook() const {
    return Level().object().GetComponent<LevelAtmosphere>();
  }

  // The camera, its fog and the sun show `look`.
  void ExpectShows(const Look& look) const {
    EXPECT_EQ(MainCamera().clearColor, look.sky);
    ASSERT_NE(Fog(), nullptr);
    EXPECT_TRUE(Fog()->isActiveAndEnabled());
    EXPECT_EQ(Fog()->color, look.fog);
    EXPECT_EQ(Fog()->startDistance, look.fogStart);
    EXPECT_EQ(Fog()->endDistance, look.fogEnd);
    EXPECT_EQ(Sun().ambientColor, look.ambient);
    if (look.sun.a > 0) {
      EXPECT_EQ(Sun().color, (Color{look.sun.r, look.sun.g, look.sun.b, 1}));
    }
  }

  void NextLevel() {
    const LevelController* before = &Level();
    Manager().LoadNextLevelIndex();
    ASSERT_GT(FramesUntil([&] { return Manager().CurrentLevel() != before; }, 240), 0);
    session_->Frame();
  }
};

TEST_F(AtmosphereScenario, EveryThemeOfTheFirstEightLevelsHasALookOfItsOwn) {
  Play();
  std::set<std::tuple<float, float, float>> skies;
  for (size_t i = 0; i < 8 && i < Manager().m_Levels.size(); ++i) {
    const TemplateRef& level = Manager().m_Levels[i];
    SCOPED_TRACE(level.path);
    ASSERT_NE(level.resolved, nullptr);
    const auto* look = level.resolved->root().GetComponent<LevelAtmosphere>();
    ASSERT_NE(look, nullptr) << "the level's root carries its LevelAtmosphere";
    // The stage in play reaches ~25 m from the camera: its enemies stay out of the fog.
    EXPECT_GE(look->fogStart, 25.0f);
    EXPECT_GT(look->fogEnd, look->fogStart);
    skies.insert({look->skyColor.r, look->skyColor.g, look->skyColor.b});
  }
  EXPECT_EQ(skies.size(), 8u) << "eight themes, eight skies";
}

TEST_F(AtmosphereScenario, TheLevelsLookIsOnFromTheMenuAndEachLevelAppliesItsOwn) {
  // Two shipped levels, then a test level that has no look (beside a copy of the content).
  const fs::path content = dir_ / "content";
  fs::copy(DefaultContentDir(), content, fs::copy_options::recursive);
  fs::copy(fs::path(CURVESHOT_SOURCE_DIR) / "tests/content/game_levels/levels_test",
           content / "levels_test", fs::copy_options::recursive);
  GameSession::Config config;
  config.contentDir = content.string();
  config.levels = {"levels/level_01.json", "levels/level_07.json", "levels_test/quiet.json"};
  Play(config);

  ASSERT_NE(LevelLook(), nullptr);
  const Look first = LookOf(*LevelLook());
  ExpectShows(first);  // the menu shows the level behind it in its own light

  NextLevel();
  ASSERT_NE(LevelLook(), nullptr);
  const Look second = LookOf(*LevelLook());
  EXPECT_NE(second.sky, first.sky);
  ExpectShows(second);

  // The retry is a fresh copy of the spare: it applies the look again.
  MainCamera().clearColor = {0, 0, 0, 1};
  const LevelController* failed = &Level();
  Level().FailLevel();
  Manager().LoadReplayLevel();
  ASSERT_GT(FramesUntil([&] { return Manager().CurrentLevel() != failed; }, 240), 0);
  session_->Frame();
  ExpectShows(second);

  NextLevel();
  EXPECT_EQ(LevelLook(), nullptr) << "the test level has no look of its own";
  ExpectShows(second);  // and keeps the one it found
}

TEST_F(AtmosphereScenario, AnEndOfZeroSwitchesTheFogOffAndMissingPartsAreSkipped) {
  Play();
  ASSERT_NE(Fog(), nullptr);
  LevelAtmosphere& look = *Level().object().GetComponent<LevelAtmosphere>();
  look.fogEnd = 0;
  look.skyColor = {0.1f, 0.2f, 0.3f, 1};
  look.Apply();
  EXPECT_FALSE(Fog()->isActiveAndEnabled()) << "no fog for this level";
  EXPECT_EQ(MainCamera().clearColor, look.skyColor) << "the sky still applies";

  MainCamera().object().SetActive(false);  // no camera to find: the sun still takes the light
  look.ambientColor = {0.2f, 0.1f, 0, 1};
  look.Apply();
  EXPECT_EQ(Sun().ambientColor, look.ambientColor);
}

// The real binary, drawing offscreen: the same script gives the same trace with the levels'
// looks as without them.
class AtmosphereProgram : public ProgramFixture {};

TEST_F(AtmosphereProgram, TheTraceIsTheSameWithAndWithoutTheLevelsLook) {
  const fs::path bare = Path("bare");
  fs::copy(DefaultContentDir(), bare, fs::copy_options::recursive);
  int stripped = 0;
  for (const auto& entry : fs::directory_iterator(bare / "levels")) {
    if (entry.path().extension() != ".json") continue;
    nlohmann::json level = nlohmann::json::parse(ReadFile(entry.path()));
    auto& components = level["root"]["components"];
    const size_t before = components.size();
    components.erase(std::remove_if(components.begin(), components.end(),
                                    [](const nlohmann::json& c) {
                                      return c.value("type", "") == "LevelAtmosphere";
                                    }),
                     components.end());
    stripped += static_cast<int>(before - components.size());
    WriteFile(entry.path(), level.dump(2));
  }
  ASSERT_GE(stripped, 8) << "the shipped levels carry their looks";
  // Start, two throws, then stand until the runners arrive and the level is lost.
  WriteFile(Path("in.txt"),
            "60 down 0.50 0.45\n62 up\n"
            "100 down 0.50 0.62\n112 move 0.62 0.62\n130 up\n"
            "200 down 0.40 0.60\n215 move 0.30 0.60\n230 up\n");
  struct Case {
    const char* name;
    const char* args;
    const char* env = "";
  };
  // Headless runs play the whole script to the lost level; the drawn one puts the fog on
  // screen (drawing on the software renderer is slow, so it stops after the first throw).
  for (const Case& c : {Case{"level 1", "--headless --frames 600 --level 0"},
                        Case{"level 7", "--headless --frames 600 --level 6"},
                        // Mesa's driver is unloaded before LeakSanitizer reports, so its
                        // start-up allocations cannot be told apart: no leak check there.
                        Case{"level 1 drawn", "--frames 150 --level 0 --width 108 --height 192",
                             "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                             "ASAN_OPTIONS=detect_leaks=0"}}) {
    SCOPED_TRACE(c.name);
    const std::string args = std::string(c.args) + " --seed 3 --input in.txt ";
    ASSERT_EQ(Run(args + "--data-dir look --trace look.jsonl", c.env).status, 0);
    ASSERT_EQ(Run(args + "--data-dir bare-data --content bare --trace bare.jsonl", c.env).status,
              0);
    const std::string withLook = ReadFile(Path("look.jsonl"));
    EXPECT_NE(withLook.find("\"ev\":\"state\""), std::string::npos);
    EXPECT_EQ(withLook, ReadFile(Path("bare.jsonl")));
    fs::remove_all(Path("look"));
    fs::remove_all(Path("bare-data"));
  }
}

}  // namespace
}  // namespace cs::app
