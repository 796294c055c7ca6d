// validate_levels [--views] [CONTENT_DIR]: checks every level of the game's list for authoring
// mistakes the game does not catch itself and for victory views that spoil the win screen.
// Prints one line per problem, then a count; exit 0 when there is none. With --views it first
// prints where each level's win leaves the player and the camera, and how the player sits in the
// 9:16 frame, for placing victory points.

#include <cstdio>
#include <cstring>
#include <string>

#include "app/game_session.h"
#include "app/level_check.h"

namespace {

void PrintView(const std::string& level, const std::optional<cs::app::VictoryView>& view) {
  if (!view) {
    std::printf("%s: no victory view\n", level.c_str());
    return;
  }
  std::printf(
      "%s: player (%.2f, %.2f, %.2f), camera (%.2f, %.2f, %.2f); head top %.0f%%, feet %.0f%% "
      "from the top, %.0f%% of the height\n",
      level.c_str(), view->player.x, view->player.y, view->player.z, view->camera.x, view->camera.y,
      view->camera.z, view->headTopY * 100, view->feetY * 100,
      (view->feetY - view->headTopY) * 100);
}

}  // namespace

int main(int argc, char** argv) {
  bool views = false;
  std::string dir = cs::app::DefaultContentDir();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--views") == 0)
      views = true;
    else
      dir = argv[i];
  }
  const cs::app::LevelCheck check = cs::app::CheckShippedLevels(dir);
  if (views)
    for (size_t i = 0; i < check.levels.size(); ++i)
      PrintView(check.levels[i], check.victoryViews[i]);
  for (const std::string& p : check.problems)
    std::printf("%s\n", p.c_str());
  std::printf("%zu levels checked, %zu problems\n", check.levels.size(), check.problems.size());
  return check.problems.empty() ? 0 : 1;
}
