#pragma once
// LevelMusic: names the background-music loop of a level's theme. It sits on the level
// template's root; when the level first runs (the game manager created it, or a replay copied
// the spare) it hands its clip to SoundManager as `BG` and calls PlayBG. The spare copy, which
// never runs, plays nothing.

#include "engine/core/component.h"

namespace curveshot {

class LevelMusic : public cs::Component {
 public:
  CS_COMPONENT(LevelMusic)

  /// The theme's loop under content/sounds ("music/harbour"); "" = the level has no music.
  cs::Asset<cs::AssetKind::kSound> clip;

  void DescribeFields(cs::FieldVisitor& v) override;

 protected:
  void OnFirstFrame() override;
};

}  // namespace curveshot
