// Cost of the game's sound and vibration calls on the main thread: a one-shot on a cached clip
// (with channel stealing once all channels are busy), the whole one-shot sound object the game
// makes per hit (create, play, destroy), a frame with background music fading, the start of a
// level's music, and a vibration. The mixer runs on SDL's dummy driver.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/music_player.h"
#include "engine/audio/sound_player.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/platform/haptics.h"
#include "engine/tween/tween_system.h"
#include "game/fx/sound_manager.h"

namespace cs {
namespace {

AudioConfig BenchConfig() {
  AudioConfig config;
  config.soundsDir =
      (std::filesystem::path(__FILE__).parent_path().parent_path() / "content" / "sounds").string();
  config.driver = "dummy";
  return config;
}

void CountAllocs(benchmark::State& state, uint64_t before) {
  state.counters["allocs/op"] = static_cast<double>(bench::AllocationCount() - before) /
                                static_cast<double>(state.iterations());
}

// Alternating clips as hits do; after 16 calls every call steals the oldest channel.
void BM_PlayOneShot(benchmark::State& state) {
  World world;
  AudioSystem& audio = world.AddSystem(std::make_unique<AudioSystem>(world.time(), BenchConfig()));
  audio.PreloadAll();
  const char* clips[] = {"hit_thud", "hit_thud_2"};
  for (int i = 0; i < 32; ++i)
    audio.PlayOneShot(clips[i % 2], 0.5f);
  const uint64_t before = bench::AllocationCount();
  int i = 0;
  for (auto _ : state) {
    if (audio.played().size() == AudioSystem::kPlayLogCapacity) audio.ClearPlayed();
    benchmark::DoNotOptimize(audio.PlayOneShot(clips[++i % 2], 0.5f));
  }
  CountAllocs(state, before);
}
BENCHMARK(BM_PlayOneShot);

// The game's pattern: a new object with a SoundPlayer under the manager, destroyed by the end of
// the frame (the lifetime is cut short here so that objects do not pile up).
void BM_OneShotSoundObject(benchmark::State& state) {
  World world;
  AudioSystem& audio = world.AddSystem(std::make_unique<AudioSystem>(world.time(), BenchConfig()));
  audio.PreloadAll();
  SceneObject* manager = world.CreateObject("SoundManager");
  for (auto _ : state) {
    SceneObject* o = world.CreateObject("Sound", manager);
    auto* p = o->AddComponent<SoundPlayer>();
    p->clip.name = "hit_thud";
    p->volume = 0.5f;
    p->Play();
    world.Destroy(o);
    world.RunFrame(1.0f / 60);
    if (audio.played().size() == AudioSystem::kPlayLogCapacity) audio.ClearPlayed();
  }
}
BENCHMARK(BM_OneShotSoundObject);

// The same frame without the sound object: the baseline the one above is compared against.
void BM_EmptyFrame(benchmark::State& state) {
  World world;
  world.CreateObject("SoundManager");
  for (auto _ : state)
    world.RunFrame(1.0f / 60);
}
BENCHMARK(BM_EmptyFrame);

// A frame while the music's volume is being tweened (a fade never ends here): the tween and the
// stream's volume each frame. Counted around the frames only.
void BM_FrameWithMusicFading(benchmark::State& state) {
  World world;
  world.AddSystem(std::make_unique<TweenSystem>());
  world.AddSystem(std::make_unique<AudioSystem>(world.time(), BenchConfig()));
  auto* music = world.CreateObject("Music")->AddComponent<MusicPlayer>();
  music->clip.name = "music/courtyard";
  music->Play();
  Ref<MusicPlayer> ref(music);
  Tweens(world)
      .To([ref] { return ref->volume; }, [ref](float v) { ref->SetVolume(v); }, 0.0f, 0.5f)
      .SetLoops(-1, LoopType::kYoyo)
      .SetTarget(*music);
  world.RunFrame(1.0f / 60);
  uint64_t allocations = 0;
  for (auto _ : state) {
    const uint64_t before = bench::AllocationCount();
    world.RunFrame(1.0f / 60);
    allocations += bench::AllocationCount() - before;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWithMusicFading);

// What a level start costs the sound manager: the old loop's object destroyed, a new one made
// and started, its fade-in tween; once per level, never in a frame of play.
void BM_LevelMusicStart(benchmark::State& state) {
  World world;
  world.AddSystem(std::make_unique<TweenSystem>());
  world.AddSystem(std::make_unique<AudioSystem>(world.time(), BenchConfig()));
  auto* sounds = world.CreateObject("Sound")->AddComponent<curveshot::SoundManager>();
  const char* loops[] = {"music/courtyard", "music/harbour"};
  int i = 0;
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    sounds->BG.name = loops[++i % 2];
    sounds->PlayBG();
  }
  CountAllocs(state, before);
}
BENCHMARK(BM_LevelMusicStart);

void BM_Vibrate(benchmark::State& state) {
  Haptics haptics(/*useDevice=*/false);
  int64_t calls = 0;
  haptics.onVibrate = [&calls] { ++calls; };
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state)
    haptics.Vibrate();
  benchmark::DoNotOptimize(calls);
  CountAllocs(state, before);
}
BENCHMARK(BM_Vibrate);

}  // namespace
}  // namespace cs
