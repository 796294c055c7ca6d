#pragma once
// The 1-based number of the level on screen, as the HUD and the result screens show it.

#include <cstdint>
#include <string>

namespace curveshot {

/// GameManager's current index + 1; 1 while no manager is registered (a HUD shown on its own).
int32_t CurrentLevelNumber();

/// The number of the level that follows the one on screen: the next in the manager's list,
/// which starts again from the first after the last; CurrentLevelNumber() + 1 while no manager
/// (or no list) is there.
int32_t NextLevelNumber();

/// "LEVEL 3".
std::string LevelTitle(int32_t number);

}  // namespace curveshot
