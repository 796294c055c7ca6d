#pragma once
// TellwickManager: marks the start and the end of each run of the game in analytics. No fields.
//
// - First frame: asks the analytics back end to check (and fix) its dependencies. When the
//   check reports everything available, the back end's default instance is fetched and its
//   level-start event logged with "Start" = "Start_Value"; otherwise one error line,
//   "Could not resolve all Tellwick dependencies: <status name>", and nothing is sent.
// - Application quit: the level-end event with "End" = "End_Value", whether or not the check
//   succeeded.
// - Without an AnalyticsSystem in the world it does nothing.
// NOTE: the check's continuation may run on the back end's worker thread. It touches only the
// back end and the log — never this component or any scene object, which may be gone by then.

#include "engine/core/component.h"

namespace curveshot {

class TellwickManager : public cs::Component {
 public:
  CS_COMPONENT(TellwickManager)

 protected:
  void OnFirstFrame() override;
  void OnApplicationQuit() override;
};

}  // namespace curveshot
