// The Animator component: poses written to bones, cross-fades, rigs without bones, bad names
// and bad assets, state behaviours and the live state shown in dumps.
#include "engine/anim/animator.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "anim_fixture.h"
#include "engine/core/field_json.h"
#include "engine/core/log.h"
#include "scanned_sample.h"

namespace cs::test {
namespace {

using ::testing::HasSubstr;

// Holds the hips at height `y` and turns the arm by `yaw` for the whole second.
std::string HoldClip(float y, float yaw, bool withArm = true) {
  // Both keys of a channel hold the same value, so the pose does not depend on the playback time
  // and any change seen in a test comes from a state change or a fade. The arm's text brings its
  // own leading comma, which keeps the track list valid when it is left out.
  std::string arm = withArm
                        ? R"(, {"bone": "Hips/Arm", "rotation": [[0, 0, )" + std::to_string(yaw) +
                              R"(, 0], [1, 0, )" + std::to_string(yaw) + R"(, 0]]})"
                        : "";
  return R"({"version": 1, "duration": 1, "loop": true, "tracks": [
      {"bone": "Hips", "position": [[0, 0, )" +
         std::to_string(y) + R"(, 0], [1, 0, )" + std::to_string(y) + R"(, 0]]})" + arm + "]}";
}

// `go` is a bool and stays set until cleared, while `back` is a trigger. A test that wants to
// remain in "low" must clear `go` before firing `back`, or "low" would leave for "high" again.
const char* kFadeController = R"({"version": 1,
  "parameters": [{"name": "go", "type": "bool"}, {"name": "back", "type": "trigger"}],
  "states": [{"name": "low", "clip": "low"}, {"name": "high", "clip": "high"}],
  "transitions": [{"from": "low", "to": "high", "when": ["go"], "fade": 0.5},
                  {"from": "high", "to": "low", "when": ["back"], "fade": 0.5}]})";

TEST(Animator, PlaysTheClipOnTheBonesAtItsTime) {
  AnimWorld w;
  AnimWorld::Clip("swing", R"({"version": 1, "duration": 2, "tracks": [
      {"bone": "Hips/Arm", "rotation": [[0, 0, 0, 0], [2, -90, 0, 0]]},
      {"bone": "Hips", "position": [[0, 0, 1, 0], [2, 0, 1.2, 0.4]]}]})");
  AnimWorld::Controller("one", R"({"version": 1, "states": [{"name": "s", "clip": "swing"}]})");
  w.MakeFigure("one");
  w.Play(1.0);
  // The expected pose is computed from the world's clock: at 1 s the arm is pitched by -45 degrees
  // and the hips stand at z 0.2.
  const float t = static_cast<float>(w.world.time().time());
  const Transform& arm = w.Bone("Hips/Arm")->transform();
  EXPECT_NEAR(std::abs(glm::dot(arm.localRotation(), QuatFromEuler({-45.0f * t, 0, 0}))), 1.0f,
              1e-5f);
  EXPECT_NEAR(w.Bone("Hips")->transform().localPosition().z, 0.2f * t, 1e-5f);
  w.Play(2.0);
  // The clip lasts 2 s and does not loop, so by about 3 s it rests on its last key. The pitch of
  // -90 reads back as 270.
  EXPECT_NEAR(EulerFromQuat(arm.localRotation()).x, 270.0f, 1e-3f) << "holds the last key";
  EXPECT_EQ(w.animator->boneCount(), 2u);
}

