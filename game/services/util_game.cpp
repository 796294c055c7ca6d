#include "game/services/util_game.h"

#include <span>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace curveshot {
namespace {

std::string_view Draw(std::span<const std::string_view> table, cs::Random& random) {
  return table[static_cast<size_t>(random.Range(0, static_cast<int32_t>(table.size())))];
}

}  // namespace

std::string UtilGame::GenerateName(int32_t len, cs::Random& random) {
  std::string name;
  // The tables hold lower-case ASCII letters only, so no locale is involved.
  for (const char c : Draw(kConsonants, random))
    name += static_cast<char>(c - 'a' + 'A');
  name += Draw(kVowels, random);
  for (int32_t count = 2; count < len; count += 2) {
    name += Draw(kConsonants, random);
    name += Draw(kVowels, random);
  }
  return name;
}

bool UtilGame::CheckTouchUI(cs::World& world) {
  const cs::UiSystem* ui = world.GetSystem<cs::UiSystem>();
  if (!ui) return false;
  const cs::Input& input = world.input();
  // The primary finger that lifted this frame went down first, and it is still one of the
  // frame's touches: a tap on a button must not count as a touch of play. (When another finger
  // took over as primary, position() is that finger's and the test is merely repeated below.)
  if (input.released() && ui->IsScreenPointOverUi(input.position())) return true;
  for (int i = 0; i < input.touchCount(); ++i) {
    // NOTE: the touch's own position, not IsPointerOverUi(id): a finger id of -1 would be
    // read there as the mouse pointer, which is the primary touch and maybe another finger.
    if (ui->IsScreenPointOverUi(input.touch(i).position)) return true;
  }
  return false;
}

}  // namespace curveshot
