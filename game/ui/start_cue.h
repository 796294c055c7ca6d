#pragma once
// StartCue: tells the player what the next touch does around a level's start. A level waits
// for a tap before anything moves (at the first start and again after every NEXT and RETRY), and
// a player who holds to aim at that moment gets nothing; the cue makes the wait plain.
//
// - `m_WaitingCue` (the "GET READY!" banner) is shown while the live level waits for its start
//   tap: it exists, has not started and is still being played. It shows as soon as a new level
//   is created, under the fader, and goes in the frame of the tap that starts it.
// - `m_AimTip` ("HOLD TO AIM · RELEASE TO THROW") is shown from that tap until the player first
//   holds a touch in the level, or until the level is won or lost.
// - Appearance only: it reads the level and the touch and never changes either. It looks after
//   the updates of its frame (the start tap is taken in an update), so a cue never lingers a
//   frame into play.

#include "engine/core/component.h"

namespace cs {
class SceneObject;
}

namespace curveshot {

class StartCue final : public cs::Component {
 public:
  CS_COMPONENT(StartCue)

  cs::Ref<cs::SceneObject> m_WaitingCue;  ///< shown while the level waits for its start tap
  cs::Ref<cs::SceneObject> m_AimTip;      ///< shown from the start tap until the first hold

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  /// True while the live level waits for its start tap (what the waiting cue shows).
  bool Waiting() const { return waiting_; }

 protected:
  void OnLateUpdate() override;

 private:
  bool waiting_ = false;
  bool tipPending_ = false;  ///< the level waited; its aim tip has not been dismissed yet
};

}  // namespace curveshot
