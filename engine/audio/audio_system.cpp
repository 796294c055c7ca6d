/*
 * Turns clip names into mixer playback: a name is resolved to a file, loaded into a table on first
 * use, then played on a channel or as the music stream. Failed loads stay in the tables too, which
 * is what limits them to one error line. Starts are numbered by counters that only grow, and a
 * voice is matched against the number now held by its channel or by the music. Without a device
 * the same paths run up to the mixer calls and stop there.
 */
#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace cs {
namespace {

// SDL_mixer keeps one device and one set of channels per process; a second system would
// silently share (and then close) the first one's.
AudioSystem* gDeviceOwner = nullptr;

float ClampVolume(float v) {
  if (!(v > 0.0f)) return 0.0f;  // also NaN
  return v < 1.0f ? v : 1.0f;
}

// Maps 0..1 onto the mixer's integer range, rounding to nearest: 0.5 becomes 64 of 128.
int MixerVolume(float v) {
  return static_cast<int>(std::lround(ClampVolume(v) * MIX_MAX_VOLUME));
}

int BytesPerSample(Uint16 format) {
  return SDL_AUDIO_BITSIZE(format) / 8;
}

}  // namespace

AudioSystem::AudioSystem(const Time& clock, AudioConfig config)
    : clock_(clock), config_(std::move(config)) {
  // At least one channel must exist, or TakeChannel would find no oldest one to cut off.
  config_.channels = std::max(config_.channels, 1);
  played_.reserve(kPlayLogCapacity);
  open_ = OpenDevice();
}

AudioSystem::~AudioSystem() {
  CloseDevice();
}

// ---- Device -------------------------------------------------------------------------------

bool AudioSystem::OpenDevice() {
  // Checked before SDL is touched, so a second system leaves the first one's device and driver
  // hint as they are.
  if (gDeviceOwner) {
    log::Error("audio: another AudioSystem already holds the device; this one plays silent");
    return false;
  }
  if (config_.driver.empty()) {
    // Hints are process-wide, so an override set by an earlier system has to be cleared here. The
    // other branch uses override priority so that the configured driver beats the environment
    // variable.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  } else {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, config_.driver.c_str(), SDL_HINT_OVERRIDE);
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::Error("audio: no audio device ({}); the game plays silent", SDL_GetError());
    return false;
  }
  // OGG support is optional: without it .ogg clips fail to decode with their own error line.
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(config_.frequency, MIX_DEFAULT_FORMAT, 2, config_.blockFrames) != 0) {
    log::Error("audio: cannot open the audio device ({}); the game plays silent", Mix_GetError());
    // Undo the two initialisations above by hand: CloseDevice returns early while open_ is false.
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  // The device may have opened with other values than those asked for, so the byte rate comes from
  // what it reports. Stereo 16-bit at 44100 Hz gives 44100 * 2 * 2 = 176400.
  Mix_QuerySpec(&frequency, &format, &channels);
  bytesPerSecond_ = frequency * channels * BytesPerSample(format);
  Mix_AllocateChannels(config_.channels);
  starts_.assign(static_cast<size_t>(config_.channels), 0);
  Mix_MasterVolume(MIX_MAX_VOLUME);
  Mix_VolumeMusic(MIX_MAX_VOLUME);
  if (config_.meterOutput) Mix_SetPostMix(&AudioSystem::MeterCallback, this);
  gDeviceOwner = this;
  return true;
}

// The order matters: the meter callback is detached first because it holds `this`, playback halts
// before the clips it reads are freed, and clips are freed while the mixer is still open. A silent
// system returns at once and so cannot close a device owned by another.
void AudioSystem::CloseDevice() {
  if (!open_) return;
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  for (auto& [name, clip] : clips_)
    if (clip.chunk) Mix_FreeChunk(clip.chunk);
  for (auto& [name, music] : music_)
    if (music.music) Mix_FreeMusic(music.music);
  clips_.clear();
  music_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gDeviceOwner = nullptr;
  open_ = false;
}