TEST(Animator, CrossFadesBlendFromTheStillPlayingStateAndFromAFrozenPose) {
  AnimWorld w;
  AnimWorld::Clip("low", HoldClip(1, 0));
  AnimWorld::Clip("high", HoldClip(2, 90));
  AnimWorld::Controller("fade", kFadeController);
  Animator& a = *w.MakeFigure("fade");
  w.Frames(2);
  const Transform& hips = w.Bone("Hips")->transform();
  EXPECT_FLOAT_EQ(hips.localPosition().y, 1);
  a.SetBool("go", true);
  w.Frames(1);  // the transition starts; its first frame is played already
  EXPECT_TRUE(a.isInTransition());
  EXPECT_EQ(a.currentStateName(), "high");
  // One frame of the fade has been played already, so this brings it to 0.25 s of 0.5 s, a weight
  // of one half. Height goes from 1 to 2 and yaw from 0 to 90, giving 1.5 and 45. A single frame
  // moves the fade by 1/30, or 3 degrees, so the tolerances allow less than a frame of error.
  w.Play(0.25 - 1.0 / 60);
  EXPECT_NEAR(hips.localPosition().y, 1.5f, 0.02f) << "halfway through the fade";
  EXPECT_NEAR(EulerFromQuat(w.Bone("Hips/Arm")->transform().localRotation()).y, 45.0f, 1.5f);
  // Interrupted halfway: the next fade starts where the pose stands.
  a.SetBool("go", false);
  // `go` is cleared first, otherwise the animator could return to "high" after reaching "low".
  a.SetTrigger("back");
  w.Frames(1);
  EXPECT_EQ(a.currentStateName(), "low");
  // After one frame the new fade has a weight of 1/30, so the height is about 1.48. Restarting
  // from either state's own pose would show as 2 or 1.
  EXPECT_NEAR(hips.localPosition().y, 1.5f, 0.05f) << "no pop back to either state";
  w.Play(0.6);
  EXPECT_FALSE(a.isInTransition());
  EXPECT_FLOAT_EQ(hips.localPosition().y, 1);
}

// The animated channels of the figure; unanimated ones keep the bind pose (identity).
struct FigurePose {
  Vec3 hips{0};
  Quat arm{1, 0, 0, 0};
  Vec3 armPosition{0};
};

// Handles just the two bones these tests animate. A "Hips" track needs position keys and an arm
// track needs rotation keys, since the scan cannot sample an empty channel. The arm's position is
// optional and otherwise keeps its default of zero.
FigurePose ScannedPose(const AnimationClip& clip, float time) {
  FigurePose p;
  for (const BoneTrack& t : clip.tracks) {
    if (t.bonePath == "Hips") p.hips = ScannedSample(t.position, time);
    if (t.bonePath != "Hips/Arm") continue;
    p.arm = ScannedSample(t.rotation, time);
    if (!t.position.empty()) p.armPosition = ScannedSample(t.position, time);
  }
  return p;
}

// The animator's playback and fade rules written out plainly, posing with ScannedPose.
struct PlaybackModel {
  // The clip is borrowed, so it must outlive the model. `current` needs a clip before the first
  // frame is asked for.
  struct Playing {
    const AnimationClip* clip = nullptr;
    float time = 0;
  };
  // `from` counts only while a fade runs from a state that is still playing. When `fromFrozen` is
  // set, `frozen` is the source instead and `from` is left alone.
  Playing current, from;
  bool fading = false, fromFrozen = false;
  float fadeElapsed = 0, fadeDuration = 0;
  // `last` is the pose returned by the previous frame, blend included, which is what an
  // interrupting fade has to start from.
  FigurePose last, frozen;

