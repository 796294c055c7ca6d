/*
 * Works out afresh each frame whether the current level is waiting to start, and shows or hides
 * two objects to match. Only tipPending_ carries over between frames: waiting sets it, and a held
 * touch or the end of play clears it.
 */
#include "game/ui/start_cue.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_controller.h"

namespace curveshot {
namespace {

void SetShown(const cs::Ref<cs::SceneObject>& object, bool shown) {
  if (cs::SceneObject* o = object.get(); o && o->activeSelf() != shown) o->SetActive(shown);
}

}  // namespace

void StartCue::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "m_WaitingCue", m_WaitingCue);
  cs::Field(v, "m_AimTip", m_AimTip);
}

void StartCue::DescribeState(cs::FieldVisitor& v) {
  cs::Field(v, "waiting", waiting_);
  cs::Field(v, "tipPending", tipPending_);
}

void StartCue::OnLateUpdate() {
  const GameManager* manager = GameManager::Instance();
  const LevelController* level = manager ? manager->CurrentLevel() : nullptr;
  const bool playing = level && level->GetEStatusLevel() == EStatusLevel::DOING;
  // The playing test comes first, so level is never null when IsStart is called.
  waiting_ = playing && !level->IsStart();
  // Every level that waited gets its tip once it starts; the first hold dismisses it.
  if (waiting_) tipPending_ = true;
  // A touch held during the wait doesn't use up the tip, as clearing needs waiting_ to be false.
  if (!waiting_ && (!playing || world().input().held())) tipPending_ = false;
  SetShown(m_WaitingCue, waiting_);
  SetShown(m_AimTip, !waiting_ && tipPending_);
}

}  // namespace curveshot
