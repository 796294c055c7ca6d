#pragma once
// GameManager: the game's entry. Owns the ordered list of level templates, creates the level on
// screen with a deactivated spare copy for replays, moves on or replays behind a fade, and
// remembers how far the player got.
//
// - Creation: the first manager created becomes Instance(); multi-touch goes off; the saved
//   "currentIndexLevel" is read (an index outside m_Levels reads as 0).
// - First frame: LoadLevelIndex(saved index), progress bar 0, HUD in MAIN_MENU.
// - Quit and going to the background both write "haptic", "sound", "currentIndexLevel", in
//   that order: a phone may kill a backgrounded game without another line of it running.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "game/flow/level_controller.h"

namespace curveshot {

class GameManager : public cs::Component {
 public:
  CS_COMPONENT(GameManager)

  /// The registered manager, or nullptr (none created yet, or it was destroyed).
  static GameManager* Instance();

  int32_t m_CurrentIndexLevel = 0;          ///< index of the level on screen; replaced on creation
  std::vector<cs::TemplateRef> m_Levels;    ///< level templates in play order
  cs::Ref<LevelController> m_CurrentLevel;  ///< the live level (a child of this object)
  cs::Ref<LevelController> m_OldLevel;      ///< the spare: inactive copy made at level creation

  void DescribeFields(cs::FieldVisitor& v) override;

  int32_t CurrentIndexLevel() const { return m_CurrentIndexLevel; }
  LevelController* CurrentLevel() const { return m_CurrentLevel.get(); }
  void SetCurrentLevel(LevelController* level) { m_CurrentLevel = level; }

  /// Replaces the live level (destroyed at once) with a copy of template `indexLevel`, and
  /// makes its spare. An index outside m_Levels is treated as 0.
  void LoadLevelIndex(int32_t indexLevel);
  /// Behind the fader: the next template (after the last, the first).
  void LoadNextLevelIndex();
  /// Behind the fader: a fresh copy of the spare.
  void LoadReplayLevel();

  /// Starts at `index` instead of the saved index (the program's --level). Call after the
  /// scene was loaded and before its first frame. False when `index` names no template.
  bool OverrideStartLevel(int32_t index);

  /// Writes "haptic", "sound" and "currentIndexLevel", in that order.
  void SaveProgress();

  /// The player is playing a level: it has started (the first release) and is neither won nor
  /// lost. False on the main menu, on the result screens and behind the fade between levels.
  bool LevelInPlay() const;

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;
  void OnApplicationQuit() override;
  void OnApplicationPause(bool paused) override;

 private:
  void CreateCurrentFromTemplate(int32_t index);
  void MakeSpare();
  void AfterLevelChange();
  void UncoverAfterChange();
};

}  // namespace curveshot