  // A fade begun while another is running starts from the frozen last pose. Otherwise the state
  // now playing becomes the source and keeps advancing. A fade of zero cuts straight over and
  // drops any fade in progress.
  void Start(const AnimationClip& clip, float fade) {
    if (fade > 0) {
      fromFrozen = fading;
      if (fading)
        frozen = last;
      else
        from = current;
      fading = true;
      fadeElapsed = 0;
      fadeDuration = fade;
    } else {
      fading = false;
    }
    // This has to follow the copy into `from`, or the fade would start from the new clip instead
    // of the old one.
    current = {&clip, 0};
  }
  // A looping clip subtracts its duration once, which is enough while a step is shorter than the
  // clip: in a 0.5 s loop, 0.49 plus 1/60 becomes about 0.007. Subtracting keeps the remainder,
  // where a reset to zero would lose it. A clip that does not loop is held at its duration.
  static void Advance(Playing& p, float dt) {
    p.time += dt;
    if (p.clip->loop && p.time >= p.clip->duration) p.time -= p.clip->duration;
    p.time = std::min(p.time, p.clip->duration);
  }
  // Both clips advance before posing, so a transition's first frame already shows time `dt`. The
  // returned reference is to `last` and is overwritten by the next call.
  const FigurePose& Frame(float dt) {
    if (fading && !fromFrozen) Advance(from, dt);
    Advance(current, dt);
    last = ScannedPose(*current.clip, current.time);
    if (fading) {
      fadeElapsed += dt;
      // The fade is over on the first frame whose elapsed time reaches the duration, and that
      // frame shows the target pose unblended. A fade of 0.21 s still blends on frame 12 (0.2 s)
      // and ends on frame 13.
      fading = fadeElapsed < fadeDuration;
    }
    if (!fading) return last;
    const FigurePose a = fromFrozen ? frozen : ScannedPose(*from.clip, from.time);
    const float w = std::clamp(fadeElapsed / fadeDuration, 0.0f, 1.0f);
    // The blend is stored back into `last`, so that a fade started on the next step freezes the
    // pose as it was shown.
    last = {glm::mix(a.hips, last.hips, w), glm::slerp(a.arm, last.arm, w),
            glm::mix(a.armPosition, last.armPosition, w)};
    return last;
  }
};

