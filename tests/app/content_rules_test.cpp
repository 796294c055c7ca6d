// Rules the shipped content keeps so that the game plays it as designed.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/game_world.h"
#include "engine/core/scene_object.h"
#include "game/fx/sound_manager.h"

namespace cs::app {
namespace {

// Length comes from the decoded data: bytes divided by the size of one sample frame times the
// sample rate. For 16-bit mono at 44100 Hz a frame is 2 bytes, so 88200 bytes make 1 s. A file
// that does not load gives -1, which the caller's check for a positive length catches.
float WavSeconds(const std::string& path) {
  SDL_AudioSpec format;
  Uint8* buffer = nullptr;
  Uint32 bytes = 0;
  if (!SDL_LoadWAV(path.c_str(), &format, &buffer, &bytes)) return -1;
  SDL_FreeWAV(buffer);
  const int frameBytes = (SDL_AUDIO_BITSIZE(format.format) / 8) * format.channels;
  return static_cast<float>(bytes) / static_cast<float>(frameBytes * format.freq);
}

// A one-shot sound's object is destroyed after its lifetime: a longer clip would be cut off.
TEST(ShippedContent, EverySoundFitsTheLifetimeOfItsObject) {
  GameContent content;
  std::vector<std::string> errors;
  ASSERT_TRUE(content.Load(DefaultContentDir(), errors)) << ::testing::PrintToString(errors);
  const Template* scene = content.library->Load(content.sceneList.front(), errors);
  ASSERT_NE(scene, nullptr);
  std::vector<curveshot::SoundManager*> managers;
  scene->holder().GetComponentsInChildren(managers, true);
  ASSERT_EQ(managers.size(), 1u);
  const curveshot::SoundManager& sound = *managers[0];

  struct Case {
    std::string clip;
    float lifetime;
  };
  // These lifetimes, in seconds, are written out here and not read from the sound manager, so they
  // must change together with the code that destroys the objects.
  std::vector<Case> cases = {
      {sound.doneDraw.name, 1}, {sound.win.name, 2}, {sound.explosion.name, 1}};
  for (const auto& hit : sound.hits)
    cases.push_back({hit.name, 1});
  for (const auto& pitch : sound.doneDrawPitches)
    cases.push_back({pitch.name, 1});
  ASSERT_FALSE(sound.hits.empty()) << "a hit must always find a clip";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    const float seconds = WavSeconds(content.dir + "/sounds/" + c.clip + ".wav");
    // A missing or empty clip ends the test here, while a clip that is too long is reported and
    // the loop goes on. A clip exactly as long as its lifetime passes.
    ASSERT_GT(seconds, 0) << SDL_GetError();
    EXPECT_LE(seconds, c.lifetime);
  }
}

}  // namespace
}  // namespace cs::app
