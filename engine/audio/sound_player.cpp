#include "engine/audio/sound_player.h"

#include "engine/core/scene_object.h"

namespace cs {

AudioSystem* SoundPlayer::audio() const {
  return AudioSystem::Of(world());
}

void SoundPlayer::Play() {
  AudioSystem* a = audio();
  if (!a) return;
  a->Stop(voice_);
  voice_ = a->PlayOneShot(clip.name, volume);
}

void SoundPlayer::Stop() {
  if (AudioSystem* a = audio()) a->Stop(voice_);
  voice_ = {};
}

bool SoundPlayer::isPlaying() const {
  const AudioSystem* a = audio();
  return a && a->IsPlaying(voice_);
}

void SoundPlayer::DescribeFields(FieldVisitor& v) {
  Field(v, "clip", clip);
  Field(v, "volume", volume);
  Field(v, "playOnCreate", playOnCreate);
}

void SoundPlayer::DescribeState(FieldVisitor& v) {
  // NOTE: not isPlaying(): how far the mixer has got runs on the audio thread's clock, so two
  // dumps of one scripted run would differ. Whether a sound was started is the frame's own state.
  bool started = voice_.valid();
  Field(v, "started", started);
}

bool SoundPlayer::OnMessage(std::string_view method) {
  if (method == "Play") {
    Play();
  } else if (method == "Stop") {
    Stop();
  } else {
    return false;
  }
  return true;
}

void SoundPlayer::OnCreated() {
  if (playOnCreate) Play();
}

void SoundPlayer::OnDisabled() {
  Stop();
}

}  // namespace cs