TEST(Animator, PosesFollowTheClipsThroughLoopsJumpsAndEveryKindOfCrossFade) {
  AnimWorld w;
  // Keys close and far apart; "wave" ends early, holds its last rotation key, and has a single
  // key for the arm's position.
  const std::string swingText = R"({"version": 1, "duration": 0.5, "loop": true, "tracks": [
      {"bone": "Hips", "position": [[0, 0, 1, 0], [0.2, 0, 1.1, 0.05], [0.35, 0, 1.05, 0.1],
                                    [0.5, 0, 1, 0]]},
      {"bone": "Hips/Arm", "rotation": [[0, 0, 0, 0], [0.05, 4, 0, 0], [0.15, 10, 3, 0],
                                        [0.3, 60, 20, 0], [0.42, 58, 22, 1], [0.5, 0, 0, 0]]}]})";
  // The rotation's last key is at 0.3 but the clip runs to 0.4, so the arm is held for a while
  // before the clip itself ends.
  const std::string waveText = R"({"version": 1, "duration": 0.4, "loop": false, "tracks": [
      {"bone": "Hips", "position": [[0, 0, 1.2, 0], [0.4, 0, 1.3, 0]]},
      {"bone": "Hips/Arm", "rotation": [[0, 0, 90, 0], [0.1, 0, 95, 0], [0.3, 0, 150, 0]],
       "position": [[0.2, 0, 0.1, 0]]}]})";
  AnimWorld::Clip("swing", swingText);
  AnimWorld::Clip("wave", waveText);
  std::vector<std::string> errors;
  // The model gets its own clips, parsed from the same texts the animator's library received, so
  // both sides play identical keys.
  const AnimationClip swing = ParseClip(nlohmann::json::parse(swingText), "swing", "", errors);
  const AnimationClip wave = ParseClip(nlohmann::json::parse(waveText), "wave", "", errors);
  // Fades that are no whole number of frames, so that the model and the animator agree on the
  // frame each one ends.
  AnimWorld::Controller("pair", R"({"version": 1,
    "parameters": [{"name": "go", "type": "bool"}, {"name": "again", "type": "trigger"}],
    "states": [{"name": "swing", "clip": "swing"}, {"name": "wave", "clip": "wave"}],
    "transitions": [
      {"from": "any", "to": "swing", "when": ["again"], "fade": 0.105, "canTransitionToSelf": true},
      {"from": "swing", "to": "wave", "when": ["go"], "fade": 0.21},
      {"from": "wave", "to": "swing", "when": ["!go"], "fade": 0.155}]})");
  Animator& a = *w.MakeFigure("pair");
  const float dt = 1.0f / 60;
  PlaybackModel model;
  model.current = {&swing, 0};
  struct Step {
    const char* name;
    // Each action gives the animator and the model the same change, and the model is told the fade
    // that the controller's matching transition declares.
    std::function<void()> act;  // before the frames
    int frames;
  };
  // 40 frames are about 0.67 s, which takes the 0.5 s swing over its wrap once.
  const std::vector<Step> steps = {
      {"swing, over its loop", [] {}, 40},
      {"a fade into wave, then wave held at its end",
       [&] {
         // The fade ends on frame 13 and the 0.4 s clip on frame 24, so the remaining frames check
         // the held end pose.
         a.SetBool("go", true);
         model.Start(wave, 0.21f);
       },
       40},
      {"a fade back to swing",
       [&] {
         // This step runs for just 3 frames, 0.05 s of a 0.155 s fade, so that the next step
         // interrupts it.
         a.SetBool("go", false);
         model.Start(swing, 0.155f);
       },
       3},
      {"a fade from the pose frozen mid-fade",
       [&] {
         // The fade back to swing is still running here, so the model takes its frozen branch. The
         // new fade ends on frame 7 of 20, which leaves the following step with no fade to
         // interrupt.
         a.SetTrigger("again");
         model.Start(swing, 0.105f);
       },
       20},
      {"a fade from swing into swing restarted",
       [&] {
         // No fade is running now, so the source is swing at its old time and the target is swing
         // from zero: one clip sampled at two times in the same frame.
         a.SetTrigger("again");
         model.Start(swing, 0.105f);
       },
       15},
      {"a jump back to swing's start",
       [&] {
         // `Play` switches without a fade, which the model expresses as a fade of zero.
         a.Play("swing");
         model.Start(swing, 0);
       },
       10},
  };
  const Transform& hips = w.Bone("Hips")->transform();
  const Transform& arm = w.Bone("Hips/Arm")->transform();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    for (int f = 0; f < step.frames; ++f) {
      SCOPED_TRACE(f);
      w.Frames(1, dt);
      const FigurePose& expected = model.Frame(dt);
      // Checked on every frame, so a fade that ends one frame early or late fails even where the
      // two poses happen to be close.
      EXPECT_EQ(a.isInTransition(), model.fading);
      EXPECT_LE(test::Distance(hips.localPosition(), expected.hips), 1e-4f);
      EXPECT_LE(test::Distance(arm.localRotation(), expected.arm), 1e-4f);
      EXPECT_LE(test::Distance(arm.localPosition(), expected.armPosition), 1e-4f);
    }
  }
}

TEST(Animator, ChannelsTheClipLeavesAloneTakeTheBindPoseAndOtherObjectsAreUntouched) {
  AnimWorld w;
  AnimWorld::Clip("low", HoldClip(1, 0, /*withArm=*/false));
  AnimWorld::Clip("high", HoldClip(2, 90));
  AnimWorld::Controller("fade", kFadeController);
  Animator& a = *w.MakeFigure("fade");
  // The prop hangs below an animated bone, so it lies inside the rig's hierarchy without being
  // named by a track.
  SceneObject* prop = w.world.CreateObject("Prop", w.Bone("Hips"));
  // Set before the first frame is played, so this yaw of 10 is the pose recorded when the animator
  // binds its bones.
  w.Bone("Hips/Arm")->transform().SetLocalEulerAngles({0, 10, 0});  // the bind pose
  a.SetBool("go", true);
  w.Play(1.0);
  EXPECT_NEAR(EulerFromQuat(w.Bone("Hips/Arm")->transform().localRotation()).y, 90, 1e-3f);
  // Turned while the animator is already running. If the animator wrote to this object, the
  // following second of frames would undo the change.
  prop->transform().SetLocalEulerAngles({0, 0, 30});
  a.SetBool("go", false);
  a.SetTrigger("back");
  // One second is longer than the 0.5 s fade, so "low", which has no arm track, is the sole state
  // left to decide the arm's pose.
  w.Play(1.0);
  EXPECT_NEAR(EulerFromQuat(w.Bone("Hips/Arm")->transform().localRotation()).y, 10, 1e-3f)
      << "the arm returns to the pose it had when the bones were bound";
  EXPECT_NEAR(EulerFromQuat(prop->transform().localRotation()).z, 30, 1e-3f)
      << "an object no clip names is never written";
}

