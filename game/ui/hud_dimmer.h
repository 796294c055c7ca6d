#pragma once
// HudDimmer: fades the gameplay HUD away while a result screen is up, so the win and lose cards
// stand alone over the scene, and brings it back once the fader covers the screen.
//
// - Only the HUD's CanvasGroup alpha changes: which HUD objects are active stays exactly as the
//   HUD modes leave it (and so does everything the trace reports).
// - Away: as soon as one of `m_Screens` is active in the hierarchy, the alpha falls to 0 over
//   `m_fadeTime` seconds of real time.
// - Back: when no screen is up any more, the HUD waits until the fader is fully opaque (the
//   level is being exchanged behind it) and reappears at once under the cover, so the old
//   level's HUD never flashes between the card and the fade. Without an active fader it fades
//   back in over `m_fadeTime`.

#include <vector>

#include "engine/core/component.h"

namespace cs {
class CanvasGroup;
class SceneObject;
}  // namespace cs

namespace curveshot {

class FaderController;

class HudDimmer final : public cs::Component {
 public:
  CS_COMPONENT(HudDimmer)

  cs::Ref<cs::CanvasGroup> m_Group;                 ///< the HUD's group
  std::vector<cs::Ref<cs::SceneObject>> m_Screens;  ///< the HUD gives way to these
  cs::Ref<FaderController> m_Fader;                 ///< the HUD comes back under its cover
  float m_fadeTime = 0.25f;  ///< [Units: s, real time] [Limit: >= 0] 0 = at once

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  /// True from the moment a screen is up until the HUD may come back.
  bool away() const { return away_; }

 protected:
  void OnLateUpdate() override;

 private:
  bool AnyScreenShown() const;
  bool FaderActive() const;
  bool FaderCovers() const;

  bool away_ = false;
};

}  // namespace curveshot
