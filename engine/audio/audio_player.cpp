#include "engine/audio/audio_player.h"

namespace cs {

template <class Voice>
AudioSystem* AudioPlayer<Voice>::audio() const {
  return AudioSystem::Of(world());
}

template <class Voice>
bool AudioPlayer<Voice>::isPlaying() const {
  const AudioSystem* a = audio();
  return a && a->IsPlaying(voice_);
}

template <class Voice>
void AudioPlayer<Voice>::DescribeState(FieldVisitor& v) {
  // NOTE: not isPlaying(): how far the mixer has got runs on the audio thread's clock, so two
  // dumps of one scripted run would differ. Whether a voice was started is the frame's own state.
  bool started = voice_.valid();
  Field(v, "started", started);
}

template <class Voice>
bool AudioPlayer<Voice>::OnMessage(std::string_view method) {
  if (method == "Play") {
    Play();
  } else if (method == "Stop") {
    Stop();
  } else {
    return false;
  }
  return true;
}

template <class Voice>
void AudioPlayer<Voice>::OnCreated() {
  if (playOnCreate) Play();
}

template <class Voice>
void AudioPlayer<Voice>::OnDisabled() {
  Stop();
}

template class AudioPlayer<SoundVoice>;
template class AudioPlayer<MusicVoice>;

}  // namespace cs
