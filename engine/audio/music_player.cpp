/*
 * Plays a clip on the AudioSystem's music stream and keeps the returned voice, by which later
 * calls can stop that music.
 */
#include "engine/audio/music_player.h"

namespace cs {
namespace {

float Clamp01(float v) {
  // `v <= 0.0f` would be false for NaN, and the next line would then return 1, full volume.
  if (!(v > 0.0f)) return 0.0f;  // also NaN
  return v < 1.0f ? v : 1.0f;
}

}  // namespace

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

}  // namespace cs