TEST(Animator, AControllerOnAnObjectWithoutBonesMovesNothingAndSaysNothing) {
  AnimWorld w;
  AnimWorld::Clip("low", HoldClip(1, 0));
  AnimWorld::Clip("high", HoldClip(2, 90));
  AnimWorld::Controller("fade", kFadeController);
  // Capturing starts before the animator exists, so a warning given while binding would be caught
  // too.
  LogCapture log;
  SceneObject* plain = w.world.CreateObject("Crate");
  SceneObject* lid = w.world.CreateObject("Lid", plain);
  lid->transform().SetLocalPosition({0, 0.5f, 0});
  auto* a = plain->AddComponent<Animator>();
  a->controller.name = "fade";
  w.Frames(3);
  a->SetBool("go", true);
  w.Play(1.0);
  // Not one of the controller's bones exists under this object, and that is accepted silently. A
  // rig that has some of them gets a warning, as the next test shows.
  EXPECT_EQ(a->boneCount(), 0u);
  EXPECT_EQ(a->currentStateName(), "high") << "the state machine still runs";
  EXPECT_EQ(lid->transform().localPosition(), Vec3(0, 0.5f, 0));
  EXPECT_EQ(plain->transform().localPosition(), Vec3(0));
  EXPECT_TRUE(log.lines().empty());
}

TEST(Animator, ARigMissingSomeBonesWarnsOncePerControllerAndPlaysTheRest) {
  AnimWorld w;
  AnimWorld::Clip("low", HoldClip(1, 0));
  AnimWorld::Clip("high", HoldClip(2, 90));
  AnimWorld::Controller("fade", kFadeController);
  LogCapture log;
  // Both objects use one controller and lack the same bone, so a warning given per animator would
  // appear twice.
  for (const char* name : {"A", "B"}) {
    SceneObject* o = w.world.CreateObject(name);
    w.world.CreateObject("Hips", o);  // no Hips/Arm
    o->AddComponent<Animator>()->controller.name = "fade";
  }
  w.Frames(2);
  // B is the object the warning does not name, and its hips still have to be animated.
  EXPECT_FLOAT_EQ(w.world.Find("B/Hips")->transform().localPosition().y, 1);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines.size());
  EXPECT_TRUE(log.Contains(LogLevel::kWarn, "[A] controller 'fade': no bone 'Hips/Arm'"));
}

TEST(Animator, ChangingTheControllerRebindsFromTheRigsOwnPose) {
  AnimWorld w;
  AnimWorld::Clip("low", HoldClip(1, 0));
  AnimWorld::Clip("high", HoldClip(2, 90));
  AnimWorld::Clip("arm", R"({"version": 1, "tracks": [
      {"bone": "Hips/Arm", "rotation": [[0, 0, 0, 30]]}]})");
  AnimWorld::Controller("fade", kFadeController);
  AnimWorld::Controller("arm", R"({"version": 1, "states": [{"name": "s", "clip": "arm"}]})");
  Animator& a = *w.MakeFigure("fade");
  a.SetBool("go", true);
  w.Play(1.0);
  // Makes sure the first controller really moved the hips, since otherwise their return to zero
  // below would prove nothing.
  ASSERT_FLOAT_EQ(w.Bone("Hips")->transform().localPosition().y, 2);
  // Assigning the name is all the caller does. The running animator picks the change up within the
  // next frame.
  a.controller.name = "arm";
  w.Frames(1);
  EXPECT_EQ(a.currentStateName(), "s");
  // The "arm" clip has no hips track, so the height of 2 must be undone from the pose the rig had
  // before the first controller moved it.
  EXPECT_EQ(w.Bone("Hips")->transform().localPosition(), Vec3(0))
      << "bones the new controller leaves alone are back in the rig's pose";
  EXPECT_NEAR(EulerFromQuat(w.Bone("Hips/Arm")->transform().localRotation()).z, 30, 1e-3f);
}

