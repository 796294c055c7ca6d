// Clip data: sampling between keys, and how bad clip files are reported and repaired.
#include "engine/anim/animation_clip.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace cs {
namespace {

using ::testing::HasSubstr;

// The text must be well-formed JSON, since nlohmann throws on a syntax error. Mistakes in the
// content come back through errors instead.
AnimationClip Parse(const std::string& text, std::vector<std::string>& errors) {
  return ParseClip(nlohmann::json::parse(text), "test", "clips/test.json", errors);
}

// Same rotation (q and -q are one rotation).
void ExpectSameRotation(const Quat& a, const Quat& b) {
  // The dot product of two unit quaternions is the cosine of half the angle between them, and its
  // absolute value makes q and -q equal. A tolerance of 1e-5 lets through a difference of about
  // half a degree.
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f)
      << "euler " << EulerFromQuat(a).x << "," << EulerFromQuat(a).y << "," << EulerFromQuat(a).z
      << " vs " << EulerFromQuat(b).x << "," << EulerFromQuat(b).y << "," << EulerFromQuat(b).z;
}

TEST(AnimationClip, RotationsSlerpTheShortWayAndPositionsLerp) {
  std::vector<std::string> errors;
  // Each key is a time followed by x, y and z. The three channels end at different times, and
  // rotation runs longest, to 3 s.
  const AnimationClip clip = Parse(R"({"version": 1, "tracks": [
      {"bone": "Arm", "rotation": [[0, 0, 0, 0], [1, 0, 90, 0], [2, 90, 90, 0], [3, 0, 350, 0]],
       "position": [[0, 0, 0, 0], [2, 2, 4, -6]], "scale": [[1, 1, 1, 1], [2, 3, 1, 1]]}]})",
                                   errors);
  ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  EXPECT_FLOAT_EQ(clip.duration, 3.0f) << "no duration given: the last key's time";
  const BoneTrack& t = clip.tracks[0];
  struct Case {
    float time;
    Vec3 euler;
  };
  // Each turn between neighbouring keys here is about one axis, so halfway has simple angles: yaw
  // 0 to 90 gives 45 at 0.5 s, and pitch 0 to 90 at a steady yaw of 90 gives 45 at 1.5 s.
  const std::vector<Case> rotations = {
      {-1.0f, {0, 0, 0}},  // before the first key
      {0.5f, {0, 45, 0}},
      {1.5f, {45, 90, 0}},
      {4.0f, {0, 350, 0}},  // after the last key
  };
  for (const Case& c : rotations) {
    SCOPED_TRACE(c.time);
    ExpectSameRotation(AnimationClip::Sample(t.rotation, c.time), QuatFromEuler(c.euler));
  }
  // From yaw 90 (pitched 90) to yaw 350 without pitch: the midpoint equals glm's slerp of the
  // two keys, and from 0 to 350 the way is 10 degrees, not 350.
  ExpectSameRotation(AnimationClip::Sample(t.rotation, 2.5f),
                     glm::slerp(QuatFromEuler({90, 90, 0}), QuatFromEuler({0, 350, 0}), 0.5f));
  // Averaging the plain angles 0 and 350 would give 175; the short way passes through 355.
  const std::vector<QuatKey> wrap = {{0, QuatFromEuler({0, 0, 0})},
                                     {1, QuatFromEuler({0, 350, 0})}};
  ExpectSameRotation(AnimationClip::Sample(wrap, 0.5f), QuatFromEuler({0, 355, 0}));

  // Halfway between the keys at 0 and 2 s, so each coordinate is half of 2, 4 and -6.
  const Vec3 mid = AnimationClip::Sample(t.position, 1.0f);
  EXPECT_NEAR(mid.x, 1, 1e-6);
  EXPECT_NEAR(mid.y, 2, 1e-6);
  EXPECT_NEAR(mid.z, -3, 1e-6);
  EXPECT_NEAR(AnimationClip::Sample(t.scale, 0.5f).x, 1.0f, 1e-6) << "held before the first key";
  // Halfway between scale 1 at 1 s and scale 3 at 2 s.
  EXPECT_NEAR(AnimationClip::Sample(t.scale, 1.5f).x, 2.0f, 1e-6);
}

