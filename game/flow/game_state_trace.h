#pragma once
// The game's line of the trace: what a test or a replay needs to follow a level from outside.

namespace cs {
class StateFields;
}

namespace curveshot {

class GameManager;

/// levelIndex, status, currentBlock, countEnemyDie, totalEnemy, currentShoot, limitShoot, hud,
/// timeScale, winShown, loseShown.
void PublishGameState(const GameManager& manager, cs::StateFields& fields);

}  // namespace curveshot
