#pragma once
// Rendering quality: named tiers of what the renderer may spend on a frame, the rule that sizes
// the shadow map from the drawable, and the rule that steps down a tier when frames run long.
//
// - A tier changes only how a frame is drawn (the shadow map's resolution, fit and filter, the
//   scene's resolution), never what the game simulates: a run replays the same at every tier.
// - The tiers, best first: "High", "Medium", "Low" (which also draws the scene at half the
//   screen's resolution: on a software renderer most of a frame is shading its pixels).
//   "Fixed2048" draws like the renderer did before the map followed the screen (a 2048 map
//   around the whole view to the shadow distance, 3x3 filter, at any size); it is only ever
//   chosen by hand, to measure against.
// - QualitySettings holds the process's current tier (main thread only): the program sets it,
//   the renderer draws with it, the diagnostics show its name.
// - QualityGovernor is the automatic choice: fed each frame's measured time, it steps one tier
//   down when the median of a full window of frames is over the budget, then measures a fresh
//   window at the new tier. It never steps back up: the dearer tier was measured too slow, and
//   retrying it would make the picture flicker between two tiers. It reads no clock itself.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace cs {

struct QualityTier {
  std::string_view name;
  /// Shadow texels per drawable pixel along the drawable's longer side.
  float shadowScale = 1;
  /// [Units: texels] the shadow map's side stays within these.
  int shadowMinSize = 512;
  int shadowMaxSize = 2048;
  /// Samples per shadow lookup: 9 (a 3x3 percentage-closer filter) or 1 (the hardware's own
  /// 2x2 comparison filter alone).
  int shadowTaps = 9;
  /// The 3D scene is drawn at this fraction of the drawable's size and scaled up to it; the UI
  /// is always drawn at full size. 1: drawn straight into the drawable.
  float sceneScale = 1;
  /// The shadow map covers the view between the heights of what is drawn in it; false: a
  /// square around the whole of the view up to the shadow distance.
  bool shadowFitToHeights = true;
};

/// [Units: px] the size the scene is drawn at for a drawable of `drawable` pixels: scaled by
/// the tier, rounded, at least one pixel each way.
glm::ivec2 SceneSize(glm::ivec2 drawable, const QualityTier& tier);

/// [Units: texels] side of the square shadow map for a drawable of `drawable` pixels: about one
/// texel per pixel along the longer side (the fitted map spans the visible floor's length),
/// times the tier's scale, rounded to the nearest power of two and kept within the tier's
/// limits. A drawable with no pixels gets the tier's smallest map.
int ShadowMapSize(glm::ivec2 drawable, const QualityTier& tier);

class QualitySettings {
 public:
  /// The automatic tiers, best first.
  static std::span<const QualityTier> Tiers();
  /// A tier by its exact name (the automatic ones and "Fixed2048"); null when there is none.
  static const QualityTier* Find(std::string_view name);
  /// Every name Find knows, comma-separated, for help and error messages.
  static std::string_view Names();

  /// The tier frames are drawn at. [Default: the first of Tiers()]
  static const QualityTier& Current() { return *current_; }
  static void SetCurrent(const QualityTier& tier) { current_ = &tier; }
  /// The current tier's name.
  static std::string_view CurrentName() { return current_->name; }

 private:
  static const QualityTier* current_;
};

class QualityGovernor {
 public:
  struct Rule {
    /// [Units: ms] a frame's time a steady game keeps under: a 60 Hz frame with a little slack.
    float budgetMilliseconds = 20;
    /// Frames in the window whose median is compared with the budget. Odd, so the median is
    /// one measured frame; long enough that a hitch (a level load, a shader first used) is
    /// outvoted.
    int window = 31;
  };

  /// Starts at `Tiers()[start]` (clamped to the tiers there are).
  explicit QualityGovernor(Rule rule, size_t start = 0);
  QualityGovernor() : QualityGovernor(Rule{}) {}

  /// One frame's measured time. True when it moved the choice to a cheaper tier.
  bool AddFrame(float milliseconds);

  size_t tierIndex() const { return tier_; }
  const QualityTier& tier() const { return QualitySettings::Tiers()[tier_]; }

 private:
  Rule rule_;
  size_t tier_ = 0;
  std::vector<float> window_;  // ring of the latest frame times
  std::vector<float> sorted_;  // scratch for the median, sized once
  size_t next_ = 0;
  size_t filled_ = 0;
};

}  // namespace cs
