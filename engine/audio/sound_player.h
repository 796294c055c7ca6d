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
// - Described state and messages: AudioPlayer's (`started`; "Play", "Stop").
//
// Fields (AudioPlayer's): `clip` ("hit_thud"), `volume`, `playOnCreate`.

#include "engine/audio/audio_player.h"

namespace cs {

class SoundPlayer final : public AudioPlayer<SoundVoice> {
 public:
  CS_COMPONENT(SoundPlayer)

  /// Starts `clip` at `volume`, cutting off what this player was playing. The voice is stale
  /// once the sound ended.
  void Play() override;
  void Stop() override;

  void DescribeFields(FieldVisitor& v) override;
};

}  // namespace cs
