#pragma once
// GameMaster and GamePlayControl: a coarse game state beside the game manager. They fix the
// frame rate at 60, hold a TypeStateGame and log one line per change. The game's own flow never
// drives them: StartGame, GameWin, GameOver and ReloadGame are entry points for authored
// controls, and commands of the inspector (F1) so that a developer can try them.
//
//   from       operation            to        log line
//   any        InitGame (1st frame) Lobby     "Init Game"
//   any        StartGame            Playing   "Start Game"
//   Playing    GameWin              GameWin   "Game Win"
//   Playing    GameOver             GameOver  "Game Over"
//   otherwise  GameWin / GameOver   unchanged (no line)
//
// ReloadGame hides every pooled object, then loads scene 0 behind the loading cover
// (UIAllGame); without a UIAllGame the scene loads uncovered.

#include <span>
#include <string_view>

#include "game/flow/enums/enums.h"
#include "game/services/singleton.h"

namespace curveshot {

class GamePlayControl : public Singleton<GamePlayControl> {
 public:
  CS_COMPONENT(GamePlayControl)

  bool _isActive = false;  ///< set by Active(); nothing reads it

  void Init() {}
  void Active() { _isActive = true; }

  void DescribeState(cs::FieldVisitor& v) override { Field(v, "_isActive", _isActive); }
};

class GameMaster : public Singleton<GameMaster> {
 public:
  CS_COMPONENT(GameMaster)

  ::curveshot::TypeStateGame TypeStateGame() const { return typeStateGame_; }

  void InitGame();
  void StartGame();
  void GameWin();
  void GameOver();
  void ReloadGame();

  void DescribeState(cs::FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;
  std::span<const std::string_view> commands() const override;

 protected:
  void OnFirstFrame() override;

 private:
  ::curveshot::TypeStateGame typeStateGame_ = ::curveshot::TypeStateGame::None;
};

}  // namespace curveshot
