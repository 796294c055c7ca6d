// Clip data: sampling between keys (with and without a cursor), blending rotations, and how bad
// clip files are reported and repaired.
#include "engine/anim/animation_clip.h"

#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "scanned_sample.h"

namespace cs {
namespace {

using test::Distance;
using test::ScannedSample;

using ::testing::HasSubstr;

// Bad entries do not stop the parse: their messages go into `errors`, and the caller still gets a
// clip. The text itself must be well-formed JSON, since nlohmann's parse throws otherwise. The
// fixed path "clips/test.json" is the prefix the tests of bad files look for.
AnimationClip Parse(const std::string& text, std::vector<std::string>& errors) {
  return ParseClip(nlohmann::json::parse(text), "test", "clips/test.json", errors);
}

// Same rotation (q and -q are one rotation).
void ExpectSameRotation(const Quat& a, const Quat& b) {
  // The dot product of two unit quaternions is the cosine of half the angle between them, so a
  // tolerance of 1e-5 lets the rotations differ by about half a degree. The absolute value makes q
  // and -q count as equal.
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f)
      << "euler " << EulerFromQuat(a).x << "," << EulerFromQuat(a).y << "," << EulerFromQuat(a).z
      << " vs " << EulerFromQuat(b).x << "," << EulerFromQuat(b).y << "," << EulerFromQuat(b).z;
}

TEST(AnimationClip, RotationsSlerpTheShortWayAndPositionsLerp) {
  std::vector<std::string> errors;
  const AnimationClip clip = Parse(R"({"version": 1, "tracks": [
      {"bone": "Arm", "rotation": [[0, 0, 0, 0], [1, 0, 90, 0], [2, 90, 90, 0], [3, 0, 350, 0]],
       "position": [[0, 0, 0, 0], [2, 2, 4, -6]], "scale": [[1, 1, 1, 1], [2, 3, 1, 1]]}]})",
                                   errors);
  // An assert rather than an expect, because the code below indexes `tracks[0]`.
  ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  EXPECT_FLOAT_EQ(clip.duration, 3.0f) << "no duration given: the last key's time";
  const BoneTrack& t = clip.tracks[0];
  struct Case {
    float time;
    Vec3 euler;
  };
  // At 0.5 the yaw is halfway from 0 to 90. At 1.5 both neighbours have yaw 90, so only the pitch
  // moves, from 0 to 45. The two outer times check that the end keys are held, not extrapolated.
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
  // The dot product of these keys is cos(175 degrees), which is negative, so the sampler has to
  // flip one of them. Without the flip the midpoint would be yaw 175 instead of 355.
  const std::vector<QuatKey> wrap = {{0, QuatFromEuler({0, 0, 0})},
                                     {1, QuatFromEuler({0, 350, 0})}};
  ExpectSameRotation(AnimationClip::Sample(wrap, 0.5f), QuatFromEuler({0, 355, 0}));

  // Time 1 is halfway between the keys at 0 and 2, so (0, 0, 0) and (2, 4, -6) give (1, 2, -3).
  const Vec3 mid = AnimationClip::Sample(t.position, 1.0f);
  EXPECT_NEAR(mid.x, 1, 1e-6);
  EXPECT_NEAR(mid.y, 2, 1e-6);
  EXPECT_NEAR(mid.z, -3, 1e-6);
  EXPECT_NEAR(AnimationClip::Sample(t.scale, 0.5f).x, 1.0f, 1e-6) << "held before the first key";
  EXPECT_NEAR(AnimationClip::Sample(t.scale, 1.5f).x, 2.0f, 1e-6);
}

// `Value` appears only in the body and cannot be deduced, so callers name both template arguments.
// `keys` must not be empty, because the scanned reference reads the front key. The cursor is taken
// by reference and keeps its position for the caller's next sample.
template <class Key, class Value>
void ExpectCursorSample(const std::vector<Key>& keys, float time, KeyCursor& cursor,
                        const char* channel) {
  SCOPED_TRACE(channel);
  const Value searched = AnimationClip::Sample(keys, time);
  const Value followed = AnimationClip::Sample(keys, time, cursor);
  // This comparison is exact: a cursor may change how the key is found, but not the result. The
  // scan below gets a tolerance because it blends with glm's own functions.
  EXPECT_TRUE(followed == searched) << "the cursor changed the value";
  EXPECT_LE(Distance(followed, ScannedSample(keys, time)), 1e-4f);
  EXPECT_LE(cursor.next, keys.size());
}

