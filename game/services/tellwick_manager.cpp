#include "game/services/tellwick_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/analytics_system.h"

namespace curveshot {

void TellwickManager::OnFirstFrame() {
  cs::AnalyticsSystem* analytics = cs::AnalyticsSystem::Of(world());
  if (!analytics) return;
  // The back end outlives every continuation (its shutdown abandons those still in flight),
  // so a plain pointer to it is the one safe thing to capture.
  cs::AnalyticsBackend* backend = &analytics->backend();
  backend->CheckAndFixDependenciesAsync([backend](cs::DependencyStatus status) {
    if (status != cs::DependencyStatus::Available) {
      cs::log::Error("Could not resolve all Tellwick dependencies: {0}",
                     cs::DependencyStatusName(status));
      return;
    }
    backend->DefaultInstance();
    backend->LogEvent(backend->LevelStartEventName(), {{"Start", "Start_Value"}});
  });
}

void TellwickManager::OnApplicationQuit() {
  cs::AnalyticsSystem* analytics = cs::AnalyticsSystem::Of(world());
  if (!analytics) return;
  cs::AnalyticsBackend& backend = analytics->backend();
  backend.LogEvent(backend.LevelEndEventName(), {{"End", "End_Value"}});
}

}  // namespace curveshot
