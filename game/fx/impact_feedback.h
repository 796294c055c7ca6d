#pragma once
// ImpactFeedback: the short view shake and white flash that make a kill, a drum blast and the
// boss's death land, and the player's "reduced motion" setting that turns them off.
//
// - Appearance only: it hands each impact to the renderer's ScreenFeedback, which moves what is
//   drawn and nothing else. Headless there is no renderer and nothing happens; either way the
//   simulation, its trace and a dump of it are the same.
// - Hooks: the enemy's death (a boss's is stronger) and the drum's explosion call Play(). An
//   impact weaker than what is left of the running one does not interrupt it, so a blast that
//   kills three enemies shakes like one blast.
// - Tuning per impact, authored as (shake [reference px], shake [s], flash alpha, flash [s]):
//   a kill small and short, a blast medium, the boss's death strongest.
// - Reduced motion: saved under "reducedMotion" (1 on, 0 off, missing = off), read on creation
//   and changed by the settings panel's switch (ReducedMotionSwitch). On: no shake, no flash.
//   The setting is presentation, not play: it is left out of the described state, so that a
//   dump of a run is the same whatever the player chose.
// - The first one created is Instance() (replaced only once it is destroyed).

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/field.h"
#include "engine/core/math.h"

namespace cs {
class ScreenFeedback;
class World;
}  // namespace cs

namespace curveshot {

/// What hit hard enough to be felt.
enum class EImpact : int32_t { KILL = 0, BLAST = 1, BOSS_DIE = 2 };

/// The saved "reduced motion" setting of `world`'s store (false without a store or a value).
bool LoadReducedMotion(cs::World& world);
/// Saves it at once (one committed write).
void SaveReducedMotion(cs::World& world, bool on);

class ImpactFeedback final : public cs::Component {
 public:
  CS_COMPONENT(ImpactFeedback)

  static ImpactFeedback* Instance();
  /// Plays `impact` through Instance(); nothing when there is none.
  static void Play(EImpact impact);

  // Authored: (shake amplitude [reference px], shake [s], flash alpha 0..1, flash [s]).
  cs::Vec4 v4_Kill{10, 0.1f, 0.08f, 0.08f};
  cs::Vec4 v4_Blast{26, 0.25f, 0.3f, 0.18f};
  cs::Vec4 v4_BossDie{44, 0.45f, 0.45f, 0.3f};

  void DescribeFields(cs::FieldVisitor& v) override;

  /// Sends `impact` to the screen feedback, unless reduced motion is on.
  void Show(EImpact impact);
  bool IsReducedMotion() const { return reducedMotion_; }
  /// Takes effect at once: on stops a running shake and flash. Does not save (see the switch).
  void SetReducedMotion(bool on);

  /// Feeds another facility than the renderer's (tests, tools); nullptr: the renderer's again.
  void UseFeedback(cs::ScreenFeedback* feedback);

 protected:
  void OnCreated() override;

 private:
  cs::ScreenFeedback* Target() const;
  const cs::Vec4& TuningOf(EImpact impact) const;

  cs::ScreenFeedback* override_ = nullptr;
  bool reducedMotion_ = false;
};

}  // namespace curveshot
