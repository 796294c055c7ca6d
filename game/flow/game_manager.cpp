/*
 * Owns the run through the levels: which one is current, its live object and an inactive spare
 * copy. OnCreated picks the saved index and OnFirstFrame loads that level. Going on builds the
 * next level from its template and renews the spare; a replay copies the spare instead. Both swaps
 * are handed to the fader when there is one, then reset the HUD and schedule the uncovering.
 * Progress is written on pause and on quit.
 */
#include "game/flow/game_manager.h"

#include "engine/content/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/platform/haptics.h"
#include "engine/store/key_value_store.h"
#include "engine/store/store_system.h"
#include "engine/tween/tween_system.h"
#include "game/flow/game_state_trace.h"
#include "game/flow/level_controller.h"
#include "game/fx/sound_manager.h"
#include "game/services/saved_keys.h"
#include "game/shooting/camera_controller.h"
#include "game/ui/bullet_limit_controller.h"
#include "game/ui/fader_controller.h"
#include "game/ui/process_bar_controller.h"
#include "game/ui/ui_gameplay_controller.h"
#include "game/ui/ui_manager.h"

namespace curveshot {
namespace {

using saved_keys::kCurrentIndexLevel;
// The uncovering waits this long after the swap, in real time, so slow motion cannot stretch it.
constexpr float kUncoverDelay = 0.5f;

// Taken by the first manager created while it is empty; a later one leaves it alone.
cs::Ref<GameManager> gInstance;

}  // namespace

GameManager* GameManager::Instance() {
  return gInstance.get();
}

void GameManager::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "m_CurrentIndexLevel", m_CurrentIndexLevel);
  Field(v, "m_Levels", m_Levels);
}

void GameManager::OnCreated() {
  if (!gInstance) {
    gInstance = this;
    cs::Ref<GameManager> self(this);
    // The publisher belongs to the world, so it holds a Ref and publishes nothing once the manager
    // is gone.
    world().statePublisher = [self](cs::StateFields& fields) {
      if (const GameManager* manager = self.get()) PublishGameState(*manager, fields);
    };
  }
  world().input().SetMultiTouchEnabled(false);
  int64_t saved = 0;
  if (cs::KeyValueStore* store = cs::StoreSystem::Of(world())) saved = store->GetInt(kCurrentIndexLevel, 0);
  // A list made shorter since the index was saved: start over, as after the last level.
  if (saved < 0 || saved >= static_cast<int64_t>(m_Levels.size())) saved = 0;
  m_CurrentIndexLevel = static_cast<int32_t>(saved);
}

// Only sets the index. Call it after OnCreated, which overwrites the index, and before
// OnFirstFrame, which loads it. A refused index changes nothing.
bool GameManager::OverrideStartLevel(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(m_Levels.size())) return false;
  m_CurrentIndexLevel = index;
  return true;
}

void GameManager::OnFirstFrame() {
  LoadLevelIndex(m_CurrentIndexLevel);
  if (UIGameplayController* hud = UIManager::Gameplay()) {
    if (ProcessBarController* bar = hud->ProcessBar()) bar->UpdateValue(0);
    hud->Show(EUIGameplayType::MAIN_MENU);
  }
}

void GameManager::LoadLevelIndex(int32_t indexLevel) {
  // Destroyed at once, so the old level is gone before the new one is created.
  if (LevelController* current = m_CurrentLevel.get()) world().DestroyNow(&current->object());
  CreateCurrentFromTemplate(indexLevel);
  MakeSpare();
}

void GameManager::CreateCurrentFromTemplate(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(m_Levels.size())) index = 0;
  m_CurrentIndexLevel = index;
  // Reset first, so that a missing template leaves no current level rather than a stale one.
  m_CurrentLevel.Reset();
  if (m_Levels.empty() || !m_Levels[index].resolved) {
    cs::log::Error("GameManager: level {} has no template; check m_Levels of {}", index,
                   object().Path());
    return;
  }
  cs::SceneObject* level = cs::Instantiate(world(), *m_Levels[index].resolved, &object());
  m_CurrentLevel = level->GetComponent<LevelController>();
  if (!m_CurrentLevel)
    cs::log::Error("GameManager: {} has no LevelController at its root", m_Levels[index].path);
}

// The spare is a copy of the live level made before its first frame, so it keeps the state of a
// level right after creation; replays copy it, and it never starts itself.
void GameManager::MakeSpare() {
  // The old spare belongs to the level before; kept, it would make a replay start the wrong level.
  if (LevelController* old = m_OldLevel.get()) world().DestroyNow(&old->object());
  m_OldLevel.Reset();
  LevelController* current = m_CurrentLevel.get();
  if (!current) return;
  cs::SceneObject* spare = cs::Instantiate(world(), current->object(), &object());
  spare->SetActive(true);
  spare->SetActive(false);
  m_OldLevel = spare->GetComponent<LevelController>();
}