TEST(AnimationClip, SamplingWithACursorGivesTheSearchedPoseWherePlaybackGoes) {
  std::vector<std::string> errors;
  // Keys close together and far apart, two at one time (a step), a pair across q / -q (yaw 358
  // to 2), a channel that starts late, single keys.
  const AnimationClip clip = Parse(R"({"version": 1, "duration": 1.2, "loop": true, "tracks": [
      {"bone": "Arm",
       "rotation": [[0, 0, 0, 0], [0.1, 0, 5, 0], [0.25, 30, 5, 0], [0.25, 40, 5, 0],
                    [0.5, 40, 100, 10], [0.6, 42, 104, 12], [0.9, 0, 358, 0], [1.1, 0, 2, 0]],
       "position": [[0.2, 0, 0, 0], [0.4, 1, 2, 3], [0.7, -1, 0, 2]],
       "scale": [[0, 1, 1, 1], [1.2, 2, 1, 1]]},
      {"bone": "Leg", "rotation": [[0.3, 10, 20, 30]], "position": [[0.6, 1, 1, 1]]}]})",
                                   errors);
  ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  // One loop is 1.2 s or 72 frames, so the 150 frames wrap at frames 72 and 144 and the cursors
  // have to return to the first keys twice.
  std::vector<float> sixtieths;  // two loops at 60 frames a second, wrapping at the clip's end
  for (int f = 0; f < 150; ++f)
    sixtieths.push_back(std::fmod(static_cast<float>(f) / 60.0f, clip.duration));
  struct Case {
    const char* name;
    std::vector<float> times;  // in the order playback reaches them, with one cursor each
    uint32_t start = 0;        // the cursors' value before the first
  };
  // At 0.25 two rotation keys share one time and the later one wins, giving pitch 40 rather than
  // 30. A start of 40 lies beyond the longest channel's 8 keys. A start of 5 is a valid rotation
  // index but already past the end of the 3 position keys.
  const std::vector<Case> cases = {
      {"forward at 60 fps, over the loop's wrap", sixtieths},
      {"exactly on each key", {0, 0.1f, 0.2f, 0.25f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.9f, 1.1f}},
      {"backward jumps", {1.0f, 0.55f, 0.95f, 0.05f, 0.26f, 0.25f, 0.1f, 0}},
      {"long steps forward", {0, 0.52f, 0.56f, 1.15f}},
      {"before the first key and after the last", {-1, 0, 0.19f, 1.2f, 5, 0.15f}},
      {"a cursor left by a longer clip", {0.45f, 0.46f}, 40},
      {"a cursor left at a later key", {0.05f, 0.12f}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets fresh cursors, one per channel of each track, so that only the order of its
    // own times and its start value influence them.
    std::vector<TrackCursor> cursors(clip.tracks.size(),
                                     TrackCursor{{c.start}, {c.start}, {c.start}});
    for (const float time : c.times) {
      SCOPED_TRACE(time);
      for (size_t k = 0; k < clip.tracks.size(); ++k) {
        const BoneTrack& t = clip.tracks[k];
        ExpectCursorSample<QuatKey, Quat>(t.rotation, time, cursors[k].rotation, "rotation");
        ExpectCursorSample<Vec3Key, Vec3>(t.position, time, cursors[k].position, "position");
        // The Leg track has no scale keys, and the scanned reference cannot sample an empty
        // channel. Both tracks do have rotation and position keys.
        if (!t.scale.empty())
          ExpectCursorSample<Vec3Key, Vec3>(t.scale, time, cursors[k].scale, "scale");
      }
    }
  }
}

