#include "engine/audio/music_player.h"

#include "engine/core/scene_object.h"

namespace cs {
namespace {

float Clamp01(float v) {
  if (!(v > 0.0f)) return 0.0f;  // also NaN
  return v < 1.0f ? v : 1.0f;
}

}  // namespace

AudioSystem* MusicPlayer::audio() const {
  return AudioSystem::Of(world());
}

void MusicPlayer::Play() {
  volume = Clamp01(volume);
  AudioSystem* a = audio();
  if (!a) return;
  a->StopMusic(voice_);
  voice_ = a->PlayMusic(clip.name, loop, volume);
}

void MusicPlayer::Stop() {
  if (AudioSystem* a = audio()) a->StopMusic(voice_);
  voice_ = {};
}

bool MusicPlayer::isPlaying() const {
  const AudioSystem* a = audio();
  return a && a->IsPlaying(voice_);
}

void MusicPlayer::SetVolume(float value) {
  volume = Clamp01(value);
  AudioSystem* a = audio();
  if (a && a->IsPlaying(voice_)) a->SetMusicVolume(volume);
}

void MusicPlayer::DescribeFields(FieldVisitor& v) {
  Field(v, "clip", clip);
  Field(v, "volume", volume);
  Field(v, "loop", loop);
  Field(v, "playOnCreate", playOnCreate);
}

void MusicPlayer::DescribeState(FieldVisitor& v) {
  // NOTE: not isPlaying(): how far the mixer has got runs on the audio thread's clock, so two
  // dumps of one scripted run would differ. Whether a music was started is the frame's own state.
  bool started = voice_.valid();
  Field(v, "started", started);
}

bool MusicPlayer::OnMessage(std::string_view method) {
  if (method == "Play") {
    Play();
  } else if (method == "Stop") {
    Stop();
  } else {
    return false;
  }
  return true;
}

void MusicPlayer::OnCreated() {
  if (playOnCreate) Play();
}

void MusicPlayer::OnDisabled() {
  Stop();
}

}  // namespace cs
