/*
 * Plays a clip as a one-shot; the kept voice lets a new Play or a Stop end the earlier sound.
 */
#include "engine/audio/sound_player.h"

namespace cs {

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

void SoundPlayer::DescribeFields(FieldVisitor& v) {
  Field(v, "clip", clip);
  Field(v, "volume", volume);
  Field(v, "playOnCreate", playOnCreate);
}

}  // namespace cs
