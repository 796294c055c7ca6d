#pragma once
// Particle systems: CPU-simulated sprites for hits, blood, explosions and celebrations.
//
// - The simulation runs in the component's update, on game time (`unscaledTime` for real
//   time), whether anything is drawn or not: a headless run simulates the same particles.
// - Emission: `rateOverTime` particles a second while emitting, plus `bursts`, each
//   (time into the cycle in s, count). A cycle lasts `duration`; a looping system starts the
//   next one, the others stop emitting and, once the last particle died, run `stopAction`.
// - Particles live in world space: moving the emitter does not drag particles already out.
// - Shapes point along the object's up axis (+Y): a cone of `coneAngle` around it, a
//   hemisphere above it, a sphere all round, with starts spread over `shapeRadius`.
// - Ranges are (min, max) pairs, each particle picks uniformly in between.
// - No allocation after creation: particles live in a vector reserved to `maxParticles`.
// - Randomness comes from its own generator seeded by `seed` (0: one draw of the world's
//   random source when created), so runs with the same seed see the same particles. With
//   `seedFromParent` the draw comes from the nearest particle system above it instead, so the
//   parts of an effect vary together and only its root draws on the world's source.
// - Drawing: `renderMode` turns sprites to the camera, lays them flat in the emitter's XZ plane
//   (a shock ring on the ground) or stretches them along their flight (sparks); without a
//   texture in the material, `sprite` picks a soft disc or a soft ring.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/field.h"
#include "engine/core/random.h"
#include "engine/render/mesh_renderer.h"

namespace cs {

enum class ParticleShape : int32_t { kCone = 0, kSphere = 1, kHemisphere = 2 };
template <>
struct EnumTraits<ParticleShape> {
  static constexpr EnumEntry kEntries[] = {{"Cone", 0}, {"Sphere", 1}, {"Hemisphere", 2}};
};

/// How particles are turned when drawn.
enum class ParticleRenderMode : int32_t { kBillboard = 0, kFlat = 1, kStretched = 2 };
template <>
struct EnumTraits<ParticleRenderMode> {
  static constexpr EnumEntry kEntries[] = {{"Billboard", 0}, {"Flat", 1}, {"Stretched", 2}};
};

/// The shape drawn when the material has no texture.
enum class ParticleSprite : int32_t { kDisc = 0, kRing = 1 };
template <>
struct EnumTraits<ParticleSprite> {
  static constexpr EnumEntry kEntries[] = {{"Disc", 0}, {"Ring", 1}};
};

/// What a finished system (not looping, every particle dead) does to its object.
enum class ParticleStopAction : int32_t { kNone = 0, kDisable = 1, kDestroy = 2 };
template <>
struct EnumTraits<ParticleStopAction> {
  static constexpr EnumEntry kEntries[] = {{"None", 0}, {"Disable", 1}, {"Destroy", 2}};
};

class ParticleSystem : public Renderer {
 public:
  CS_COMPONENT(ParticleSystem)
  ParticleSystem() : Renderer(RenderRegistry::Kind::kParticles) {}

  float duration = 1;  ///< [Units: s] one emission cycle [Limit: > 0]
  bool looping = false;
  bool playOnAwake = true;     ///< starts playing whenever it is enabled
  Vec2 startLifetime{1, 1};    ///< [Units: s] (min, max)
  Vec2 startSpeed{4, 4};       ///< [Units: m/s] (min, max)
  Vec2 startSize{0.2f, 0.2f};  ///< [Units: m] (min, max)
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};  ///< colour at the end of a particle's life
  float endSize = 1;           ///< size at the end of life, as a factor of the start size
  float gravityModifier = 0;   ///< 1 = falls at 9.81 m/s²
  float drag = 0;              ///< [Units: 1/s] fraction of speed lost per second
  float rateOverTime = 10;     ///< [Units: 1/s]
  std::vector<Vec2> bursts;    ///< (time in s into the cycle, count)
  int32_t maxParticles = 200;  ///< [Limit: >= 0] alive at once
  ParticleShape shape = ParticleShape::kCone;
  float shapeRadius = 0;  ///< [Units: m]
  float coneAngle = 25;   ///< [Units: deg] half angle
  bool unscaledTime = false;
  ParticleStopAction stopAction = ParticleStopAction::kNone;
  int32_t seed = 0;
  bool seedFromParent = false;  ///< with seed 0: seeded by the particle system above, if any
  ParticleRenderMode renderMode = ParticleRenderMode::kBillboard;
  float lengthScale = 0.04f;  ///< [Units: s] Stretched: extra length = speed × this
  ParticleSprite sprite = ParticleSprite::kDisc;
  Asset<AssetKind::kMaterial> material;  ///< "" = soft round sprites, alpha-blended

  void DescribeFields(FieldVisitor& v) override;
  void DescribeState(FieldVisitor& v) override;

  struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;       ///< [Units: s]
    float lifetime = 1;  ///< [Units: s]
    float size = 1;      ///< [Units: m] start size
  };

  /// Starts a cycle from its beginning (already playing: carries on).
  void Play();
  /// Stops emitting; with `clear` the particles alive go too, otherwise they live out.
  void Stop(bool clear = false);
  /// Removes every particle now.
  void Clear();
  /// Emits `count` particles now (up to the limit), playing or not.
  void Emit(int count);
  /// Advances the simulation by `seconds` (the update does this with the frame's time).
  void Simulate(float seconds);

  /// Emitting, or particles still alive.
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  bool isEmitting() const { return emitting_; }
  size_t particleCount() const { return particles_.size(); }
  std::span<const Particle> particles() const { return particles_; }
  /// [Units: s] time into the current cycle.
  float cycleTime() const { return cycleTime_; }

  Color ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;

  Bounds worldBounds() const override;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnUpdate() override;

 private:
  uint32_t SeedDraw();
  void EmitOne();
  void EmitBursts(float from, float to);
  void Finish();

  std::vector<Particle> particles_;
  Random random_;
  float cycleTime_ = 0;
  bool emitting_ = false;
  bool startPending_ = false;  // the bursts at time 0 go out at the next step
  bool finished_ = true;       // stop action already run (or nothing played yet)
};

}  // namespace cs
