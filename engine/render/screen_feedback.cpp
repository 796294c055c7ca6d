#include "engine/render/screen_feedback.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"
#include "engine/render/renderer_3d.h"

namespace cs {
namespace {

constexpr float kTwoPi = 6.28318531f;
// Two frequencies that never line up, so the wobble does not read as a regular buzz.
constexpr float kWobbleHz[2] = {17.0f, 29.0f};
constexpr float kWobbleMix[2] = {0.6f, 0.4f};

bool Usable(float strength, float duration) {
  return std::isfinite(strength) && std::isfinite(duration) && strength > 0 && duration > 0;
}

}  // namespace

ScreenFeedback* ScreenFeedback::Of(const World& world) {
  Renderer3D* renderer = world.GetSystem<Renderer3D>();
  return renderer ? &renderer->feedback() : nullptr;
}

float ScreenFeedback::Pulse::Now() const {
  if (!Running()) return 0;
  const float left = 1.0f - age / duration;
  return strength * left * left;
}

void ScreenFeedback::Pulse::Start(float s, float d) {
  strength = s;
  duration = d;
  age = 0;
}

void ScreenFeedback::AddShake(float amplitude, float duration) {
  if (!enabled_ || !Usable(amplitude, duration) || amplitude < shake_.Now()) return;
  shake_.Start(amplitude, duration);
  for (float& p : phase_)
    p = random_.Value() * kTwoPi;
  clock_ = 0;
}

void ScreenFeedback::AddFlash(float alpha, float duration) {
  if (!enabled_ || !Usable(alpha, duration)) return;
  alpha = std::min(alpha, 1.0f);
  if (alpha >= flash_.Now()) flash_.Start(alpha, duration);
}

void ScreenFeedback::Advance(float seconds) {
  if (!(seconds > 0)) return;
  if (shake_.Running()) clock_ += seconds;
  for (Pulse* p : {&shake_, &flash_})
    if (p->Running()) p->age = std::min(p->age + seconds, p->duration);
}

void ScreenFeedback::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (enabled) return;
  shake_ = {};
  flash_ = {};
}

float ScreenFeedback::Wobble(int axis) const {
  float sum = 0;
  for (int k = 0; k < 2; ++k)
    sum += kWobbleMix[k] * std::sin(kTwoPi * kWobbleHz[k] * clock_ + phase_[axis] * (k + 1));
  return sum;
}

Vec2 ScreenFeedback::shakeOffset() const {
  const float a = shake_.Now();
  if (a <= 0) return Vec2(0);
  // Each axis wobbles within ±1; the pair is kept inside the unit circle, so that no diagonal
  // push exceeds the shake's strength.
  Vec2 w(Wobble(0), Wobble(1));
  const float len = glm::length(w);
  if (len > 1) w /= len;
  return w * a;
}

float ScreenFeedback::shakeRoll() const {
  const float a = shake_.Now();
  return a > 0 ? Wobble(2) * a * kRollPerPixel : 0.0f;
}

float ScreenFeedback::flashAlpha() const {
  return flash_.Now();
}

Mat4 ScreenFeedback::ViewKick(glm::ivec2 size) const {
  if (shake_.Now() <= 0 || size.x <= 0 || size.y <= 0) return Mat4(1);
  const Vec2 px = shakeOffset() * (static_cast<float>(size.y) / kReferenceHeight);
  // Pixels to normalised device units (2 across the screen); screen y runs down, clip y up.
  const Vec3 shift(2.0f * px.x / static_cast<float>(size.x),
                   -2.0f * px.y / static_cast<float>(size.y), 0);
  // The roll turns the picture about its centre in square units, so that it does not shear on
  // a tall screen.
  const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
  Mat4 kick = glm::translate(Mat4(1), shift);
  kick = glm::scale(kick, Vec3(1.0f / aspect, 1, 1));
  kick = glm::rotate(kick, glm::radians(shakeRoll()), Vec3(0, 0, 1));
  return glm::scale(kick, Vec3(aspect, 1, 1));
}

}  // namespace cs
