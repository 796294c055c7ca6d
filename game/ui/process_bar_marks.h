#pragma once
// ProcessBarMarks: what the progress bar shows besides its fill: the next level's number at its
// right end (the bar's own label keeps the current one at its left end) and a step mark where
// each stage's enemies end, so the player sees how far the current stage reaches.
//
// - The fill is kills / all enemies of the level, so the mark after stage i sits at the sum of
//   the enemies of stages 0..i over that total; no mark at either end, one per position.
// - Marks are copies of `imgStepDemo`, made under its parent (the bar's track) and anchored at
//   their fraction of it, full height; copies are kept and reused from level to level, so
//   after the first levels a level change creates nothing.
// - Refreshed when the bar is shown and whenever the live level or its index has changed since
//   the last look (the level exchange behind the fader, a retry's fresh copy), before any kill
//   of that level: the stages' live counts are then their full counts.

#include <vector>

#include "engine/core/component.h"

namespace cs {
class Text;
class UiImage;
}  // namespace cs

namespace curveshot {

class LevelController;

class ProcessBarMarks final : public cs::Component {
 public:
  CS_COMPONENT(ProcessBarMarks)

  cs::Ref<cs::Text> uGUI_NextLevel;  ///< shows the next level's number
  cs::Ref<cs::UiImage> imgStepDemo;  ///< the template of a step mark (kept inactive)

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  /// Where the marks of the latest refresh sit, as fractions of the bar.
  const std::vector<float>& StepFractions() const { return steps_; }
  /// Looks at the live level again, even if it has not changed.
  void Refresh();

 protected:
  void OnEnabled() override;
  void OnLateUpdate() override;

 private:
  void RefreshIfChanged();
  void PlaceMarks();

  cs::Ref<LevelController> levelSeen_;
  int32_t indexSeen_ = -1;
  std::vector<float> steps_;
  std::vector<cs::Ref<cs::UiImage>> marks_;  // copies of the demo, reused
};

}  // namespace curveshot
