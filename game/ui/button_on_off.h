#pragma once
// ButtonOnOff: the look of an on/off button (sound, vibration). UpdateStage swaps the image's
// sprite to sprOn or sprOff and resizes the image to that sprite's native size.
//
// - A state whose sprite is "" keeps the image's size (plain colour has no native size); the
//   colours and the state label below give such buttons their look instead.
// - colorOn/colorOff default to white, so a sprite-based button is not tinted.
// - txtState, when set, shows textOn or textOff.

#include <string>

#include "engine/core/component.h"

namespace cs {
class Text;
class UiImage;
}  // namespace cs

namespace curveshot {

class ButtonOnOff : public cs::Component {
 public:
  CS_COMPONENT(ButtonOnOff)

  cs::Ref<cs::UiImage> imgMain;              ///< the image that shows the state
  cs::Asset<cs::AssetKind::kSprite> sprOn;   ///< sprite while on ("" = plain colour)
  cs::Asset<cs::AssetKind::kSprite> sprOff;  ///< sprite while off ("" = plain colour)
  cs::Color colorOn{1, 1, 1, 1};             ///< imgMain's colour while on [Default: white]
  cs::Color colorOff{1, 1, 1, 1};            ///< imgMain's colour while off [Default: white]
  cs::Ref<cs::Text> txtState;                ///< optional label of the state
  std::string textOn = "ON";
  std::string textOff = "OFF";

  void DescribeFields(cs::FieldVisitor& v) override;

  /// Shows the on look when `value` is true, the off look otherwise.
  void UpdateStage(bool value);
};

}  // namespace curveshot
