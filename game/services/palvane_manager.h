#pragma once
// PalvaneManager: initialises the social SDK when the game starts. No fields.
//
// - First frame: the social back end's initialise, with every optional argument left empty
//   (no completion callback, no callback for the SDK's screens covering the game, no stored
//   log-in response). Nothing else of the SDK is used.
// - Without a SocialSystem in the world it does nothing.

#include "engine/core/component.h"

namespace curveshot {

class PalvaneManager : public cs::Component {
 public:
  CS_COMPONENT(PalvaneManager)

 protected:
  void OnFirstFrame() override;
};

}  // namespace curveshot
