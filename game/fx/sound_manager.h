#pragma once
// SoundManager: the game's one-shot sounds (a hit, the throw, a won level). Each sound gets its
// own short-lived object, so sounds overlap. AllowSound silences all of them.
//
// - A one-shot is a child "OneShotSound" of the manager's object with a SoundPlayer, destroyed
//   after its lifetime of game time (hits and the throw 1 s, the win 2 s), which cuts the clip.
// - With AllowSound off nothing is created at all; turning it off does not stop sounds playing.
// - A hit picks one of `hits` with the world's random source (volume 0.5); with no hit clips
//   authored a hit plays nothing.

#include <vector>

#include "engine/core/component.h"

namespace curveshot {

class SoundManager : public cs::Component {
 public:
  CS_COMPONENT(SoundManager)

  /// The first manager created (until it is destroyed), or nullptr.
  static SoundManager* Instance();
  /// The sound switch: true at program start, then the saved "sound" setting.
  static bool AllowSound;

  cs::Asset<cs::AssetKind::kSound> win;                ///< a won level
  cs::Asset<cs::AssetKind::kSound> doneDraw;           ///< the throw
  cs::Asset<cs::AssetKind::kSound> BG;                 ///< background music; nothing plays it
  cs::Asset<cs::AssetKind::kSound> hitSpike;           ///< read by nothing
  std::vector<cs::Asset<cs::AssetKind::kSound>> hits;  ///< one picked at random per hit

  void DescribeFields(cs::FieldVisitor& v) override;

  void PlayHit();
  void PlayShoot();
  void PlayWin();
  void PlayHitSpike();
  void PlayBG();
  void StopBG();

 protected:
  void OnCreated() override;

 private:
  void PlayRandomHit();
  void PlayOneShot(const cs::Asset<cs::AssetKind::kSound>& clip, float volume, float lifetime);
};

}  // namespace curveshot
