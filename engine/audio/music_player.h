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
// - Described state: `started`, as SoundPlayer's (the frame's own bookkeeping, never the mixer's
//   progress, so that dumps of one scripted run are equal).
// - Messages: "Play", "Stop".

#include "engine/audio/audio_system.h"
#include "engine/core/component.h"

namespace cs {

class MusicPlayer final : public Component {
 public:
  CS_COMPONENT(MusicPlayer)

  Asset<AssetKind::kSound> clip;  ///< a clip name under content/sounds ("music/harbour"); "" = none
  float volume = 1.0f;            ///< [Limit: 0..1] [Default: 1] clamped when set or played
  bool loop = true;               ///< repeat until stopped [Default: true]
  bool playOnCreate = true;       ///< start when created [Default: true]

  /// Starts `clip` from its beginning at `volume`, taking the stream over.
  void Play();
  void Stop();
  bool isPlaying() const;
  /// Sets `volume` and, while this player owns the stream, what is heard.
  void SetVolume(float value);
  /// The music last started; stale once other music replaced it or it stopped.
  MusicVoice voice() const { return voice_; }

  void DescribeFields(FieldVisitor& v) override;
  void DescribeState(FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;

 protected:
  void OnCreated() override;
  void OnDisabled() override;

 private:
  AudioSystem* audio() const;
  MusicVoice voice_;
};

}  // namespace cs