// Runs on the audio thread once per mixed block and touches only the two atomics of the system.
void AudioSystem::MeterCallback(void* self, uint8_t* stream, int bytes) {
  auto* audio = static_cast<AudioSystem*>(self);
  // MIX_DEFAULT_FORMAT is signed 16-bit in the machine's byte order.
  const auto* samples = reinterpret_cast<const int16_t*>(stream);
  // Held in 32 bits because the absolute value of -32768 does not fit in 16.
  int32_t peak = 0;
  for (int i = 0; i < bytes / 2; ++i)
    peak = std::max(peak, std::abs(static_cast<int32_t>(samples[i])));
  int32_t old = audio->peak_.load(std::memory_order_relaxed);
  // Raises the stored peak only if this block is louder. A failed exchange reloads `old`, so the
  // loop tests again against whatever TakeOutputPeak has just written.
  while (peak > old && !audio->peak_.compare_exchange_weak(old, peak, std::memory_order_relaxed)) {
  }
  // Release pairs with the acquire load in mixedBlocks(): a reader that sees this block counted
  // also sees its peak.
  audio->mixedBlocks_.fetch_add(1, std::memory_order_release);
}

float AudioSystem::TakeOutputPeak() {
  // Reading and resetting are one atomic step, so a peak stored in between is not lost. A stored
  // 16384 reads as 0.5.
  return static_cast<float>(peak_.exchange(0, std::memory_order_acq_rel)) / 32768.0f;
}

// ---- Clips ----------------------------------------------------------------------------------

std::string AudioSystem::ResolvePath(std::string_view name, const char* what) {
  namespace fs = std::filesystem;
  // Subfolders are allowed, so "music/harbour" passes, while an empty name, an absolute path or
  // one with a ".." part is refused before the disk is touched.
  const fs::path relative(name);
  bool safe = !name.empty() && relative.is_relative();
  for (const fs::path& part : relative)
    if (part == "..") safe = false;
  if (!safe) {
    log::Error("audio: {} name '{}' must be a plain name under the sounds folder", what, name);
    return {};
  }
  std::error_code ec;
  for (const char* extension : {".wav", ".ogg"}) {
    fs::path path = fs::path(config_.soundsDir) / relative;
    // Appends instead of replacing an extension, so the name "hit.v2" looks for "hit.v2.wav".
    path += extension;
    if (!config_.soundsDir.empty() && fs::is_regular_file(path, ec)) return path.string();
  }
  log::Error("audio: {} '{}' not found (looked for {}.wav and .ogg in '{}')", what, name, name,
             config_.soundsDir);
  return {};
}

// Returns an entry even on failure, so callers must check `usable` or `chunk`. Map nodes do not
// move, which lets the play log keep views of the keys while other clips are added.
std::map<std::string, AudioSystem::Clip, std::less<>>::iterator AudioSystem::FindOrLoad(
    std::string_view name) {
  auto it = clips_.find(name);
  if (it != clips_.end()) return it;
  Clip clip;
  const std::string path = ResolvePath(name, "sound");
  if (!path.empty() && !open_) {
    clip.usable = true;  // silent: the file is there, which is all that can be known
  } else if (!path.empty()) {
    // NOTE: Mix_LoadWAV leaks its file handle on a file too short to identify (SDL_mixer
    // 2.6.2); holding the handle ourselves closes it either way.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    clip.chunk = file ? Mix_LoadWAV_RW(file, 0) : nullptr;
    if (file) SDL_RWclose(file);
    clip.usable = clip.chunk != nullptr;
    if (!clip.usable)
      log::Error("audio: sound '{}' ({}) cannot be decoded: {}", name, path, Mix_GetError());
  }
  return clips_.emplace(std::string(name), clip).first;
}

bool AudioSystem::Preload(std::string_view clip) {
  // The empty name is stopped here because FindOrLoad would log it as an error.
  return !clip.empty() && FindOrLoad(clip)->second.usable;
}

