/*
 * Starts the social back end on the component's first frame, if the world has one.
 */
#include "game/services/palvane_manager.h"

#include "engine/core/world.h"
#include "engine/platform/social_system.h"

namespace curveshot {

void PalvaneManager::OnFirstFrame() {
  if (cs::SocialSystem* social = cs::SocialSystem::Of(world())) social->backend().Initialize();
}

}  // namespace curveshot
