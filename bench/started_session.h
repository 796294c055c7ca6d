// Game sessions the game's benchmarks and the reference harness start the same way: on a copy
// of the shipped content with the scenario tests' levels beside it, in folders of this process
// (two benchmark runs side by side must not rebuild each other's).

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/game_session.h"

namespace cs::bench {

/// `levels` empty: the shipped list. The first level is started with a tap and left alone for
/// a moment.
std::unique_ptr<app::GameSession> StartedLevel(std::vector<std::string> levels = {
                                                   "levels_test/quiet.json"});

/// The busy stage: 10 enemies chasing, three discs in flight (each thrown after the last has
/// left the hand) and the aim held.
std::unique_ptr<app::GameSession> StartedBusyStage();

}  // namespace cs::bench