TEST(AnimationClip, BadFilesAreReportedWithTheirPointerAndRepaired) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> expected;  // substrings, one per reported line
  };
  // Where a case expects several lines, their order counts too, because line i is matched with
  // substring i. The malformed keys show two kinds of fault: a text in place of a number, and
  // three values in place of four.
  const std::vector<Case> cases = {
      {"no keys at all",
       R"({"version": 1, "duration": 1, "tracks": []})",
       {"clips/test.json: /tracks: the clip has no keys"}},
      {"no tracks key and no version",
       R"({"loop": true})",
       {"missing \"version\": 1", "/tracks: the clip has no keys"}},
      {"a track without keys",
       R"({"version": 1, "tracks": [{"bone": "A", "rotation": []},
          {"bone": "B", "position": [[0, 1, 2, 3]]}]})",
       {"/tracks/0: track of 'A' has no keys"}},
      {"a malformed key is dropped",
       R"({"version": 1, "tracks": [{"bone": "A",
          "rotation": [[0, 0, 0, 0], [0.5, "x", 0, 0], [1, 0, 0]]}]})",
       {"/tracks/0/rotation/1: expected [time >= 0, x, y, z]",
        "/tracks/0/rotation/2: expected [time >= 0, x, y, z]"}},
      {"keys out of order are sorted",
       R"({"version": 1, "tracks": [{"bone": "A",
          "position": [[1, 1, 0, 0], [0, 0, 0, 0]]}]})",
       {"/tracks/0/position: keys are not in time order"}},
      {"a bad duration and an event past the end",
       R"({"version": 1, "duration": -2,
          "tracks": [{"bone": "A", "position": [[0.5, 0, 0, 0]]}],
          "events": [{"time": 3, "name": "Shoot"}, {"time": 0.1}]})",
       {"/duration: expected seconds > 0", "/events/0/time: event 'Shoot' lies past the clip's end",
        "/events/1: expected {\"time\""}},
      {"unknown keys and a second track of one bone",
       R"({"version": 1, "speed": 2,
          "tracks": [{"bone": "A", "position": [[0, 0, 0, 0]], "rotate": []},
                     {"bone": "A", "position": [[0, 1, 0, 0]]}]})",
       {"/speed: unknown key 'speed'", "/tracks/0/rotate: unknown key",
        "/tracks/1/bone: bone 'A' has a track already"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> errors;
    const AnimationClip clip = Parse(c.text, errors);
    // The loop indexes expected by the position in errors, so a different count has to end the
    // test before it reads past the end.
    ASSERT_EQ(errors.size(), c.expected.size()) << ::testing::PrintToString(errors);
    for (size_t i = 0; i < errors.size(); ++i) {
      EXPECT_THAT(errors[i], HasSubstr(c.expected[i]));
      // Each report has to start its JSON pointer right after the file name, even when the fault
      // is a missing key.
      EXPECT_THAT(errors[i], HasSubstr("clips/test.json: /"));
    }
    // This covers the case that gives neither a duration nor a key to take one from.
    EXPECT_GT(clip.duration, 0.0f) << "always a usable length";
    // Keys written at 1 and then 0 have to come back as 0 and 1. Equal times would pass as well.
    for (const BoneTrack& t : clip.tracks)
      EXPECT_TRUE(
          std::is_sorted(t.position.begin(), t.position.end(),
                         [](const Vec3Key& a, const Vec3Key& b) { return a.time < b.time; }));
    // The event at 3 s may be dropped or moved into the clip; both satisfy this check.
    for (const ClipEvent& e : clip.events)
      EXPECT_LE(e.time, clip.duration);
  }
}

}  // namespace
}  // namespace cs
