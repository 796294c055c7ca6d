/*
 * Keeps a coarse game state and maps command names to the operations that act on it. The first
 * frame sets the frame rate and then enters the lobby. Later changes come from direct calls or
 * from OnMessage, which runs the same methods by name. A result counts only while playing, so the
 * first one stands until InitGame or StartGame sets the state again.
 */
#include "game/flow/game_master.h"

#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/fx/pool_controller.h"
#include "game/ui/ui_all_game.h"

namespace curveshot {
namespace {

constexpr int kTargetFrameRate = 60;
// Must match the names compared in OnMessage: a name listed here without a branch there would make
// it return false.
constexpr std::string_view kCommands[] = {"InitGame", "StartGame", "GameWin", "GameOver",
                                          "ReloadGame"};

}  // namespace

void GameMaster::OnFirstFrame() {
  world().time().SetTargetFrameRate(kTargetFrameRate);
  InitGame();
}

void GameMaster::InitGame() {
  typeStateGame_ = TypeStateGame::Lobby;
  if (GamePlayControl* control = GamePlayControl::I()) control->Init();
  cs::log::Info("Init Game");
}

void GameMaster::StartGame() {
  typeStateGame_ = TypeStateGame::Playing;
  if (GamePlayControl* control = GamePlayControl::I()) control->Active();
  cs::log::Info("Start Game");
}

void GameMaster::GameWin() {
  // Once GameOver has set its state, a later GameWin ends here, with no change and no log line.
  if (typeStateGame_ != TypeStateGame::Playing) return;
  typeStateGame_ = TypeStateGame::GameWin;
  cs::log::Info("Game Win");
}

void GameMaster::GameOver() {
  if (typeStateGame_ != TypeStateGame::Playing) return;
  typeStateGame_ = TypeStateGame::GameOver;
  cs::log::Info("Game Over");
}

void GameMaster::ReloadGame() {
  if (PoolController* pool = PoolController::I()) pool->HideAllPool();
  if (UIAllGame* loader = UIAllGame::I()) {
    // The return after this call keeps scene 0 from being requested a second time below.
    loader->LoadScene(0);
    return;
  }
  if (cs::SceneManager* scenes = world().GetSystem<cs::SceneManager>()) scenes->LoadSceneAsync(0);
}

void GameMaster::DescribeState(cs::FieldVisitor& v) {
  Field(v, "TypeStateGame", typeStateGame_);
}

bool GameMaster::OnMessage(std::string_view method) {
  if (method == "InitGame") {
    InitGame();
  } else if (method == "StartGame") {
    StartGame();
  } else if (method == "GameWin") {
    GameWin();
  } else if (method == "GameOver") {
    GameOver();
  } else if (method == "ReloadGame") {
    ReloadGame();
  } else {
    return false;
  }
  return true;
}

std::span<const std::string_view> GameMaster::commands() const {
  return kCommands;
}

}  // namespace curveshot
