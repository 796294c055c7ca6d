// SoundPlayer: the component of one-shot sound objects, in a world with an audio system.
#include "engine/audio/sound_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio_test_files.h"
#include "engine/content/builtin_components.h"
#include "engine/content/instantiate.h"
#include "engine/content/template_library.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs::test {
namespace {

// Follows a SoundPlayer from the creation of its object to the end of its sound: it plays on
// activation or on request, holds the voice of its latest play, and stops that voice when it is
// replayed, stopped, disabled or loses its object. The stage adds one ten second clip, so a sound
// that is no longer playing was cut off and did not simply run out. The audio system's played()
// list shows how often and how loudly a clip was asked for.
struct Stage : PlayerStage {
  Stage() { dir.WriteTone("long", 10.0f); }
  SoundPlayer* Make(const char* clip, float volume, bool playOnCreate) {
    return Add<SoundPlayer>("Sound", clip, volume,
                            [playOnCreate](SoundPlayer& p) { p.playOnCreate = playOnCreate; });
  }
};

TEST(SoundPlayer, PlaysItsClipOnceWhenCreated) {
  Stage s;
  // Begins frame 0 before the object exists, so the play has a definite frame to be recorded
  // under.
  s.Frame();
  SoundPlayer* p = s.Make("long", 0.5f, true);
  // Further frames must not start the clip again; the list still holds one entry, from frame 0.
  s.Frame();
  s.Frame();
  ASSERT_EQ(s.audio->played().size(), 1u);
  EXPECT_EQ(s.audio->played()[0].clip, "long");
  EXPECT_EQ(s.audio->played()[0].volume, 0.5f);
  EXPECT_EQ(s.audio->played()[0].frame, 0);
  EXPECT_TRUE(p->isPlaying());
}

TEST(SoundPlayer, WithoutPlayOnCreateItWaitsForPlay) {
  Stage s;
  SoundPlayer* p = s.Make("long", 1.0f, false);
  s.Frame();
  EXPECT_TRUE(s.audio->played().empty());
  EXPECT_TRUE(p->object().SendMessage("Play"));
  EXPECT_TRUE(p->isPlaying());
  // Copied before the replay, after which voice() refers to the new sound.
  const SoundVoice first = p->voice();
  p->Play();
  EXPECT_FALSE(s.audio->IsPlaying(first)) << "a replay cuts its own earlier sound off";
  EXPECT_TRUE(p->object().SendMessage("Stop"));
  EXPECT_FALSE(p->isPlaying());
  // Stopping a sound does not remove it from the record: both the first play and the replay
  // remain.
  EXPECT_EQ(s.audio->played().size(), 2u);
}

TEST(SoundPlayer, ItsSoundEndsWithItsObject) {
  struct Case {
    const char* name;
    void (*end)(World&, SoundPlayer&);
  };
  const std::vector<Case> cases = {
      {"destroyed", [](World& w, SoundPlayer& p) { w.Destroy(&p.object()); }},
      {"deactivated", [](World&, SoundPlayer& p) { p.object().SetActive(false); }},
      {"disabled", [](World&, SoundPlayer& p) { p.SetEnabled(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage s;
    SoundPlayer* p = s.Make("long", 1.0f, true);
    // Valid straight after Make, with no frame run, as the sound starts when the object is
    // activated. The copy is needed because the player may no longer exist at the final check.
    const SoundVoice voice = p->voice();
    ASSERT_TRUE(s.audio->IsPlaying(voice));
    c.end(s.world, *p);
    s.Frame();
    EXPECT_FALSE(s.audio->IsPlaying(voice));
  }
}

TEST(SoundPlayer, WithoutAnAudioSystemOrAClipItIsQuiet) {
  LogCapture capture;
  {
    World world;
    // The object is active from the start and its clip is still unnamed, so the explicit Play
    // below is the call that meets a named clip and no audio system.
    auto* p = world.CreateObject("Sound")->AddComponent<SoundPlayer>();
    p->clip.name = "long";
    p->Play();
    EXPECT_FALSE(p->isPlaying());
    world.RunFrame(1.0f / 60);
  }
  Stage s;
  SoundPlayer* p = s.Make("", 1.0f, true);
  // Creation has already tried the empty name once; this asks again by hand, and both must pass
  // without a record or a log line.
  p->Play();
  EXPECT_FALSE(p->isPlaying());
  EXPECT_TRUE(s.audio->played().empty());
  EXPECT_TRUE(capture.lines().empty());
}

TEST(SoundPlayer, ATemplateNamesItsClipVolumeAndStart) {
  Stage s;
  // Leaves out playOnCreate and is expected to play, so the default is to start on creation. The
  // second template differs by switching that off.
  s.dir.Write("hit.json", R"({"version": 1, "root": {"name": "Hit", "components": [
      {"type": "SoundPlayer", "fields": {"clip": "long", "volume": 0.25}}]}})");
  s.dir.Write("quiet.json", R"({"version": 1, "root": {"name": "Quiet", "components": [
      {"type": "SoundPlayer", "fields": {"clip": "long", "playOnCreate": false}}]}})");
  ComponentRegistry registry;
  RegisterEngineComponents(registry);
  // The templates sit in the same temporary folder as the clips, so they are removed along with
  // it.
  TemplateLibrary library(registry, s.dir.path());
  std::vector<std::string> errors;
  const Template* hit = library.Load("hit.json", errors);
  const Template* quiet = library.Load("quiet.json", errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  Instantiate(s.world, *hit);
  Instantiate(s.world, *quiet);
  // Two objects were created but one sound was asked for. Its volume of 0.25 shows that it came
  // from the first template.
  ASSERT_EQ(s.audio->played().size(), 1u);
  EXPECT_EQ(s.audio->played()[0].volume, 0.25f);
}

}  // namespace
}  // namespace cs::test
