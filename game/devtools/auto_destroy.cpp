#include "game/devtools/auto_destroy.h"

#include "engine/core/scene_object.h"
#include "engine/tween/tween_system.h"

namespace curveshot {

void AutoDestroy::DestroyAffter(float seconds) {
  // A delayed call rather than an update hook: it runs on game time whether or not the object is
  // active, and it dies silently with this component if the object goes some other way first.
  cs::Tweens(world())
      .DelayedCall(seconds,
                   [this] {
                     // Deferred to the end of the frame, like every other destroy of play.
                     world().Destroy(&object());
                   })
      .SetTarget(*this);
}

}  // namespace curveshot
