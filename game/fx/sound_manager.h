#pragma once
// SoundManager: the game's sounds. One-shots (a hit, the throw, a won level, a drum's blast),
// each on its own short-lived object so that they overlap, and the level's background music.
// AllowSound silences all of them.
//
// One-shots:
// - A one-shot is a child "OneShotSound" of the manager's object with a SoundPlayer, destroyed
//   after its lifetime of game time (hits, the throw and the blast 1 s, the win 2 s), which cuts
//   the clip.
// - With AllowSound off nothing is created at all; turning it off does not stop sounds playing.
// - A hit picks one of `hits` (volume 0.5); a throw picks `doneDraw` or one of its pitch
//   variants `doneDrawPitches`. Both draw from the manager's own random source, seeded from the
//   world's when the manager is created: sounds never shift the draws the simulation makes, so
//   a run plays the same with sound on or off. With no hit clips authored a hit plays nothing.
//
// Background music:
// - The level's root carries a LevelMusic naming its theme's loop; when the level first runs
//   (created or replayed by the game manager, so the menu view already has music) it sets `BG`
//   and calls PlayBG.
// - PlayBG starts `BG` on `audioSourceBG`, a child "BackgroundMusic" with a looping
//   MusicPlayer, fading in over 0.3 s from silence to `volumeBG`. The same loop already playing
//   keeps playing (a level of the same theme does not restart it); another replaces it at once.
// - StopBG (the level failed) fades the source from its volume to 0 over 0.5 s of game time (a
//   value tween, default easing) and then destroys its object. A second StopBG while it fades
//   changes nothing. Music stopped so stays stopped until the next PlayBG (the retry, or the
//   next level).
// - A won level ducks the music to half under the win jingle; it plays on until the next
//   level's music replaces it.
// - AllowSound turned off silences the music at once (the source is destroyed); turned on
//   again, it starts the level's music afresh unless the level stopped it. With the switch off
//   when the level starts, no source is made at all.
// - One music object per level start; nothing is allocated while it plays.

#include <functional>
#include <vector>

#include "engine/audio/music_player.h"
#include "engine/core/component.h"
#include "engine/core/random.h"

namespace curveshot {

class SoundManager : public cs::Component {
 public:
  CS_COMPONENT(SoundManager)

  /// The first manager created (until it is destroyed), or nullptr.
  static SoundManager* Instance();
  /// The sound switch: true at program start, then the saved "sound" setting.
  static bool AllowSound;

  cs::Asset<cs::AssetKind::kSound> win;       ///< a won level
  cs::Asset<cs::AssetKind::kSound> doneDraw;  ///< the throw
  /// The music PlayBG starts: the level's LevelMusic sets it when the level starts.
  cs::Asset<cs::AssetKind::kSound> BG;
  cs::Asset<cs::AssetKind::kSound> hitSpike;           ///< read by nothing
  std::vector<cs::Asset<cs::AssetKind::kSound>> hits;  ///< one picked at random per hit
  /// The throw at other pitches; a throw picks doneDraw or one of these. [Default: none]
  std::vector<cs::Asset<cs::AssetKind::kSound>> doneDrawPitches;
  cs::Asset<cs::AssetKind::kSound> explosion;  ///< a drum going off
  /// [Limit: 0..1] [Default: 0.6] the music's volume once faded in.
  float volumeBG = 0.6f;

  /// The background-music source while music plays or fades out; not authored.
  cs::Ref<cs::MusicPlayer> audioSourceBG;

  void DescribeFields(cs::FieldVisitor& v) override;

  void PlayHit();
  void PlayShoot();
  void PlayWin();
  void PlayHitSpike();
  void PlayExplosion();
  void PlayBG();
  void StopBG();

  /// [Units: s] Fade of StopBG.
  static constexpr float kFadeOutBG = 0.5f;
  /// [Units: s] Fade of PlayBG.
  static constexpr float kFadeInBG = 0.3f;

 protected:
  void OnCreated() override;
  void OnLateUpdate() override;

 private:
  void PlayRandomHit();
  void PlayOneShot(const cs::Asset<cs::AssetKind::kSound>& clip, float volume, float lifetime);
  // Fades the music source to `to` over `seconds` of game time, replacing a fade under way;
  // `onDone` runs when it gets there (not if the source goes first).
  void FadeBG(float to, float seconds, std::function<void()> onDone = {});
  // Destroys the music source now, fading or not.
  void DropBG();

  cs::Random random_;      // sounds' own draws, apart from the simulation's
  bool bgWanted_ = false;  // the level's music was asked for and not stopped since
  bool bgFading_ = false;  // audioSourceBG is fading out to its end
  bool soundSeen_ = true;  // AllowSound when last looked at, to notice the switch
};

}  // namespace curveshot
