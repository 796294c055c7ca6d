#pragma once
// The audio system: one-shot sound clips on mixer channels and one looped background music,
// played through SDL2_mixer.
//
// Setup and access:
//   AudioConfig config;
//   config.soundsDir = contentDir + "/sounds";
//   config.driver = headless ? "dummy" : "";
//   world.AddSystem(std::make_unique<AudioSystem>(world.time(), config));
//   AudioSystem* audio = AudioSystem::Of(world());   // nullptr when the program has none
//   audio->PlayOneShot("hit_thud", 0.5f);
//
// Contract:
// - Never fatal, never blocking the game: when the device cannot be opened, one error line is
//   logged and the system runs silent (every call still works and plays() still records).
// - Clips are `<soundsDir>/<name>.wav`, else `<name>.ogg`, decoded once on first use (or by
//   Preload/PreloadAll at start-up, which keeps disk reads out of frames) and kept until the
//   system goes. A clip that is missing or cannot be decoded logs one error line naming it and
//   then plays as silence, without logging again.
// - One-shots take a free channel; when all `channels` are busy the oldest one-shot is cut off
//   for the new one (a fresh hit matters more than the tail of an old one).
// - Volumes are 0..1 (clamped; NaN reads as 0), linear.
// - Mute silences the sounds playing now and those started while muted; unmute brings them back
//   at their own volumes. Pause/Resume hold and restart everything for the app going to the
//   background; a one-shot asked for while paused is dropped (it would be stale on return), and
//   music asked for while paused starts on Resume.
// - Music is one stream, streamed from its file (a loop of a minute costs no memory); a new
//   PlayMusic replaces what plays. Each start gets a MusicVoice, so that whoever started older
//   music cannot stop or turn down the music that replaced it.
// - Main thread only, except Pause: on Android the app goes to the background inside SDL's event
//   filter, on another thread, and the sound must stop before the OS freezes the app. Resume
//   (which may start music) belongs on the main thread: the program calls it from its loop.
// - The mixer runs on SDL's audio thread; this class is called back from it only by the optional
//   output meter, which writes atomics.
// - Steady-state plays allocate nothing: clip lookup is by string_view, the play log is reserved.

#include <atomic>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace cs {

class Time;

struct AudioConfig {
  /// Folder of the clips. "" = none (every clip reads as missing).
  std::string soundsDir;
  /// SDL audio driver: "" = SDL's choice (the SDL_AUDIODRIVER variable, else the platform's);
  /// "dummy" for tests and headless runs (plays in time, outputs nothing); any other name that
  /// SDL does not know makes the system run silent.
  std::string driver;
  /// Mixer channels, the most one-shots heard at once. [Limit: >= 1] [Default: 16]
  int channels = 16;
  /// [Units: Hz] [Default: 44100]
  int frequency = 44100;
  /// Frames per mixing block: latency versus underruns. [Default: 1024, about 23 ms]
  int blockFrames = 1024;
  /// Measure the mixed output (outputPeak, mixedBlocks) on the audio thread. Tests and the
  /// diagnostics overlay use it; the game does not need it. [Default: off]
  bool meterOutput = false;
};

/// One started one-shot. A stale voice (finished, cut off, or its channel reused) reads as not
/// playing, and stopping it does nothing.
struct SoundVoice {
  int32_t channel = -1;
  uint64_t start = 0;  ///< which start on the system this was (1, 2, …): tells reuses apart
  bool valid() const { return channel >= 0; }
};

/// One start of the music stream. Stale once other music started or the music was stopped.
struct MusicVoice {
  uint64_t start = 0;  ///< which music start on the system this was (1, 2, …)
  bool valid() const { return start != 0; }
};

/// A record of one accepted PlayOneShot, for tests and diagnostics.
struct PlayedSound {
  std::string_view clip;  ///< points at the system's clip table; valid while the system lives
  float volume;           ///< after clamping, before mute
  int64_t frame;          ///< Time::frameCount() when it was asked for
  bool muted;             ///< started while muted (silent until unmuted)
};

class AudioSystem final : public WorldSystem {
 public:
  /// Opens the device now. `clock` stamps the play log and must outlive the system.
  AudioSystem(const Time& clock, AudioConfig config);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem* Of(World& world) { return world.GetSystem<AudioSystem>(); }

  /// True when a device is open and sounds are heard.
  bool isOpen() const { return open_; }

  // ---- Clips --------------------------------------------------------------------------------
  /// Decodes `clip` now if it is not loaded yet. False (with the one error line) if unusable.
  /// While silent, true when the file exists.
  bool Preload(std::string_view clip);
  /// Preloads every .wav and .ogg file in the sounds folder. Returns how many are usable.
  int PreloadAll();
  /// [Units: s] the clip's length; 0 when it is missing, broken or the system is silent.
  float ClipSeconds(std::string_view clip);

