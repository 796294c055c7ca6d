#pragma once
// LevelAtmosphere: the sky, fog and light of a level's theme. It sits on the level template's
// root beside LevelMusic; when the level first runs (the game manager created it, or a replay
// copied the spare) it sets the main camera's clear colour and DistanceFog and the sun's
// ambient (and, when asked, its colour and intensity). The spare copy, which never runs,
// changes nothing; a level without the component keeps the look the previous one left.
//
// - Appearance only: the simulation, its timings and the trace are the same with or without it.
// - The camera's DistanceFog is added the first time a level asks for fog and then kept; a
//   level with `fogEnd` 0 switches it off.
// - Missing camera or light: that part is skipped, the rest still applies.

#include "engine/core/component.h"

namespace curveshot {

class LevelAtmosphere : public cs::Component {
 public:
  CS_COMPONENT(LevelAtmosphere)

  /// The camera's clear colour: what shows behind the scenery.
  cs::Color skyColor{0.56f, 0.76f, 0.96f, 1};
  /// The haze far scenery fades into; keep it near `skyColor` so the horizon melts away.
  cs::Color fogColor{0.56f, 0.76f, 0.96f, 1};
  /// [Units: m] from the camera; keep it beyond a stage's far edge (~25 m) so that the enemies
  /// of the stage in play stay clear. [Limit: >= 0]
  float fogStart = 30;
  /// [Units: m] full fog from here on; 0 = the level has no fog. [Limit: 0 or > fogStart]
  float fogEnd = 110;
  /// The sun's ambient term, the colour of every surface's shaded side.
  cs::Color ambientColor{0.45f, 0.5f, 0.62f, 1};
  /// The sun's colour; alpha 0 (the default) keeps the scene's.
  cs::Color sunColor{1, 1, 1, 0};
  /// The sun's intensity; 0 (the default) keeps the scene's. [Limit: >= 0]
  float sunIntensity = 0;

  void DescribeFields(cs::FieldVisitor& v) override;

  /// Applies the look to the world's main camera and sun now (OnFirstFrame calls it).
  void Apply();

 protected:
  void OnFirstFrame() override;
};

}  // namespace curveshot
