#include "game/fx/sound_manager.h"

#include <functional>
#include <utility>

#include "engine/audio/sound_player.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "game/devtools/auto_destroy.h"

namespace curveshot {

namespace {

// The first manager created; a destroyed one reads as null, so a later one takes over.
cs::Ref<SoundManager> g_instance;

constexpr float kHitVolume = 0.5f;
constexpr float kShortLifetime = 1.0f;  // [Units: s] hits, the throw and the blast
constexpr float kWinLifetime = 2.0f;    // [Units: s] the won level
constexpr float kWinDuck = 0.5f;        // the music under the win jingle, of volumeBG
constexpr float kWinDuckSeconds = 0.25f;
// Keeps the sounds' draws apart from the simulation's stream they were seeded from.
constexpr uint32_t kSoundStreamSalt = 0x50a4d5u;

}  // namespace

bool SoundManager::AllowSound = true;

SoundManager* SoundManager::Instance() {
  return g_instance.get();
}

void SoundManager::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "win", win);
  cs::Field(v, "doneDraw", doneDraw);
  cs::Field(v, "BG", BG);
  cs::Field(v, "hitSpike", hitSpike);
  cs::Field(v, "hits", hits);
  cs::Field(v, "doneDrawPitches", doneDrawPitches);
  cs::Field(v, "explosion", explosion);
  cs::Field(v, "volumeBG", volumeBG);
}

void SoundManager::OnCreated() {
  if (!g_instance) g_instance = this;
  // A copy of the world's generator: seeded by the run's seed, yet drawing from it here leaves
  // the world's own stream where it was.
  cs::Random seeded = world().random();
  random_.Seed(seeded.NextU32() ^ kSoundStreamSalt);
  soundSeen_ = AllowSound;
}

// ---- One-shots ------------------------------------------------------------------------------

void SoundManager::PlayHit() {
  PlayRandomHit();
}

void SoundManager::PlayShoot() {
  // A throw at the same pitch every time grates after a dozen; the variants are pre-rendered.
  const int index = random_.Range(0, 1 + static_cast<int>(doneDrawPitches.size()));
  const auto& clip = index == 0 ? doneDraw : doneDrawPitches[static_cast<size_t>(index - 1)];
  PlayOneShot(clip, 1.0f, kShortLifetime);
}

void SoundManager::PlayWin() {
  PlayOneShot(win, 1.0f, kWinLifetime);
  if (audioSourceBG && !bgFading_) FadeBG(volumeBG * kWinDuck, kWinDuckSeconds);
}

void SoundManager::PlayHitSpike() {
  // Built like a hit: the authored hitSpike clip has never been wired to it.
  PlayRandomHit();
}

void SoundManager::PlayExplosion() {
  PlayOneShot(explosion, 1.0f, kShortLifetime);
}

void SoundManager::PlayRandomHit() {
  if (hits.empty()) return;
  const int index = random_.Range(0, static_cast<int>(hits.size()));
  PlayOneShot(hits[static_cast<size_t>(index)], kHitVolume, kShortLifetime);
}

void SoundManager::PlayOneShot(const cs::Asset<cs::AssetKind::kSound>& clip, float volume,
                               float lifetime) {
  if (!AllowSound) return;
  // One object per sound so that sounds overlap; its lifetime bounds the clip (a longer clip is
  // cut off when the object goes).
  cs::SceneObject* holder = world().CreateObject("OneShotSound", &object());
  auto* player = holder->AddComponent<cs::SoundPlayer>();
  player->clip = clip;
  player->volume = volume;
  player->Play();
  holder->AddComponent<AutoDestroy>()->DestroyAffter(lifetime);
}

// ---- Background music -----------------------------------------------------------------------

void SoundManager::PlayBG() {
  bgWanted_ = true;
  if (!AllowSound || BG.name.empty()) return;  // the switch turning on starts it
  if (cs::MusicPlayer* source = audioSourceBG.get(); source && !bgFading_ && source->clip == BG) {
    FadeBG(volumeBG, kFadeInBG);  // the same loop: it plays on (and comes back from a duck)
    return;
  }
  DropBG();
  cs::SceneObject* holder = world().CreateObject("BackgroundMusic", &object());
  auto* source = holder->AddComponent<cs::MusicPlayer>();
  source->clip = BG;
  source->loop = true;
  source->volume = 0.0f;
  source->Play();
  audioSourceBG = source;
  FadeBG(volumeBG, kFadeInBG);
}

void SoundManager::StopBG() {
  bgWanted_ = false;
  cs::MusicPlayer* source = audioSourceBG.get();
  if (!source || bgFading_) return;
  bgFading_ = true;
  cs::Ref<cs::MusicPlayer> fading(source);
  FadeBG(0.0f, kFadeOutBG, [fading] {
    if (cs::MusicPlayer* s = fading.get()) s->world().Destroy(&s->object());
  });
}

void SoundManager::FadeBG(float to, float seconds, std::function<void()> onDone) {
  cs::MusicPlayer* source = audioSourceBG.get();
  if (!source) return;
  cs::TweenSystem* tweens = world().GetSystem<cs::TweenSystem>();
  if (!tweens) {
    source->SetVolume(to);
    if (onDone) onDone();
    return;
  }
  tweens->KillTarget(*source);
  cs::Ref<cs::MusicPlayer> ref(source);
  auto fade = tweens->To([ref] { return ref ? ref->volume : 0.0f; },
                         [ref](float v) {
                           if (cs::MusicPlayer* s = ref.get()) s->SetVolume(v);
                         },
                         to, seconds);
  fade.SetTarget(*source);
  if (onDone) fade.OnComplete(std::move(onDone));
}

void SoundManager::DropBG() {
  cs::MusicPlayer* source = audioSourceBG.get();
  audioSourceBG.Reset();
  bgFading_ = false;
  if (!source) return;
  // Its tweens go with it, silently.
  source->Stop();
  world().DestroyNow(&source->object());
}

void SoundManager::OnLateUpdate() {
  if (AllowSound == soundSeen_) return;
  soundSeen_ = AllowSound;
  if (!AllowSound) {
    DropBG();
  } else if (bgWanted_) {
    PlayBG();
  }
}

}  // namespace curveshot