TEST(Animator, WithoutAControllerNameItDoesNothingSilently) {
  AnimWorld w;
  LogCapture log;
  Animator& a = *w.MakeFigure("");
  // With no controller there is no parameter to store the value in, so the call has no effect and
  // the read below gives false.
  a.SetBool("run", true);
  w.Frames(3);
  EXPECT_FALSE(a.GetBool("run"));
  EXPECT_EQ(a.currentStateName(), "");
  EXPECT_TRUE(log.lines().empty());
}

TEST(Animator, UnknownOrMistypedParameterNamesWarnOncePerController) {
  AnimWorld w;
  AnimWorld::Clip("low", HoldClip(1, 0));
  AnimWorld::Clip("high", HoldClip(2, 90));
  AnimWorld::Controller("fade", kFadeController);
  Animator& a = *w.MakeFigure("fade");
  SceneObject* other = w.world.CreateObject("Other");
  auto* b = other->AddComponent<Animator>();
  b->controller.name = "fade";
  LogCapture log;
  // Three rounds through two animators make nine calls with the unknown name and six with the
  // wrong type, yet just two lines may be logged: one for each problem.
  for (int i = 0; i < 3; ++i) {
    a.SetBool("jump", true);
    b->SetBool("jump", true);
    EXPECT_FALSE(a.GetBool("jump"));
    a.SetInteger("go", 2);  // a bool asked as an int
    // A read with the wrong type yields 0, neither the 2 just passed in nor the bool turned into a
    // number.
    EXPECT_EQ(a.GetInteger("go"), 0);
    w.Frames(1);
  }
  EXPECT_FALSE(a.GetBool("go")) << "a mistyped call changes nothing";
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines.size());
  // The prefix names Figure because its animator is the first to ask for 'jump'. The other
  // object's calls add no line of their own.
  EXPECT_TRUE(log.Contains(LogLevel::kWarn, "[Figure] controller 'fade' has no parameter 'jump'"));
  EXPECT_TRUE(log.Contains(LogLevel::kWarn, "parameter 'go' is of type bool, not int"));
  EXPECT_TRUE(a.HasParameter("go"));
  EXPECT_FALSE(a.HasParameter("jump"));
}