TEST(AnimationClip, BlendedRotationsStayOnTheSlerpTheShortWayRound) {
  struct Case {
    const char* name;
    Quat a, b;
  };
  const Quat tilted = QuatFromEuler({20, 30, 40});
  // The pairs at 16.1 and 16.4 degrees have dot products of about 0.9901 and 0.9898, so they
  // straddle 0.99 closely. In the last case the negated key makes the dot product negative
  // although the rotations are only 3 degrees apart.
  const std::vector<Case> cases = {
      {"one rotation", tilted, tilted},
      {"a thousandth of a degree", tilted, tilted * QuatFromEuler({0.001f, 0, 0})},
      {"3 degrees", tilted, tilted * QuatFromEuler({0, 3, 0})},
      {"15 degrees about a slanted axis", tilted,
       tilted * glm::angleAxis(glm::radians(15.0f), glm::normalize(Vec3(1, 2, 3)))},
      {"just under the switch to slerp", tilted, tilted * QuatFromEuler({16.1f, 0, 0})},
      {"just over it", tilted, tilted * QuatFromEuler({16.4f, 0, 0})},
      {"45 degrees", tilted, tilted * QuatFromEuler({0, 0, 45})},
      {"170 degrees", Quat(1, 0, 0, 0), QuatFromEuler({0, 170, 0})},
      {"190 degrees: the short way, 170 the other way", Quat(1, 0, 0, 0),
       QuatFromEuler({0, 190, 0})},
      {"4 degrees across q / -q", QuatFromEuler({0, 358, 0}), QuatFromEuler({0, 2, 0})},
      {"3 degrees, the second key negated", tilted, -(tilted * QuatFromEuler({0, 3, 0}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both ends are included: 41 weights in steps of 0.025.
    for (int i = 0; i <= 40; ++i) {
      const float t = static_cast<float>(i) / 40;
      SCOPED_TRACE(t);
      const Quat q = BlendRotations(c.a, c.b, t);
      // glm's slerp picks the short way by sign too, so no sign is forgiven here.
      const Quat s = glm::slerp(c.a, c.b, t);
      EXPECT_NEAR(q.w, s.w, 1e-4f);
      EXPECT_NEAR(q.x, s.x, 1e-4f);
      EXPECT_NEAR(q.y, s.y, 1e-4f);
      EXPECT_NEAR(q.z, s.z, 1e-4f);
      // Length has a much tighter bound than the components, since a result could pass the four
      // checks above and still drift from unit length.
      EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
    }
    // `Distance` ignores the sign here because the short way may end on -b, as it does for the 190
    // degree pair.
    EXPECT_LE(Distance(BlendRotations(c.a, c.b, 0), c.a), 1e-6f);
    EXPECT_LE(Distance(BlendRotations(c.a, c.b, 1), c.b), 1e-6f);
  }
}

TEST(AnimationClip, BadFilesAreReportedWithTheirPointerAndRepaired) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> expected;  // substrings, one per reported line
  };
  // The expected substrings stand in the order the parser reports them. Each text is valid JSON
  // with faulty content, and several combine faults to show that one does not hide the next.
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
    // The count must match exactly, so an extra message fails as well. Stopping here also keeps
    // the indexing of `expected` below in range.
    ASSERT_EQ(errors.size(), c.expected.size()) << ::testing::PrintToString(errors);
    for (size_t i = 0; i < errors.size(); ++i) {
      EXPECT_THAT(errors[i], HasSubstr(c.expected[i]));
      EXPECT_THAT(errors[i], HasSubstr("clips/test.json: /"));
    }
    EXPECT_GT(clip.duration, 0.0f) << "always a usable length";
    // Keys at equal times pass, since a step is legal. Empty and single-key channels pass
    // trivially.
    for (const BoneTrack& t : clip.tracks)
      EXPECT_TRUE(
          std::is_sorted(t.position.begin(), t.position.end(),
                         [](const Vec3Key& a, const Vec3Key& b) { return a.time < b.time; }));
    // The event at time 3 must not survive with that time, because the clip's only key is at 0.5
    // and its duration of -2 is rejected.
    for (const ClipEvent& e : clip.events)
      EXPECT_LE(e.time, clip.duration);
  }
}

}  // namespace
}  // namespace cs