  // ---- One-shots ----------------------------------------------------------------------------
  /// Plays `clip` once at `volume`. An invalid voice when nothing starts (missing clip, paused,
  /// silent device); "" plays nothing and logs nothing.
  SoundVoice PlayOneShot(std::string_view clip, float volume = 1.0f);
  bool IsPlaying(SoundVoice voice) const;
  void Stop(SoundVoice voice);

  // ---- Music --------------------------------------------------------------------------------
  /// Starts `music` (a clip name, same folder, e.g. "music/harbour"), replacing any music
  /// playing; `loop` repeats it until stopped. An invalid voice when nothing starts (missing or
  /// broken clip, silent device); "" plays nothing and logs nothing.
  MusicVoice PlayMusic(std::string_view music, bool loop = true);
  /// As above, at `volume` from its first sample (the music volume is set only if it starts).
  MusicVoice PlayMusic(std::string_view music, bool loop, float volume);
  void StopMusic();
  /// Stops the music only if `voice` is what plays now.
  void StopMusic(MusicVoice voice);
  /// [Limit: 0..1] [Default: 1]
  void SetMusicVolume(float volume);
  float musicVolume() const { return musicVolume_; }
  bool musicPlaying() const;
  /// True while `voice` is the music playing (or waiting for Resume).
  bool IsPlaying(MusicVoice voice) const;
  /// The clip name of the music playing or waiting for Resume; "" when none.
  std::string_view musicClip() const;

  // ---- Global state -------------------------------------------------------------------------
  /// Stops every one-shot and the music.
  void StopAll();
  void SetMuted(bool muted);
  bool muted() const { return muted_; }
  /// The app goes to the background / comes back. Twice in a row is harmless. Pause may be
  /// called from any thread (SDL_mixer locks its device); Resume from the main thread only.
  void Pause();
  void Resume();
  bool paused() const { return paused_.load(std::memory_order_acquire); }

  // ---- Records and meters -------------------------------------------------------------------
  /// Accepted one-shots, oldest first; the oldest half is dropped when kPlayLogCapacity fills.
  std::span<const PlayedSound> played() const { return played_; }
  void ClearPlayed() { played_.clear(); }
  static constexpr size_t kPlayLogCapacity = 1024;
  /// With meterOutput: the largest absolute sample (0..1) mixed since the last call, then reset.
  float TakeOutputPeak();
  /// With meterOutput: blocks mixed so far.
  uint64_t mixedBlocks() const { return mixedBlocks_.load(std::memory_order_acquire); }

  void OnPhase(World&, FramePhase) override {}
  void OnShutdown(World&) override { StopAll(); }

 private:
  struct Clip {
    Mix_Chunk* chunk = nullptr;
    bool usable = false;
  };
  struct Music {
    Mix_Music* music = nullptr;
    bool usable = false;
  };

  bool OpenDevice();
  void CloseDevice();
  // The clip table entry for `name`, created (and loaded, and reported) on first sight.
  std::map<std::string, Clip, std::less<>>::iterator FindOrLoad(std::string_view name);
  std::map<std::string, Music, std::less<>>::iterator FindOrLoadMusic(std::string_view name);
  // Path of the first existing "<dir>/<name>.wav|.ogg", or "" (with the error line).
  std::string ResolvePath(std::string_view name, const char* what);
  int TakeChannel();
  void Record(std::string_view clip, float volume);
  MusicVoice StartOrQueueMusic(std::string_view name, bool loop, const float* volume);
  void StartMusic(Mix_Music* music, bool loop);
  void ApplyMusicVolume();
  static void MeterCallback(void* self, uint8_t* stream, int bytes);

  const Time& clock_;
  AudioConfig config_;
  bool open_ = false;
  bool muted_ = false;
  std::atomic<bool> paused_{false};
  float musicVolume_ = 1.0f;
  int bytesPerSecond_ = 0;  // of decoded clips, in the device's format
  std::map<std::string, Clip, std::less<>> clips_;
  std::map<std::string, Music, std::less<>> music_;
  Mix_Music* currentMusic_ = nullptr;
  Mix_Music* pendingMusic_ = nullptr;  // asked for while paused
  bool pendingLoop_ = true;
  uint64_t musicStart_ = 0;  // the start number of the current music; 0 = none
  uint64_t musicStartCount_ = 0;
  std::string_view musicName_;    // the current music's key in music_
  std::vector<uint64_t> starts_;  // per channel: startCount_ when its current sound started
  uint64_t startCount_ = 0;
  std::vector<PlayedSound> played_;
  std::atomic<int32_t> peak_{0};  // in 1/32768 units
  std::atomic<uint64_t> mixedBlocks_{0};
};

}  // namespace cs
