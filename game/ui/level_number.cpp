/*
 * Derives the displayed level numbers from GameManager's zero-based index on every call, with no
 * cached value.
 */
#include "game/ui/level_number.h"

#include "engine/core/scene_object.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_controller.h"
#include "game/shooting/player_controller.h"

namespace curveshot {

int32_t CurrentLevelNumber() {
  const GameManager* manager = GameManager::Instance();
  return (manager ? manager->CurrentIndexLevel() : 0) + 1;
}

int32_t NextLevelNumber() {
  const GameManager* manager = GameManager::Instance();
  // The empty list is handled here because the modulo below needs a non-zero count.
  if (!manager || manager->m_Levels.empty()) return CurrentLevelNumber() + 1;
  const auto count = static_cast<int32_t>(manager->m_Levels.size());
  // With 10 levels, index 9 gives (9 + 1) % 10 + 1 = 1.
  return (manager->CurrentIndexLevel() + 1) % count + 1;
}

std::string LevelTitle(int32_t number) {
  return "LEVEL " + std::to_string(number);
}

}  // namespace curveshot