int AudioSystem::PreloadAll() {
  namespace fs = std::filesystem;
  if (config_.soundsDir.empty()) return 0;
  std::error_code ec;
  std::vector<std::string> names;
  // Lists the top folder only; clips in subfolders still load on first use.
  for (fs::directory_iterator it(config_.soundsDir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() == ".wav" || p.extension() == ".ogg") names.push_back(p.stem().string());
  }
  if (ec)
    log::Error("audio: cannot list the sounds folder '{}': {}", config_.soundsDir, ec.message());
  // Directory order is unspecified. Sorting makes load and log order repeatable and puts equal
  // names side by side, as std::unique needs.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());  // a.wav beside a.ogg
  int usable = 0;
  for (const std::string& name : names)
    usable += Preload(name) ? 1 : 0;
  return usable;
}

float AudioSystem::ClipSeconds(std::string_view clip) {
  if (clip.empty() || bytesPerSecond_ == 0) return 0.0f;
  const Clip& c = FindOrLoad(clip)->second;
  if (!c.chunk) return 0.0f;
  // Chunks are already converted to the device's format, so bytes divide straight into seconds:
  // 88200 bytes at 176400 per second is 0.5.
  return static_cast<float>(c.chunk->alen) / static_cast<float>(bytesPerSecond_);
}

// ---- One-shots --------------------------------------------------------------------------

int AudioSystem::TakeChannel() {
  const int free = Mix_GroupAvailable(-1);
  if (free >= 0) return free;
  // NOTE: not Mix_GroupOldest: it orders by millisecond ticks, and two hits in one frame start
  // in the same millisecond. The start sequence orders them exactly.
  int oldest = -1;
  for (int ch = 0; ch < config_.channels; ++ch)
    if (oldest < 0 || starts_[static_cast<size_t>(ch)] < starts_[static_cast<size_t>(oldest)])
      oldest = ch;
  // With starts 7, 5, 6 channel 1 is halted, and it is idle when the caller sets its volume.
  Mix_HaltChannel(oldest);
  return oldest;
}

void AudioSystem::Record(std::string_view clip, float volume) {
  // Drops the oldest 512 entries at once when 1024 are held, so the shift is rare and the reserved
  // storage never grows.
  if (played_.size() == kPlayLogCapacity)
    played_.erase(played_.begin(), played_.begin() + kPlayLogCapacity / 2);
  played_.push_back({clip, volume, clock_.frameCount(), muted_});
}

SoundVoice AudioSystem::PlayOneShot(std::string_view clip, float volume) {
  if (clip.empty() || paused_) return {};
  const auto it = FindOrLoad(clip);
  if (!it->second.usable) return {};
  volume = ClampVolume(volume);
  // Logged before the device check so that silent runs record too. The table's key is passed, not
  // the caller's view, because the log outlives the call.
  Record(it->first, volume);
  if (!it->second.chunk) return {};  // silent device
  const int channel = TakeChannel();
  if (channel < 0) return {};
  // The channel is idle now, so its volume is set before a single sample of the clip is mixed.
  Mix_Volume(channel, MixerVolume(volume));
  if (Mix_PlayChannel(channel, it->second.chunk, 0) < 0) return {};
  // Numbered only after a successful start. The new number makes voices from earlier sounds on
  // this channel stale.
  starts_[static_cast<size_t>(channel)] = ++startCount_;
  return {channel, startCount_};
}

bool AudioSystem::IsPlaying(SoundVoice voice) const {
  if (!open_ || voice.channel < 0 || voice.channel >= config_.channels) return false;
  // A voice for channel 2 with start 5 reads false once that channel holds start 9, even though
  // something is playing there.
  return starts_[static_cast<size_t>(voice.channel)] == voice.start &&
         Mix_Playing(voice.channel) != 0;
}

void AudioSystem::Stop(SoundVoice voice) {
  if (IsPlaying(voice)) Mix_HaltChannel(voice.channel);
}

// ---- Music ----------------------------------------------------------------------------------

std::map<std::string, AudioSystem::Music, std::less<>>::iterator AudioSystem::FindOrLoadMusic(
    std::string_view name) {
  auto it = music_.find(name);
  if (it != music_.end()) return it;
  Music music;
  const std::string path = ResolvePath(name, "music");
  if (!path.empty() && open_) {
    music.music = Mix_LoadMUS(path.c_str());
    if (!music.music)
      log::Error("audio: music '{}' ({}) cannot be decoded: {}", name, path, Mix_GetError());
  }
  music.usable = !path.empty() && (music.music || !open_);
  return music_.emplace(std::string(name), music).first;
}

