#pragma once
// ScreenFeedback: a short shake of the view and a white flash over the scene, for impacts.
//
// - Drawing only: the renderer adds the shake to the view-projection matrix it draws with and
//   lays the flash over the 3D scene (under the screen-space UI). The camera's Transform is
//   never touched and culling uses the camera's own view, so nothing the simulation can see
//   (transforms, visibility, the trace, a dump) depends on it. A run without a renderer
//   (headless) has no feedback at all.
// - Time: Advance() with real (unscaled) seconds, so a slow-motion death still shakes for its
//   authored length. The renderer advances it once per drawn frame.
// - One shake and one flash at a time: a new one replaces the running one when it is at least
//   as strong as what is left of it, so a blast that kills five enemies shakes like one blast.
// - Deterministic: the shake's wobble comes from a generator of its own (never the world's
//   random source), seeded with a constant, so the same impacts give the same pictures.
// - Disabled (the player's "reduced motion" setting): everything running stops at once and new
//   impacts are ignored.
// - No allocation.

#include <glm/glm.hpp>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace cs {

class World;

class ScreenFeedback {
 public:
  /// Shake amplitudes are in pixels of a screen this tall; the renderer scales them to the
  /// framebuffer, so a shake looks the same on every screen size.
  static constexpr float kReferenceHeight = 1920;
  /// [Units: deg per reference px] how much the view rolls with the shake's amplitude.
  static constexpr float kRollPerPixel = 0.025f;

  /// The renderer's feedback, or nullptr when the world has no renderer (headless).
  static ScreenFeedback* Of(const World& world);

  /// `amplitude` [Units: reference px, Limit: >= 0] at the start, easing out to 0 over
  /// `duration` [Units: s, Limit: > 0]. Non-positive or non-finite values are ignored.
  void AddShake(float amplitude, float duration);
  /// A full-screen additive white of `alpha` [Limit: 0..1] easing out over `duration` [s].
  void AddFlash(float alpha, float duration);
  /// Moves time on by `seconds` of real time.
  void Advance(float seconds);
  /// Off: what runs stops now and later impacts are ignored. [Default: on]
  void SetEnabled(bool enabled);
  bool enabled() const { return enabled_; }

  /// [Units: reference px] how far the shake may push the view now; the wobble stays within it.
  float shakeStrength() const { return shake_.Now(); }
  /// [Units: reference px, y down] where the view is pushed now.
  Vec2 shakeOffset() const;
  /// [Units: deg] how far the view is rolled now.
  float shakeRoll() const;
  /// [Limit: 0..1] the flash's alpha now.
  float flashAlpha() const;
  /// A shake or a flash is running.
  bool active() const { return shake_.Running() || flash_.Running(); }

  /// The shake as a clip-space matrix for a framebuffer of `size` px, to put in front of the
  /// view-projection matrix (identity when nothing shakes).
  Mat4 ViewKick(glm::ivec2 size) const;

 private:
  struct Pulse {
    float strength = 0;  // at the start
    float duration = 0;  // [s]
    float age = 0;       // [s]
    bool Running() const { return age < duration; }
    // Eases out: quick at first, gentle at the end.
    float Now() const;
    void Start(float s, float d);
  };

  float Wobble(int axis) const;

  Pulse shake_, flash_;
  Random random_{0x5eed'f00dULL};
  float phase_[3] = {0, 0, 0};  // of the running shake's wobble, per axis (x, y, roll)
  float clock_ = 0;             // [s] real time since the running shake began
  bool enabled_ = true;
};

}  // namespace cs
