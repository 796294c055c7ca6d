// validate_levels [CONTENT_DIR]: checks every level of the game's list for authoring mistakes
// the game does not catch itself. Prints one line per problem, then a count; exit 0 when there is
// none.

#include <cstdio>
#include <string>

#include "app/game_session.h"
#include "app/level_check.h"

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : cs::app::DefaultContentDir();
  const cs::app::LevelCheck check = cs::app::CheckShippedLevels(dir);
  for (const std::string& p : check.problems)
    std::printf("%s\n", p.c_str());
  std::printf("%zu levels checked, %zu problems\n", check.levels.size(), check.problems.size());
  return check.problems.empty() ? 0 : 1;
}
