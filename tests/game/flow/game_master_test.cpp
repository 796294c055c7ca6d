// The coarse game state: 60 fps and Lobby on the first frame, one log line per change, win and
// over only from Playing.
#include "game/flow/game_master.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace curveshot::test {
namespace {

struct MasterRig {
  MasterRig() {
    // Starts at a rate other than 60, so that the 60 checked later must have been set during the
    // rig's frame.
    world.time().SetTargetFrameRate(30);
    master = world.CreateObject("GameMaster")->AddComponent<GameMaster>();
    control = world.CreateObject("GamePlayControl")->AddComponent<GamePlayControl>();
    // Both objects exist before this frame, which takes the master into the Lobby; tests therefore
    // start from an initialised game.
    world.RunFrame(1.0f / 60);
  }
  cs::World world;
  GameMaster* master;
  GamePlayControl* control;
};

// Keeps the info messages in order and drops other levels, so that an unrelated warning doesn't
// upset an exact comparison.
std::vector<std::string> InfoLines(const cs::LogCapture& log) {
  std::vector<std::string> out;
  for (const cs::LogLine& line : log.lines())
    if (line.level == cs::LogLevel::kInfo) out.push_back(line.message);
  return out;
}

TEST(GameMaster, TheFirstFrameFixesSixtyFramesASecondAndEntersTheLobby) {
  // The capture must exist before the rig, whose constructor already runs the frame that logs the
  // line.
  cs::LogCapture log;
  MasterRig rig;
  EXPECT_EQ(rig.world.time().targetFrameRate(), 60);
  EXPECT_EQ(rig.master->TypeStateGame(), TypeStateGame::Lobby);
  EXPECT_EQ(InfoLines(log), std::vector<std::string>{"Init Game"});
  EXPECT_FALSE(rig.control->_isActive);
}

TEST(GameMaster, StateChangesFollowTheTableWithOneLineEach) {
  using Op = void (GameMaster::*)();
  struct Step {
    const char* op;
    Op call;
    TypeStateGame after;
    const char* line;  // "" when nothing is logged
  };
  // Each run starts from a new rig in the Lobby. The first shows that win and over do nothing
  // there. In the second, a repeated StartGame logs again although the state stays Playing, and
  // once the game is won neither GameOver nor another GameWin has an effect. The third ends in
  // GameOver and returns to the Lobby through InitGame.
  const std::vector<std::vector<Step>> runs = {
      {{"GameWin", &GameMaster::GameWin, TypeStateGame::Lobby, ""},
       {"GameOver", &GameMaster::GameOver, TypeStateGame::Lobby, ""}},
      {{"StartGame", &GameMaster::StartGame, TypeStateGame::Playing, "Start Game"},
       {"StartGame", &GameMaster::StartGame, TypeStateGame::Playing, "Start Game"},
       {"GameWin", &GameMaster::GameWin, TypeStateGame::GameWin, "Game Win"},
       {"GameOver", &GameMaster::GameOver, TypeStateGame::GameWin, ""},
       {"GameWin", &GameMaster::GameWin, TypeStateGame::GameWin, ""}},
      {{"StartGame", &GameMaster::StartGame, TypeStateGame::Playing, "Start Game"},
       {"GameOver", &GameMaster::GameOver, TypeStateGame::GameOver, "Game Over"},
       {"InitGame", &GameMaster::InitGame, TypeStateGame::Lobby, "Init Game"}},
  };
  for (const auto& run : runs) {
    MasterRig rig;
    for (const Step& step : run) {
      // A new capture for every step holds that step's lines alone, without the rig's own "Init
      // Game" or the lines of earlier steps.
      cs::LogCapture log;
      (rig.master->*step.call)();
      EXPECT_EQ(rig.master->TypeStateGame(), step.after) << step.op;
      // An empty line must become an empty list; a list holding one empty string would instead
      // expect a blank message.
      const std::vector<std::string> expected =
          *step.line ? std::vector<std::string>{step.line} : std::vector<std::string>{};
      EXPECT_EQ(InfoLines(log), expected) << step.op;
    }
  }
}

TEST(GameMaster, StartingActivatesThePlayControlAndCommandsReachEveryEntryPoint) {
  MasterRig rig;
  ASSERT_TRUE(rig.master->OnMessage("StartGame"));
  EXPECT_TRUE(rig.control->_isActive);
  EXPECT_EQ(rig.master->TypeStateGame(), TypeStateGame::Playing);
  // Checks just that every listed command is accepted. The state changes along the way, so a
  // command must be recognised even when the current state makes it do nothing.
  for (const std::string_view command : rig.master->commands())
    EXPECT_TRUE(rig.master->OnMessage(command)) << command;
  EXPECT_FALSE(rig.master->OnMessage("Nothing"));
}

}  // namespace
}  // namespace curveshot::test
