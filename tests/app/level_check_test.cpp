// The level checks: what a level designer is told about a level the game would play wrongly, or
// whose win screen would not show the player well.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/level_check.h"
#include "game/flow/block_controller.h"
#include "game/ui/result_screens.h"
#include "tests/app/game_fixture.h"

namespace cs::app {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;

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

// Plays a level to its win without throwing: each stage's enemies vanish and count as killed as
// soon as the player may fight them, so that the stage transition runs as in play.
class VictoryViewTest : public GameScenario {
 protected:
  void WinWithoutAFight() {
    StartLevel();
    for (const auto& stage : Level().arrBlock) {
      const auto ready = [&] { return Player().IsAllowShoot() && !Player().IsMoving(); };
      if (!ready()) {
        ASSERT_GT(FramesUntil(ready), 0) << "the player never landed";
      }
      SceneObject* enemies = stage->TrsEnemy();
      for (size_t i = 0; enemies && i < enemies->childCount(); ++i)
        enemies->child(i)->SetActive(false);
      while (!stage->isDone)
        stage->EnemyDie();
    }
    ASSERT_GT(FramesUntil([] { return UIManager::Instance()->UIWin()->object().activeSelf(); }), 0);
  }
};

TEST_F(VictoryViewTest, TheCheckedViewIsWhereTheWinLeavesThePlayerAndTheCamera) {
  // Two stages on one level; three, climbing, on the other.
  for (const char* level : {"levels/level_01.json", "levels/level_05.json"}) {
    SCOPED_TRACE(level);
    const LevelCheck check = CheckLevels(DefaultContentDir(), {level});
    ASSERT_EQ(check.victoryViews.size(), 1u);
    ASSERT_TRUE(check.victoryViews[0].has_value());
    const VictoryView& view = *check.victoryViews[0];
    TearDown();
    SetUp();
    GameSession::Config config;
    config.levels = {level};
    Play(config);
    WinWithoutAFight();
    session_->Frames(60);  // the camera's catch-up has closed the gap

    EXPECT_NEAR(glm::distance(Player().transform().position(), view.player), 0, 0.02f);
    EXPECT_NEAR(Player().transform().eulerAngles().y, 180, 0.1f);
    const Transform& camera = Camera::Main(session_->world())->transform();
    EXPECT_NEAR(glm::distance(camera.position(), view.camera), 0, 0.02f);
    EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(camera.rotation()) * view.cameraRotation)), 0,
                0.1f);
  }
}

// Level 1 as shipped, with the victory point moved and scenery added.
struct ViewCase {
  const char* name;
  std::optional<Vec3> cameraPoint;  // the Player's "Camera Point", in the player's space
  Json scenery;                     // objects added under the level's root
  const char* problem;              // part of the one problem reported; "" for none
};

// A 0.6 m square pillar 3 m tall halfway between the victory camera and the player at the exit
// of level 1, which stands at (0, 0.5, 31.5).
Json Pillar(const char* mesh, const char* material, const Vec3& rotation = Vec3(0),
            const Vec3& scale = {0.6f, 3.0f, 0.6f}) {
  return Json::array(
      {{{"name", "Pillar"},
        {"position", {0, 1.5, 29.75}},
        {"rotation", {rotation.x, rotation.y, rotation.z}},
        {"scale", {scale.x, scale.y, scale.z}},
        {"components",
         {{{"type", "MeshRenderer"}, {"fields", {{"mesh", mesh}, {"material", material}}}}}}}});
}

TEST_F(GameScenario, TheVictoryViewCheckFailsOnAHiddenSmallOrCoveredPlayer) {
  const Vec3 quad{2.0f, 3.0f, 1.0f};
  const std::vector<ViewCase> cases = {
      {"as shipped", std::nullopt, Json::array(), ""},
      {"a pillar in the way", std::nullopt, Pillar("box", ""),
       "does not see the player's head and chest: Level 1/Pillar is in the way"},
      {"a see-through pillar", std::nullopt, Pillar("box", "spark"), ""},
      {"a quad facing the camera", std::nullopt, Pillar("quad", "", Vec3(0), quad),
       "Level 1/Pillar is in the way"},
      {"a quad seen from behind (culled)", std::nullopt, Pillar("quad", "", {0, 180, 0}, quad), ""},
      {"a banner seen from behind (two-sided)", std::nullopt,
       Pillar("quad", "banner", {0, 180, 0}, quad), "Level 1/Pillar is in the way"},
      {"far away", Vec3(0, -3.9f, 5.5f), Json::array(), "of the screen's height (at least 20%)"},
      {"low: the head under the card", Vec3(0, -4.2f, -3), Json::array(),
       "under the win card (the top 30%)"},
      {"close and high: the feet under the button", Vec3(0, -3.7f, -3.5f), Json::array(),
       "under the Next button (below 90%)"},
      {"behind the player", Vec3(0, -3.9f, -9.5f), Json::array(),
       "does not have the player (at (0.0, 0.5, 31.5)) in its view"},
  };
  const fs::path content = dir_ / "content";
  fs::copy(DefaultContentDir(), content, fs::copy_options::recursive);
  Json shipped;
  std::ifstream(content / "levels/level_01.json") >> shipped;
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    Json level = shipped;
    Json& children = level["root"]["children"];
    for (Json& child : children)
      if (child.value("name", "") == "Player" && c.cameraPoint)
        child["overrides"]["Camera Point"]["position"] = {c.cameraPoint->x, c.cameraPoint->y,
                                                          c.cameraPoint->z};
    for (const Json& object : c.scenery)
      children.push_back(object);
    std::ofstream(content / "levels/case.json") << level.dump(1);

    const LevelCheck check = CheckLevels(content.string(), {"levels/case.json"});
    if (*c.problem == '\0') {
      EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems);
      continue;
    }
    ASSERT_EQ(check.problems.size(), 1u) << ::testing::PrintToString(check.problems);
    EXPECT_THAT(check.problems[0], HasSubstr("levels/case.json: Level 1/Player/Camera Point: "));
    EXPECT_THAT(check.problems[0], HasSubstr(c.problem));
  }
}

}  // namespace
}  // namespace cs::app
