#include "game/fx/sound_manager.h"

#include "engine/audio/sound_player.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "game/devtools/auto_destroy.h"

namespace curveshot {

namespace {

// The first manager created; a destroyed one reads as null, so a later one takes over.
cs::Ref<SoundManager> g_instance;

constexpr float kHitVolume = 0.5f;
constexpr float kShortLifetime = 1.0f;  // [Units: s] hits and the throw
constexpr float kWinLifetime = 2.0f;    // [Units: s] the won level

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
}

void SoundManager::OnCreated() {
  if (!g_instance) g_instance = this;
}

void SoundManager::PlayHit() {
  PlayRandomHit();
}

void SoundManager::PlayShoot() {
  PlayOneShot(doneDraw, 1.0f, kShortLifetime);
}

void SoundManager::PlayWin() {
  PlayOneShot(win, 1.0f, kWinLifetime);
}

void SoundManager::PlayHitSpike() {
  // Built like a hit: the authored hitSpike clip has never been wired to it.
  PlayRandomHit();
}

void SoundManager::PlayBG() {}

void SoundManager::StopBG() {
  // Nothing starts background music, so there is no music source to fade out.
}

void SoundManager::PlayRandomHit() {
  if (!AllowSound || hits.empty()) return;
  const int index = world().random().Range(0, static_cast<int>(hits.size()));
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

}  // namespace curveshot
