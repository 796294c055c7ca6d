#pragma once
// The 1-based number of the level on screen, as the HUD and the result screens show it.

#include <cstdint>
#include <string>

namespace curveshot {

/// GameManager's current index + 1; 1 while no manager is registered (a HUD shown on its own).
int32_t CurrentLevelNumber();

/// "LEVEL 3".
std::string LevelTitle(int32_t number);

}  // namespace curveshot
