/*
 * Simulates a particle effect on the CPU and reports its bounds and each particle's colour and
 * size. OnUpdate passes the frame time to Simulate, which ages and moves the living particles,
 * then emits new ones by rate and by burst, and runs the stop action once emission has ended and
 * the last particle is gone. Play and Stop only switch emission, so particles already out live on
 * unless they are cleared. Random values come from the system's own generator, seeded in
 * OnCreated, and the order of draws decides the outcome.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs {
namespace {

constexpr float kGravity = 9.81f;

Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

}  // namespace

void ParticleSystem::DescribeFields(FieldVisitor& v) {
  Field(v, "duration", duration);
  Field(v, "looping", looping);
  Field(v, "playOnAwake", playOnAwake);
  Field(v, "startLifetime", startLifetime);
  Field(v, "startSpeed", startSpeed);
  Field(v, "startSize", startSize);
  Field(v, "startColor", startColor);
  Field(v, "endColor", endColor);
  Field(v, "endSize", endSize);
  Field(v, "gravityModifier", gravityModifier);
  Field(v, "drag", drag);
  Field(v, "rateOverTime", rateOverTime, {0, 10000});
  Field(v, "bursts", bursts);
  Field(v, "maxParticles", maxParticles, {0, 10000});
  Field(v, "shape", shape);
  Field(v, "shapeRadius", shapeRadius);
  Field(v, "coneAngle", coneAngle);
  Field(v, "unscaledTime", unscaledTime);
  Field(v, "stopAction", stopAction);
  Field(v, "seed", seed);
  Field(v, "seedFromParent", seedFromParent);
  Field(v, "renderMode", renderMode);
  Field(v, "lengthScale", lengthScale);
  Field(v, "sprite", sprite);
  Field(v, "material", material);
}

void ParticleSystem::DescribeState(FieldVisitor& v) {
  int32_t count = static_cast<int32_t>(particles_.size());
  Field(v, "particles", count);
  Field(v, "emitting", emitting_);
  Field(v, "cycleTime", cycleTime_);
}

void ParticleSystem::OnCreated() {
  particles_.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
  // A nonzero seed repeats the same sequence; 0 asks SeedDraw for a new one.
  random_.Seed(seed != 0 ? static_cast<uint64_t>(seed) : SeedDraw());
}

uint32_t ParticleSystem::SeedDraw() {
  // The nearest ancestor with a particle system supplies the number, which also advances that
  // system's own sequence. With none above, the world's generator is used.
  if (seedFromParent)
    for (SceneObject* o = object().parent(); o; o = o->parent())
      if (ParticleSystem* above = o->GetComponent<ParticleSystem>())
        return above->random_.NextU32();
  return world().random().NextU32();
}

void ParticleSystem::OnEnabled() {
  Renderer::OnEnabled();
  if (playOnAwake) {
    Clear();
    // Play returns at once while emitting, so this must be reset for a re-enabled effect to start
    // its cycle again.
    emitting_ = false;
    Play();
  }
}

void ParticleSystem::OnUpdate() {
  const Time& t = world().time();
  Simulate(unscaledTime ? t.unscaledDeltaTime() : t.deltaTime());
}

void ParticleSystem::Play() {
  if (emitting_) return;
  emitting_ = true;
  finished_ = false;
  cycleTime_ = 0;
  // Bursts at time 0 wait for the next step: code that creates an effect and then places it
  // (the usual order) still gets them at the new place, on the frame it was created.
  startPending_ = true;
}

void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  startPending_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() {
  particles_.clear();
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i)
    EmitOne();
}

void ParticleSystem::Simulate(float seconds) {
  if (seconds < 0) seconds = 0;
  // Age and move what is alive first; particles emitted below start fresh this frame.
  const float g = -kGravity * gravityModifier * seconds;
  // Drag 2 over 0.1 s keeps 0.8 of the speed. Over 0.6 s the formula gives -0.2, which the clamp
  // turns into 0 so that a long frame can't reverse the motion.
  const float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * seconds) : 1.0f;
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += seconds;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap, which makes removal cheap but does not keep the order.
      // `i` stays put because the particle moved in has not been stepped yet.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity.y += g;
    p.velocity *= keep;
    p.position += p.velocity * seconds;
    ++i;
  }

  if (emitting_ && startPending_) {
    startPending_ = false;
    // Steps exclude their start, so a start of -1 is what lets bursts at time 0 through. This sits
    // outside the check on seconds, so they go out even in a step of zero length.
    EmitBursts(-1.0f, 0.0f);
  }
  if (emitting_ && seconds > 0) {
    // The floor of one millisecond lets the loop below advance when duration is zero or negative.
    const float cycle = std::max(duration, 1e-3f);
    float remaining = seconds;
    // A step longer than the rest of the cycle is split at the cycle's end, so one long frame can
    // cover several cycles.
    while (emitting_ && remaining > 0) {
      const float from = cycleTime_;
      const bool ends = from + remaining >= cycle;
      const float to = ends ? cycle : from + remaining;
      // Counting from the cycle's start keeps the total exact: rate × duration per cycle.
      const float rate = std::max(rateOverTime, 0.0f);
      // At rate 10, the step from 0.25 to 0.5 emits 5 - 2 = 3 and the one from 0.5 to 0.75 emits 7
      // - 5 = 2. Rounding each step by itself would lose the fractions.
      Emit(static_cast<int>(std::floor(rate * to)) - static_cast<int>(std::floor(rate * from)));
      EmitBursts(from, to);
      remaining -= to - from;
      cycleTime_ = to;
      if (!ends) break;
      if (looping) {
        cycleTime_ = 0;
        // The next step starts from 0 and would leave out bursts at time 0, so each new cycle
        // sends them here.
        EmitBursts(-1.0f, 0.0f);
      } else {
        emitting_ = false;
      }
    }
  }
  // `finished_` limits the stop action to one run until Play clears it.
  if (!emitting_ && particles_.empty() && !finished_) Finish();
}

void ParticleSystem::EmitBursts(float from, float to) {
  // A burst at time b goes out in the step (from, to] that contains it.
  for (const Vec2& b : bursts)
    if (b.x > from && b.x <= to) Emit(static_cast<int>(b.y));
}

// Simulate calls this as its last act, so it touches no member after the object has been disabled
// or destroyed.
void ParticleSystem::Finish() {
  finished_ = true;
  switch (stopAction) {
    case ParticleStopAction::kNone:
      break;
    case ParticleStopAction::kDisable:
      object().SetActive(false);
      break;
    case ParticleStopAction::kDestroy:
      world().Destroy(&object());
      break;
  }
}

void ParticleSystem::EmitOne() {
  // At the limit new particles are dropped and the living ones stay. A negative limit counts as
  // zero.
  if (particles_.size() >= static_cast<size_t>(std::max(maxParticles, 0))) return;
  const float twoPi = 6.28318531f;
  Vec3 dir{0, 1, 0};
  Vec3 offset{0};
  switch (shape) {
    case ParticleShape::kCone: {
      const float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
      // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone instead
      // of crowding its axis. At 60 degrees cosMax is 0.5, and a draw of 0.5 gives 0.75, about 41
      // degrees off the axis.
      const float cosA = 1.0f - random_.Value() * (1.0f - cosMax);
      const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
      const float phi = random_.Value() * twoPi;
      dir = {sinA * std::cos(phi), cosA, sinA * std::sin(phi)};
      // The square root spreads starting points evenly over the disc: half the radius holds a
      // quarter of the area, and a draw of 0.25 lands there.
      const float r = shapeRadius * std::sqrt(random_.Value());
      const float psi = random_.Value() * twoPi;
      offset = {r * std::cos(psi), 0, r * std::sin(psi)};
      break;
    }
    case ParticleShape::kSphere:
    case ParticleShape::kHemisphere: {
      const float y =
          shape == ParticleShape::kSphere ? random_.Range(-1.0f, 1.0f) : random_.Value();
      const float s = std::sqrt(std::max(0.0f, 1.0f - y * y));
      const float phi = random_.Value() * twoPi;
      dir = {s * std::cos(phi), y, s * std::sin(phi)};
      // The offset follows the direction, so particles fly straight away from the centre.
      offset = dir * (shapeRadius * random_.Value());
      break;
    }
  }
  const Quat rot = transform().rotation();
  Particle p;
  // The transform is read only at birth, so moving the emitter later leaves the living particles
  // on their own paths.
  p.position = transform().position() + rot * offset;
  p.velocity = rot * dir * random_.Range(startSpeed.x, std::max(startSpeed.x, startSpeed.y));
  // The minimum keeps the divisions by lifetime in ColorOf and SizeOf valid. Equal ends skip the
  // random draw, so turning a fixed value into a range shifts the draws that follow.
  p.lifetime = std::max(
      1e-3f, startLifetime.x == startLifetime.y
                 ? startLifetime.x
                 : random_.Range(startLifetime.x, std::max(startLifetime.x, startLifetime.y)));
  p.size = startSize.x == startSize.y
               ? startSize.x
               : random_.Range(startSize.x, std::max(startSize.x, startSize.y));
  particles_.push_back(p);
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  return Lerp(startColor, endColor, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

float ParticleSystem::SizeOf(const Particle& p) const {
  const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  // endSize is a factor on the starting size: 0.4 with endSize 0.5 is 0.4 * 0.75 = 0.3 at half its
  // life.
  return p.size * (1.0f + (endSize - 1.0f) * t);
}

Bounds ParticleSystem::worldBounds() const {
  Bounds b;
  // Starting at the emitter keeps the world origin out of the box and gives an empty system a
  // point there.
  b.center = transform().position();
  float biggest = 0;
  for (const Particle& p : particles_) {
    b.Encapsulate(p.position);
    // Uses the largest size a particle reaches in its life, not its present one; half of the
    // biggest then pads each side.
    biggest = std::max(biggest, p.size * std::max(1.0f, endSize));
  }
  b.extents += Vec3(biggest * 0.5f);
  return b;
}

}  // namespace cs
