// How quickly a throw answers the finger: the disc must leave the hand a few frames after the
// release, or the game feels laggy and the player's lead on a runner goes wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/animation_library.h"
#include "tests/app/game_fixture.h"

namespace cs::app {
namespace {

// Frames at 60 fps from the frame of the release to the frame the disc appears: 0.10-0.12 s.
constexpr int kFirstFrame = 6, kLastFrame = 7;

TEST(ThrowClips, EachThrowReleasesOnceQuicklyAndSettlesAfterwards) {
  AnimationLibrary library(DefaultContentDir());
  for (const char* name : {"throw_right", "throw_left"}) {
    SCOPED_TRACE(name);
    const auto clip = library.Clip(name);
    ASSERT_NE(clip, nullptr);
    std::vector<float> shoots;
    for (const ClipEvent& e : clip->events)
      if (e.name == "Shoot") shoots.push_back(e.time);
    ASSERT_EQ(shoots.size(), 1u) << "one disc per throw";
    // The model's animator takes the throw in the frame after the release (the aim curve sets
    // the flag after the animator has run) and plays a frame's time each frame from there.
    EXPECT_GT(shoots[0], (kFirstFrame - 1) / 60.0f) << "a wind-up comes before the release";
    EXPECT_LE(shoots[0], kLastFrame / 60.0f);
    const float followThrough = clip->duration - shoots[0];
    EXPECT_GE(followThrough, 0.4f) << "the arm and torso carry through, then settle";
    EXPECT_LE(followThrough, 0.55f);
  }
  EXPECT_TRUE(library.problems().empty()) << ::testing::PrintToString(library.problems());
}

TEST_F(GameScenario, TheDiscLeavesTheHandSixOrSevenFramesAfterTheRelease) {
  struct Case {
    const char* name;
    int heldFrames;   // aiming runs at half speed until the release
    int framesAfter;  // the next release, this many frames after the disc of the one before
  };
  // A tap, a long aim, and quick throws that each catch the one before in its follow-through.
  const std::vector<Case> cases = {
      {"a tap", 1, 30}, {"a long aim", 40, 30}, {"right after a throw", 2, 1}, {"again", 8, 4}};
  PlayTestLevels({"quiet"});
  StartLevel();
  session_->Frames(30);
  std::vector<Ref<SceneObject>> seen;  // discs of earlier throws (the oldest end meanwhile)
  const auto newDisc = [&] {
    for (SceneObject* disc : Discs())
      if (std::find(seen.begin(), seen.end(), Ref<SceneObject>(disc)) == seen.end()) {
        seen.emplace_back(disc);
        return true;
      }
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Throw(0.5f, 0.6f, c.heldFrames);
    ASSERT_FALSE(newDisc()) << "not in the frame of the release";
    int frames = 0;
    while (frames < 90) {
      session_->Frame();
      ++frames;
      if (newDisc()) break;
    }
    EXPECT_GE(frames, kFirstFrame);
    EXPECT_LE(frames, kLastFrame);
    session_->Frames(c.framesAfter);
  }
}

}  // namespace
}  // namespace cs::app
