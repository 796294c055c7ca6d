#pragma once
// Checks a level template for the authoring mistakes the game itself does not catch: a stage
// that can never be cleared, an aim that cannot be fitted, an ordinary enemy that would fail the
// level on the last allowed shot. Run by the level tests over every shipped level and by
// tools/validate_levels.

#include <string>
#include <vector>

namespace cs {
class SceneObject;
}

namespace curveshot {

/// One problem per line, each starting with `file` and the object's path:
/// "levels/level_03.json: Level 3/Blocks/Stage 1/Enemies/Grunt: an ordinary enemy must have hP 0
/// (it has 1): killing it with the last allowed shot would fail the level". Empty: the level is
/// fine.
std::vector<std::string> ValidateLevel(const cs::SceneObject& levelRoot, const std::string& file);

}  // namespace curveshot