TEST(Animator, BadAssetsAreReportedOnceWithTheirFileAndStillPlay) {
  TempContent content;
  content.Write("clips/low.json", HoldClip(1, 0));
  content.Write("clips/empty.json", R"({"version": 1, "duration": 0.5, "tracks": []})");
  // Three problems are planted: state "b" names a clip that does not exist, the first transition
  // tests an undeclared parameter, and "empty" is a clip file without keys. The rest of the graph
  // is sound, so the animator can still go from "a" to "c" to "b".
  content.Write("animators/bad.json", R"({"version": 1,
    "parameters": [{"name": "go", "type": "bool"}],
    "states": [{"name": "a", "clip": "low"}, {"name": "b", "clip": "missing"},
               {"name": "c", "clip": "empty"}],
    "transitions": [{"from": "a", "to": "b", "when": ["goo"]},
                    {"from": "a", "to": "c", "when": ["go"]},
                    {"from": "c", "to": "b", "exitTime": 1}]})");
  AnimWorld w;
  // The controller and its clips are found by name in this directory, not registered as texts
  // through `AnimWorld`.
  AnimationLibrary::Shared().SetContentDir(content.dir());
  LogCapture log;
  Animator& a = *w.MakeFigure("bad");
  SceneObject* second = w.world.CreateObject("Second");
  second->AddComponent<Animator>()->controller.name = "bad";
  w.Play(0.5);
  EXPECT_EQ(a.currentStateName(), "a") << "a transition with an unknown parameter never fires";
  a.SetBool("go", true);
  w.Frames(1);
  EXPECT_EQ(a.currentStateName(), "c");
  // An `exitTime` of 1 means one full pass of the clip. The empty clip declares 0.5 s, so 0.6 s is
  // enough to leave "c".
  w.Play(0.6);
  EXPECT_EQ(a.currentStateName(), "b") << "a clip without keys still runs its time";
  w.Play(1.0);
  EXPECT_EQ(w.Bone("Hips")->transform().localPosition(), Vec3(0))
      << "an unknown clip plays nothing (the bind pose)";

  const auto lines = log.lines();
  // Two animators use the controller and many frames have run, but each problem is logged a single
  // time.
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines.size());
  const std::string file = content.dir() + "/animators/bad.json";
  EXPECT_TRUE(log.Contains(LogLevel::kError, file + ": /states/1/clip: unknown clip 'missing'"));
  EXPECT_TRUE(log.Contains(LogLevel::kError, file + ": /transitions/0/when/0: condition 'goo': "
                                                    "unknown parameter 'goo'"));
  EXPECT_TRUE(log.Contains(LogLevel::kError,
                           content.dir() + "/clips/empty.json: /tracks: the clip has no keys"));
}

TEST(Animator, AMissingOrBrokenControllerFileIsReportedOnceAndDoesNothing) {
  TempContent content;
  // The text breaks off inside the states array, so it fails as JSON. No file at all is written
  // for "absent".
  content.Write("animators/broken.json", "{\"version\": 1, \"states\": [");
  AnimWorld w;
  AnimationLibrary::Shared().SetContentDir(content.dir());
  LogCapture log;
  for (const char* name : {"broken", "absent"}) {
    SceneObject* o = w.world.CreateObject(name);
    // Two animators per name, each given a parameter call before its first frame, offer several
    // chances to repeat a message. The expected total is still one line per file.
    for (int i = 0; i < 2; ++i) {
      auto* a = o->AddComponent<Animator>();
      a->controller.name = name;
      a->SetBool("run", true);
    }
  }
  w.Frames(3);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines.size());
  EXPECT_TRUE(log.Contains(LogLevel::kError, "animators/broken.json: /: not valid JSON"));
  EXPECT_TRUE(log.Contains(LogLevel::kError, "animators/absent.json: /: cannot read"));
}

// Counts its hooks and sets an int parameter on entry, like a random-variant picker would.
class PickVariant : public StateBehaviour {
 public:
  CS_STATE_BEHAVIOUR(PickVariant)
  std::string parameterName = "variant";
  int32_t value = 1;
  // Shared by all instances, because the test never holds the behaviour objects itself. It
  // outlives a single test, so it must be cleared before use.
  static inline std::vector<std::string> journal;

  // The names given here are the keys that a controller's "fields" object uses. A field left out
  // there keeps its member initializer.
  void DescribeFields(FieldVisitor& v) override {
    Field(v, "parameterName", parameterName);
    Field(v, "value", value);
  }
  void OnStateEnter(Animator& a, std::string_view state) override {
    journal.push_back("enter " + std::string(state));
    a.SetInteger(parameterName, value);
  }
  void OnStateUpdate(Animator&, std::string_view state) override {
    // Repeated updates of one state are recorded once, so the expected journal does not depend on
    // how many frames a state lasts.
    if (journal.empty() || journal.back() != "update " + std::string(state))
      journal.push_back("update " + std::string(state));
  }
  void OnStateExit(Animator&, std::string_view state) override {
    journal.push_back("exit " + std::string(state));
  }
};