MusicVoice AudioSystem::PlayMusic(std::string_view music, bool loop) {
  return StartOrQueueMusic(music, loop, nullptr);
}

MusicVoice AudioSystem::PlayMusic(std::string_view music, bool loop, float volume) {
  return StartOrQueueMusic(music, loop, &volume);
}

MusicVoice AudioSystem::StartOrQueueMusic(std::string_view name, bool loop, const float* volume) {
  if (name.empty()) return {};
  const auto it = FindOrLoadMusic(name);
  Mix_Music* m = it->second.music;
  // Leaves before any state changes, so a failed request keeps the current music, its volume and
  // its voice. A silent device also ends here, since it loads no music.
  if (!m) return {};
  // Set before the stream starts, so that not one block is mixed at the old music's volume.
  if (volume) musicVolume_ = ClampVolume(*volume);
  musicName_ = it->first;
  // Older voices go stale at once, even if the new music has to wait for Resume.
  musicStart_ = ++musicStartCount_;
  if (paused_) {
    // There is one waiting slot: a second request while paused replaces the first.
    pendingMusic_ = m;
    pendingLoop_ = loop;
  } else {
    StartMusic(m, loop);
  }
  return {musicStart_};
}

void AudioSystem::StartMusic(Mix_Music* music, bool loop) {
  Mix_HaltMusic();
  // Applied between halt and play, so the old music does not change volume while it is still
  // heard.
  ApplyMusicVolume();
  // If the start fails the pointer becomes null, so musicPlaying() is false although the caller
  // holds a numbered voice.
  currentMusic_ = Mix_PlayMusic(music, loop ? -1 : 0) == 0 ? music : nullptr;
}

void AudioSystem::StopMusic() {
  pendingMusic_ = nullptr;
  currentMusic_ = nullptr;
  // Zero matches no valid voice. The counter itself is not reset, so later music cannot reuse an
  // old number.
  musicStart_ = 0;
  musicName_ = {};
  if (open_) Mix_HaltMusic();
}

void AudioSystem::StopMusic(MusicVoice voice) {
  if (voice.valid() && voice.start == musicStart_) StopMusic();
}

void AudioSystem::SetMusicVolume(float volume) {
  musicVolume_ = ClampVolume(volume);
  ApplyMusicVolume();
}

void AudioSystem::ApplyMusicVolume() {
  if (open_) Mix_VolumeMusic(muted_ ? 0 : MixerVolume(musicVolume_));
}

bool AudioSystem::musicPlaying() const {
  // Music waiting for Resume counts as playing.
  return open_ && (pendingMusic_ || (currentMusic_ && Mix_PlayingMusic() != 0));
}

bool AudioSystem::IsPlaying(MusicVoice voice) const {
  return voice.valid() && voice.start == musicStart_ && musicPlaying();
}

std::string_view AudioSystem::musicClip() const {
  return musicPlaying() ? musicName_ : std::string_view();
}

// ---- Global state ---------------------------------------------------------------------------

void AudioSystem::StopAll() {
  StopMusic();
  if (open_) Mix_HaltChannel(-1);
}

void AudioSystem::SetMuted(bool muted) {
  // Stored before the device check so that the play log shows muting in silent runs as well.
  muted_ = muted;
  if (!open_) return;
  // The master volume scales every channel at mixing time, so each one-shot keeps its own volume
  // for when sound comes back; music has a volume of its own.
  Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
  ApplyMusicVolume();
}

void AudioSystem::Pause() {
  // The atomic exchange lets one call through per pause, even if two threads ask together.
  if (paused_.exchange(true)) return;
  if (!open_) return;
  Mix_Pause(-1);
  Mix_PauseMusic();
}

void AudioSystem::Resume() {
  if (!paused_.exchange(false)) return;
  if (!open_) return;
  Mix_Resume(-1);
  Mix_ResumeMusic();
  // Clearing the slot while taking it keeps the next Resume from starting the same music again.
  if (pendingMusic_) StartMusic(std::exchange(pendingMusic_, nullptr), pendingLoop_);
}

}  // namespace cs
