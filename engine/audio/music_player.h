#pragma once
// MusicPlayer: the looping audio source of background music, playing one clip on the
// AudioSystem's single music stream.
//
// - With `playOnCreate` the clip starts when the component is created (its object first active
//   in the hierarchy). Code that adds the component and then sets `clip` calls Play() itself.
// - One stream: the player that started last owns it. An older player whose music was replaced
//   reads as not playing, and stopping it, changing its volume or destroying it leaves the newer
//   music alone.
// - `volume` may be changed while playing (SetVolume: fades are a tween of it); it is the
//   stream's volume only while this player owns the stream.
// - The music ends with its component: disabling it, deactivating or destroying its object
//   stops it.
// - Without an AudioSystem in the world, or with an empty clip, it plays nothing, quietly; a
//   missing clip is reported once by the AudioSystem.
// - Described state and messages: AudioPlayer's, as SoundPlayer's (`started`; "Play", "Stop").
//
// Fields: AudioPlayer's `clip` ("music/harbour"), `volume` (clamped when set or played) and
// `playOnCreate`, with `loop` between the last two.

#include "engine/audio/audio_player.h"

namespace cs {

class MusicPlayer final : public AudioPlayer<MusicVoice> {
 public:
  CS_COMPONENT(MusicPlayer)

  bool loop = true;  ///< repeat until stopped [Default: true]

  /// Starts `clip` from its beginning at `volume`, taking the stream over. The voice is stale
  /// once other music replaced it or it stopped.
  void Play() override;
  void Stop() override;
  /// Sets `volume` and, while this player owns the stream, what is heard.
  void SetVolume(float value);

  void DescribeFields(FieldVisitor& v) override;
};

}  // namespace cs
