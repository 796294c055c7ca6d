#pragma once
// Every level the game scene lists, checked for authoring mistakes (see
// game/devtools/level_validator.h) and for a victory view that spoils the win screen (see
// app/victory_view_check.h). Shared by tools/validate_levels and the level tests.

#include <optional>
#include <string>
#include <vector>

#include "app/victory_view_check.h"

namespace cs {
class Template;
}

namespace cs::app {

struct GameContent;

struct LevelCheck {
  std::vector<std::string> levels;    ///< template paths, in play order
  std::vector<std::string> problems;  ///< content errors first, then authoring problems
  /// One per level: its victory view, or none when it could not be worked out.
  std::vector<std::optional<VictoryView>> victoryViews;
};

/// Loads `contentDir` and checks each level of its game manager's list.
LevelCheck CheckShippedLevels(const std::string& contentDir);

/// Loads `contentDir` and checks the given level templates (paths under it).
LevelCheck CheckLevels(const std::string& contentDir, const std::vector<std::string>& levels);

/// The same checks of one level template of content already loaded (a hot reload's): its
/// problems. A scene without a following main camera skips the victory view here.
std::vector<std::string> CheckLevel(const GameContent& content, const Template& level,
                                    const std::string& path);

}  // namespace cs::app
