#pragma once
// SoundPlayer: plays one clip through the AudioSystem, the component of the game's short-lived
// one-shot sound objects (create, play, destroy after the effect's lifetime).
//
// - With `playOnCreate` the clip starts when the component is created (its object first active
//   in the hierarchy). Code that adds the component and then sets `clip` calls Play() itself.
// - The sound ends with its component: disabling it, deactivating or destroying its object cuts
//   the clip off, so an object's lifetime bounds its sound.
// - Without an AudioSystem in the world, or with an empty clip, it plays nothing, quietly; a
//   missing clip is reported once by the AudioSystem.
// - Described state: `started`, whether it started a clip it has not stopped since. Not whether
//   the mixer still plays it: that follows the audio thread's clock, and a dump of a scripted
//   run must come out the same every time.
// - Messages: "Play", "Stop".

#include "engine/audio/audio_system.h"
#include "engine/core/component.h"

namespace cs {

class SoundPlayer final : public Component {
 public:
  CS_COMPONENT(SoundPlayer)

  Asset<AssetKind::kSound> clip;  ///< a clip name under content/sounds ("hit_thud"); "" = none
  float volume = 1.0f;            ///< [Limit: 0..1] [Default: 1] clamped when played
  bool playOnCreate = true;       ///< start when created [Default: true]

  /// Starts `clip` at `volume`, cutting off what this player was playing.
  void Play();
  void Stop();
  bool isPlaying() const;
  /// The sound last started; stale once it ended.
  SoundVoice voice() const { return voice_; }

  void DescribeFields(FieldVisitor& v) override;
  void DescribeState(FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;

 protected:
  void OnCreated() override;
  void OnDisabled() override;

 private:
  AudioSystem* audio() const;
  SoundVoice voice_;
};

}  // namespace cs
