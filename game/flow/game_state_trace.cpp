/*
 * Publishes one snapshot of a level's progress as named fields, read from the manager, its current
 * level and the UI. The level, the UI manager and the HUD may each be missing, so the values drawn
 * from them have fallbacks and the same set of fields is written on each call.
 */
#include "game/flow/game_state_trace.h"

#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_controller.h"
#include "game/ui/result_screens.h"
#include "game/ui/ui_gameplay_controller.h"
#include "game/ui/ui_manager.h"

namespace curveshot {
namespace {

// A missing screen reads as not shown.
bool Shown(const cs::Component* screen) {
  return screen && screen->object().activeInHierarchy();
}

}  // namespace

void PublishGameState(const GameManager& manager, cs::StateFields& fields) {
  const LevelController* level = manager.CurrentLevel();
  const UIManager* ui = UIManager::Instance();
  const UIGameplayController* hud = ui ? ui->UIGameplay() : nullptr;
  // Without a HUD the mode reads MAIN_MENU; without a level the status reads DOING and the counts
  // read 0.
  const EUIGameplayType mode = hud ? hud->LastShownMode() : EUIGameplayType::MAIN_MENU;
  const EStatusLevel status = level ? level->GetEStatusLevel() : EStatusLevel::DOING;
  fields.Int("levelIndex", manager.CurrentIndexLevel())
      .String("status", ToString(status))
      .Int("currentBlock", level ? level->CurrentBlock() : 0)
      .Int("countEnemyDie", level ? level->CountEnemyDie() : 0)
      .Int("totalEnemy", level ? level->TotalEnemy() : 0)
      .Int("currentShoot", level ? level->CurrentShoot() : 0)
      .Int("limitShoot", level ? level->LimitShoot() : 0)
      .String("hud", ToString(mode))
      .Float("timeScale", manager.world().time().timeScale())
      .Bool("winShown", Shown(ui ? ui->UIWin() : nullptr))
      .Bool("loseShown", Shown(ui ? ui->UILose() : nullptr));
}

}  // namespace curveshot