// Moves on by one level, back to the first after the last: with 3 levels, index 2 gives 3, which
// becomes 0. MakeSpare runs in the same call as the creation, so the new level has not had its
// first frame when it is copied.
void GameManager::LoadNextLevelIndex() {
  UIGameplayController* hud = UIManager::Gameplay();
  FaderController* fader = hud ? hud->Fader() : nullptr;
  auto swap = [this] {
    if (CameraController* camera = CameraController::OfMainCamera(world())) camera->SetDefault();
    if (LevelController* current = m_CurrentLevel.get()) world().DestroyNow(&current->object());
    int32_t next = m_CurrentIndexLevel + 1;
    if (next >= static_cast<int32_t>(m_Levels.size())) next = 0;
    CreateCurrentFromTemplate(next);
    AfterLevelChange();
    MakeSpare();
    UncoverAfterChange();
  };
  // Without a fader the swap happens at once, uncovered.
  if (!fader) return swap();
  fader->Show();
  fader->FadeHide(swap);
}

// Restarts the current level from the spare. The index does not change and the spare is only
// copied, so it serves any number of replays.
void GameManager::LoadReplayLevel() {
  UIGameplayController* hud = UIManager::Gameplay();
  FaderController* fader = hud ? hud->Fader() : nullptr;
  auto swap = [this] {
    // Destroy waits for the end of the frame, so the old level still exists while the copy is
    // made. The Reset below drops it now, and m_CurrentLevel stays empty if there is no spare.
    if (LevelController* current = m_CurrentLevel.get()) world().Destroy(&current->object());
    m_CurrentLevel.Reset();
    if (LevelController* spare = m_OldLevel.get()) {
      cs::SceneObject* copy = cs::Instantiate(world(), spare->object(), &object());
      m_CurrentLevel = copy->GetComponent<LevelController>();
      // The spare is inactive, so its copy has to be switched on to play.
      copy->SetActive(true);
    }
    AfterLevelChange();
    UncoverAfterChange();
  };
  if (!fader) return swap();
  fader->Show();
  fader->FadeHide(swap);
}

// Clears what the HUD still shows of the level before; each part may be absent.
void GameManager::AfterLevelChange() {
  UIGameplayController* hud = UIManager::Gameplay();
  if (!hud) return;
  if (BulletLimitController* limit = hud->BulletLimit()) limit->Clear();
  if (TextTutorialController* tutorial = hud->TextTutorial()) tutorial->Show();
  if (ProcessBarController* bar = hud->ProcessBar()) bar->UpdateValue(0);
}

void GameManager::UncoverAfterChange() {
  UIGameplayController* hud = UIManager::Gameplay();
  FaderController* fader = hud ? hud->Fader() : nullptr;
  if (!fader) return;
  cs::Ref<FaderController> faderRef(fader);
  Tweens(world())
      .DelayedCall(kUncoverDelay,
                   [faderRef] {
                     // The fader is looked up again at each step, as it may be destroyed during
                     // the delay or the fade. Hide comes last, from the callback given to
                     // FadeShow.
                     if (FaderController* f = faderRef.get())
                       f->FadeShow([faderRef] {
                         if (FaderController* f2 = faderRef.get()) f2->Hide();
                       });
                   })
      .SetIgnoreTimeScale()
      .SetTarget(*this);
}

// False before the level starts, once it is won or lost, and when there is no level.
bool GameManager::LevelInPlay() const {
  const LevelController* level = CurrentLevel();
  return level && level->IsStart() && level->GetEStatusLevel() == EStatusLevel::DOING;
}

void GameManager::SaveProgress() {
  cs::KeyValueStore* store = cs::StoreSystem::Of(world());
  if (!store) return;
  const cs::Haptics* haptics = cs::Haptics::Of(world());
  std::string failed;  // keys whose write failed; the store has logged each one's reason
  // A failed write does not stop the others: each key is tried, and the failed ones are joined
  // with commas for the message.
  const auto save = [&](std::string_view key, int64_t value) {
    if (store->SetInt(key, value)) return;
    if (!failed.empty()) failed += ", ";
    failed += key;
  };
  save(saved_keys::kHaptic, haptics && haptics->enabled() ? 1 : 0);
  save(saved_keys::kSound, SoundManager::AllowSound ? 1 : 0);
  save(kCurrentIndexLevel, m_CurrentIndexLevel);
  // Tested first, because writes to a store in memory can succeed and still be lost at quit.
  if (!store->persistent()) {
    cs::log::Error(
        "Progress not saved: the store runs in memory, so level index {} lasts only "
        "until quit",
        m_CurrentIndexLevel);
  } else if (!failed.empty()) {
    cs::log::Error(
        "Progress not saved: writing {} failed; the next start resumes from the last "
        "progress saved",
        failed);
  } else {
    cs::log::Info("Progress saved at level index {}", m_CurrentIndexLevel);
  }
}

void GameManager::OnDestroyed() {
  // Another manager must not remove the publisher that the instance set.
  if (gInstance.get() == this) world().statePublisher = nullptr;
}

void GameManager::OnApplicationQuit() {
  SaveProgress();
}

void GameManager::OnApplicationPause(bool paused) {
  // A mobile system may end a paused app without a quit call, so this can be the last chance to
  // save.
  if (paused) SaveProgress();
}

}  // namespace curveshot
