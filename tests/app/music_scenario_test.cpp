// Background music in the shipped game: each level plays its theme's loop from the moment it is
// shown, a failure fades it out, the retry and the next level start theirs, and the sound switch
// silences it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/audio/music_player.h"
#include "engine/content/template_library.h"
#include "engine/ui/button.h"
#include "game/fx/level_music.h"
#include "game_fixture.h"

namespace cs::app {
namespace {

using curveshot::LevelMusic;
using curveshot::SoundManager;

// The helpers look at the music from three sides that must agree: the player the sound manager
// holds, the MusicPlayer children under it, and the clip the audio system reports. They go through
// the running session and its singletons, so a test calls Play before using any of them.
class MusicScenario : public GameScenario {
 public:
  AudioSystem& Audio() { return *AudioSystem::Of(session_->world()); }
  // Null while no music is held, as after a finished fade or with the sound off, so tests check it
  // before dereferencing.
  MusicPlayer* Music() const { return SoundManager::Instance()->audioSourceBG.get(); }
  std::string LevelClip() const { return Level().object().GetComponent<LevelMusic>()->clip.name; }
  // The music objects under the sound manager, however many there are.
  int MusicObjects() const {
    int n = 0;
    const SceneObject& holder = SoundManager::Instance()->object();
    // Counts direct children, so a player left behind by a level change shows up here even when
    // audioSourceBG already points to the new one.
    for (size_t i = 0; i < holder.childCount(); ++i)
      n += holder.child(i)->GetComponent<MusicPlayer>() != nullptr ? 1 : 0;
    return n;
  }
  // Frames until the game manager holds a level other than `before`.
  int FramesUntilNewLevel(const LevelController* before) {
    // `before` is only compared by address, never dereferenced, so it may be destroyed during the
    // wait. Gives up after 240 frames.
    return FramesUntil([&] { return Manager().CurrentLevel() != before; }, 240);
  }
};

TEST_F(MusicScenario, EveryLevelNamesAThemeLoopThatShips) {
  Play();
  // A set, so two levels that share a clip count once.
  std::set<std::string> loops;
  for (const TemplateRef& level : Manager().m_Levels) {
    SCOPED_TRACE(level.path);
    ASSERT_NE(level.resolved, nullptr);
    const auto* music = level.resolved->root().GetComponent<LevelMusic>();
    ASSERT_NE(music, nullptr) << "the level's root carries its LevelMusic";
    EXPECT_TRUE(Audio().PlayMusic(music->clip.name).valid()) << music->clip.name;
    loops.insert(music->clip.name);
  }
  EXPECT_GE(loops.size(), 6u) << "a loop of its own for every theme";
}

TEST_F(MusicScenario, TheMenuViewAlreadyPlaysTheLevelsLoopAndTheSpareStaysSilent) {
  Play();
  MusicPlayer* music = Music();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->clip.name, LevelClip());
  EXPECT_EQ(LevelClip(), "music/courtyard");
  EXPECT_TRUE(music->loop);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(Audio().musicClip(), LevelClip());
  EXPECT_EQ(MusicObjects(), 1) << "the spare copy never starts any";
  session_->Frames(30);
  EXPECT_FLOAT_EQ(music->volume, SoundManager::Instance()->volumeBG) << "faded in";
  StartLevel();
  EXPECT_EQ(Music(), music) << "starting play keeps the music going";
}

TEST_F(MusicScenario, AFailFadesTheMusicOutAndTheRetryStartsItAgain) {
  Play();
  StartLevel();
  // Lets the fade-in end first, so that the fade-out starts from full volume.
  session_->Frames(30);
  MusicPlayer* music = Music();
  ASSERT_NE(music, nullptr);
  Level().FailLevel();
  // At 60 frames a second 29 frames are about 0.483 s, just inside the 0.5 s fade: the player
  // still exists but is almost silent. Two more make 31 frames, about 0.517 s, and it is gone.
  session_->Frames(29);
  ASSERT_EQ(Music(), music);
  EXPECT_LT(music->volume, 0.01f) << "nearly faded out";
  session_->Frames(2);
  EXPECT_EQ(Music(), nullptr) << "its object is gone after 0.5 s";
  EXPECT_EQ(MusicObjects(), 0);
  EXPECT_FALSE(Audio().musicPlaying());

  // Taken before the reload, because Level() gives the new controller once the retry is in place.
  LevelController* failed = &Level();
  Manager().LoadReplayLevel();
  ASSERT_GT(FramesUntilNewLevel(failed), 0);
  session_->Frame();
  ASSERT_NE(Music(), nullptr) << "the retry plays the level's music again";
  EXPECT_TRUE(Music()->isPlaying());
  EXPECT_EQ(Music()->clip.name, LevelClip());
  EXPECT_EQ(MusicObjects(), 1);
}

TEST_F(MusicScenario, TheNextLevelPlaysItsOwnTheme) {
  Play();
  // A copy of the name: LevelClip() reads whichever level is current, so after the change it
  // answers for the next one.
  const std::string first = LevelClip();
  LevelController* before = &Level();
  Manager().LoadNextLevelIndex();
  ASSERT_GT(FramesUntilNewLevel(before), 0);
  session_->Frame();
  ASSERT_NE(Music(), nullptr);
  EXPECT_NE(LevelClip(), first);
  EXPECT_EQ(Audio().musicClip(), LevelClip());
  EXPECT_EQ(MusicObjects(), 1) << "the old theme gave way at once";
}

TEST_F(MusicScenario, WithSoundOffNoMusicPlaysUntilTheButtonTurnsItOn) {
  GameSession::Config config;
  // As if the saved setting were off: the HUD has read it by the time the scene is loaded.
  config.onLoaded = [](World&) { SoundManager::AllowSound = false; };
  Play(config);
  session_->Frames(5);
  EXPECT_EQ(Music(), nullptr);
  EXPECT_FALSE(Audio().musicPlaying());

  // The same button turns the sound on here and off again below; each click gets one frame to take
  // effect before the music is checked.
  Hud().btnSound->Click();
  session_->Frame();
  ASSERT_NE(Music(), nullptr) << "switched on: the level's music starts";
  EXPECT_TRUE(Music()->isPlaying());
  EXPECT_EQ(Music()->clip.name, LevelClip());

  Hud().btnSound->Click();
  session_->Frame();
  EXPECT_EQ(Music(), nullptr) << "switched off: silent at once";
  EXPECT_FALSE(Audio().musicPlaying());
}

}  // namespace
}  // namespace cs::app
