#pragma once
// AudioPlayer<Voice>: what SoundPlayer (one-shots, SoundVoice) and MusicPlayer (the music
// stream, MusicVoice) share. Each player says how it starts and stops its kind of voice and
// describes its own fields, so that its extra ones stand in their place.
//
// - With `playOnCreate` Play() runs when the component is created (its object first active in
//   the hierarchy). The voice ends with its component: disabling it, deactivating or destroying
//   its object calls Stop().
// - isPlaying(): whether the voice last started still plays; false without an AudioSystem.
// - Described state: `started`, whether it started a voice it has not stopped since. Not whether
//   the mixer still plays it: that follows the audio thread's clock, and a dump of a scripted
//   run must come out the same every time.
// - Messages: "Play", "Stop".

#include <string_view>

#include "engine/audio/audio_system.h"
#include "engine/core/component.h"

namespace cs {

template <class Voice>
class AudioPlayer : public Component {
 public:
  Asset<AssetKind::kSound> clip;  ///< a clip name under content/sounds; "" = none
  float volume = 1.0f;            ///< [Limit: 0..1] [Default: 1] clamped when played
  bool playOnCreate = true;       ///< start when created [Default: true]

  /// Starts `clip` at `volume`, cutting off what this player started before.
  virtual void Play() = 0;
  virtual void Stop() = 0;
  bool isPlaying() const;
  /// The voice last started; stale once it ended or was stopped.
  Voice voice() const { return voice_; }

  void DescribeState(FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;

 protected:
  void OnCreated() override;
  void OnDisabled() override;
  AudioSystem* audio() const;

  Voice voice_;
};

extern template class AudioPlayer<SoundVoice>;
extern template class AudioPlayer<MusicVoice>;

}  // namespace cs