TEST(Animator, StateBehavioursRunTheirHooksWithTheirAuthoredFields) {
  // Registered before the controller is added, since a behaviour name unknown at that point is
  // reported as an error, as 'Nobody' is further down.
  StateBehaviourRegistry::Shared().Register<PickVariant>();
  PickVariant::journal.clear();
  AnimWorld w;
  AnimWorld::Clip("low", HoldClip(1, 0));
  // "wait" lists the behaviour by name alone and gets the defaults, so it tries to set 'variant',
  // which this controller does not declare. "pick" sets `n` to 2 on entry, and that value is what
  // satisfies the transition to "two".
  AnimWorld::Controller("pick", R"({"version": 1,
    "parameters": [{"name": "n", "type": "int"}, {"name": "go", "type": "trigger"}],
    "states": [
      {"name": "wait", "clip": "low", "behaviours": ["PickVariant"]},
      {"name": "pick", "clip": "low",
       "behaviours": [{"type": "PickVariant", "fields": {"parameterName": "n", "value": 2}}]},
      {"name": "two", "clip": "low"}],
    "transitions": [{"from": "wait", "to": "pick", "when": ["go"], "fade": 0},
                    {"from": "pick", "to": "two", "when": ["n == 2"], "fade": 0}]})");
  LogCapture log;
  Animator& a = *w.MakeFigure("pick");
  w.Frames(2);
  a.SetTrigger("go");
  w.Frames(3);
  EXPECT_EQ(a.currentStateName(), "two");
  EXPECT_EQ(a.GetInteger("n"), 2);
  // State "two" has no behaviours, so the journal ends with the exit from "pick". Each exit comes
  // before the next state's enter.
  EXPECT_EQ(PickVariant::journal,
            (std::vector<std::string>{"enter wait", "update wait", "exit wait", "enter pick",
                                      "update pick", "exit pick"}));
  EXPECT_TRUE(log.Contains(LogLevel::kWarn, "no parameter 'variant'"))
      << "the default field value was used in the first state";

  // Here the errors are returned to the caller. The second behaviour is a known type whose `value`
  // is an int but gets a string, and its pointer leads down to that single field.
  const auto errors = AnimationLibrary::Shared().AddController("odd", R"({"version": 1,
    "states": [{"name": "s", "clip": "low", "behaviours": ["Nobody", {"type": "PickVariant",
                "fields": {"value": "high"}}]}]})",
                                                               "animators/odd.json");
  ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
  EXPECT_THAT(errors[0], HasSubstr("/states/0/behaviours/0: unknown state behaviour 'Nobody'"));
  EXPECT_THAT(errors[1], HasSubstr("animators/odd.json: /states/0/behaviours/1/fields/value"));
}

TEST(Animator, DescribeStateShowsTheStateItsTimeAndTheParameters) {
  AnimWorld w;
  AnimWorld::Clip("low", HoldClip(1, 0));
  AnimWorld::Clip("high", HoldClip(2, 90));
  AnimWorld::Controller("fade", kFadeController);
  Animator& a = *w.MakeFigure("fade");
  a.SetBool("go", true);
  // 0.2 s is less than the 0.5 s fade, so the state being left is still reported. The clip lasts 1
  // s, so the normalized time is also about 0.2.
  w.Play(0.2);
  JsonFieldWriter state;
  a.DescribeState(state);
  const auto& j = state.json();
  EXPECT_EQ(j["state"], "high");
  EXPECT_EQ(j["fadingFrom"], "low");
  EXPECT_NEAR(j["normalizedTime"].get<double>(), 0.2, 0.02);
  // Parameters are written under their name with a "parameters." prefix, and a trigger that was
  // not fired shows as false.
  EXPECT_EQ(j["parameters.go"], true);
  EXPECT_EQ(j["parameters.back"], false);
}

}  // namespace
}  // namespace cs::test
