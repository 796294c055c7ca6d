/*
 * Turns a clip's JSON into time-sorted keys and events, and samples those keys at a given time.
 * ParseClip reads the tracks first, because the default duration comes from their last key, then
 * settles the duration, and only then clamps keys and reads events against it. Bad input is
 * reported to the error list and dropped or replaced, and reading goes on. Sampling has two steps:
 * SegmentEnd finds the first key after the time, and Interpolate blends that key with the one
 * before it. Both rely on the time order that parsing sets up; the only state kept between samples
 * is the caller's cursor.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/anim/anim_json.h"
#include "engine/core/field_json.h"

namespace cs {

using anim_json::Problems;
using nlohmann::json;

namespace {

// The result runs from 0 (before the first key) to keys.size() (at or after the last). A key
// exactly at `time` counts as passed: with keys at 0, 0.5 and 1, a time of 0.5 gives 2.
template <class Key>
size_t SegmentEnd(const std::vector<Key>& keys, float time) {
  // The first key after `time`; keys are sorted and there are few, but a binary search costs
  // nothing and keeps long hand-made clips cheap.
  return static_cast<size_t>(std::upper_bound(keys.begin(), keys.end(), time,
                                              [](float t, const Key& k) { return t < k.time; }) -
                             keys.begin());
}

// SegmentEnd, starting from the cursor's segment: playback mostly stays in it or steps to the
// next one, so two comparisons usually settle it.
template <class Key>
size_t SegmentEnd(const std::vector<Key>& keys, float time, KeyCursor& cursor) {
  const size_t count = keys.size();
  // A cursor left over from a longer channel may point past the end, so it is cut to the key count
  // before it is used as an index.
  size_t end = std::min<size_t>(cursor.next, count);
  // If this is false, no key before `end` lies after `time`, so the answer can only be at `end` or
  // later and the walk below needs to look forward only.
  if (end > 0 && time < keys[end - 1].time) {
    end = SegmentEnd(keys, time);  // backwards: a wrap or a restart
  } else {
    // Walks over at most two keys, then searches the rest. With keys at 0, 1, 2 and so on, a
    // cursor of 1 and a time of 5.5, it steps to 2 and 3, then the search from 3 finds 6.
    for (int step = 0; end < count && keys[end].time <= time; ++end, ++step)
      if (step == 2) {  // a long step forwards: search the rest
        end = static_cast<size_t>(
            std::upper_bound(keys.begin() + static_cast<std::ptrdiff_t>(end), keys.end(), time,
                             [](float t, const Key& k) { return t < k.time; }) -
            keys.begin());
        break;
      }
  }
  cursor.next = static_cast<uint32_t>(end);
  return end;
}

// For a segment found by SegmentEnd, a.time <= time < b.time, so the fraction is at least 0 and
// below 1: keys at 0.2 and 0.6 sampled at 0.3 give 0.25. The span test keeps two keys at one time
// from dividing by zero.
template <class Key>
float SegmentFraction(const Key& a, const Key& b, float time) {
  const float span = b.time - a.time;
  return span > 0 ? (time - a.time) / span : 1.0f;
}

// `keys` must not be empty: `end` would be 0 and front() has nothing to return. Of several keys at
// the same time the last one wins from that moment on, so such a pair makes a jump.
Vec3 Interpolate(const std::vector<Vec3Key>& keys, size_t end, float time) {
  if (end == 0) return keys.front().value;
  if (end == keys.size()) return keys.back().value;
  const Vec3Key& a = keys[end - 1];
  const Vec3Key& b = keys[end];
  return glm::mix(a.value, b.value, SegmentFraction(a, b, time));
}

Quat Interpolate(const std::vector<QuatKey>& keys, size_t end, float time) {
  if (end == 0) return keys.front().value;
  if (end == keys.size()) return keys.back().value;
  const QuatKey& a = keys[end - 1];
  const QuatKey& b = keys[end];
  return BlendRotations(a.value, b.value, SegmentFraction(a, b, time));
}

// One channel: rows of [time, x, y, z]. Bad rows are dropped with a message.
bool ReadRows(const json& rows, const std::string& pointer, const Problems& problems,
              std::vector<Vec3Key>& out) {
  if (!rows.is_array()) {
    problems.Add(pointer, "expected an array of [time, x, y, z] keys");
    return false;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const json& row = rows[i];
    Vec3Key key;
    bool ok = row.is_array() && row.size() == 4 && JsonToFloat(row[0], key.time);
    for (int c = 0; ok && c < 3; ++c)
      ok = JsonToFloat(row[static_cast<size_t>(c) + 1], key.value[c]);
    // Times below zero are refused because a clip's timeline starts at 0.
    if (!ok || key.time < 0) {
      problems.Add(pointer + "/" + std::to_string(i), "expected [time >= 0, x, y, z]");
      continue;
    }
    out.push_back(key);
  }
  const auto byTime = [](const Vec3Key& a, const Vec3Key& b) { return a.time < b.time; };
  if (!std::is_sorted(out.begin(), out.end(), byTime)) {
    problems.Add(pointer, "keys are not in time order; they were sorted");
    // A stable sort keeps keys of equal time in file order, which decides the value sampled at
    // that time.
    std::stable_sort(out.begin(), out.end(), byTime);
  }
  return true;
}

// Pulling late keys back to the end keeps the order sorted, so no new sort is needed. With a
// duration of 1, keys at 0.8, 1.2 and 1.5 become 0.8, 1 and 1: the pose heads for the second key's
// value and lands on the third's.
template <class Key>
void ClampKeys(std::vector<Key>& keys, float duration, const std::string& pointer,
               const Problems& problems) {
  for (Key& k : keys)
    if (k.time > duration) {
      problems.Add(pointer, "a key at " + std::to_string(k.time) + " s lies past the clip's end");
      k.time = duration;
    }
}

void ReadTrack(const json& j, const std::string& pointer, const Problems& problems,
               AnimationClip& clip, float& lastKey) {
  if (!j.is_object()) {
    problems.Add(pointer, "expected a track object {\"bone\": ..., \"rotation\": [...]}");
    return;
  }
  anim_json::CheckKeys(j, {"bone", "position", "rotation", "scale"}, pointer, problems);
  const auto bone = j.find("bone");
  if (bone == j.end() || !bone->is_string()) {
    problems.Add(pointer + "/bone", "expected the bone's path (\"Hips/Spine\"; \"\" for the root)");
    return;
  }
  // The first track of a bone wins. A track rejected for having no keys is not stored, so it does
  // not block a later one for the same bone.
  for (const BoneTrack& t : clip.tracks)
    if (t.bonePath == bone->get<std::string>()) {
      problems.Add(pointer + "/bone", "bone '" + t.bonePath + "' has a track already; ignored");
      return;
    }
  BoneTrack track;
  track.bonePath = bone->get<std::string>();
  // Rotation rows have the same shape as the other channels, so they are read as Euler angles
  // first and converted once they are sorted.
  std::vector<Vec3Key> euler;
  // `j` is const, and its operator[] may not be used with a missing key, hence the contains() test
  // before each read.
  if (j.contains("position"))
    ReadRows(j["position"], pointer + "/position", problems, track.position);
  if (j.contains("rotation")) ReadRows(j["rotation"], pointer + "/rotation", problems, euler);
  if (j.contains("scale")) ReadRows(j["scale"], pointer + "/scale", problems, track.scale);
  for (const Vec3Key& k : euler)
    track.rotation.push_back({k.time, QuatFromEuler(k.value)});
  if (track.position.empty() && track.rotation.empty() && track.scale.empty()) {
    problems.Add(pointer, "track of '" + track.bonePath + "' has no keys");
    return;
  }
  // back() is the latest key because ReadRows leaves each channel sorted. Only tracks that are
  // kept can extend `lastKey`.
  for (const auto* keys : {&track.position, &track.scale})
    if (!keys->empty()) lastKey = std::max(lastKey, keys->back().time);
  if (!track.rotation.empty()) lastKey = std::max(lastKey, track.rotation.back().time);
  clip.tracks.push_back(std::move(track));
}

// Needs the clip's final duration, since events past it are moved to it.
void ReadEvents(const json& j, const Problems& problems, AnimationClip& clip) {
  if (!j.is_array()) {
    problems.Add("/events", "expected an array of {\"time\": seconds, \"name\": method}");
    return;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string at = "/events/" + std::to_string(i);
    const json& e = j[i];
    ClipEvent event;
    // The order of these tests matters: each one makes the next access valid, from the object
    // check to the key's presence to its type.
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() ||
        e["name"].get<std::string>().empty() || !e.contains("time") ||
        !JsonToFloat(e["time"], event.time) || event.time < 0) {
      problems.Add(at, "expected {\"time\": seconds >= 0, \"name\": \"Method\"}");
      continue;
    }
    anim_json::CheckKeys(e, {"time", "name"}, at, problems);
    event.name = e["name"].get<std::string>();
    if (event.time > clip.duration) {
      problems.Add(at + "/time",
                   "event '" + event.name + "' lies past the clip's end; moved to it");
      event.time = clip.duration;
    }
    clip.events.push_back(std::move(event));
  }
}

}  // namespace

Quat BlendRotations(const Quat& a, const Quat& b, float t) {
  // A normalised lerp lags slerp in the first half and leads it in the second, by at most about
  // arc³ / 60 (the arc between the two on the unit sphere, radians): 4.5e-5 at a cosine of 0.99,
  // two rotations 16° apart. Far below what a pose shows, and no trigonometry.
  constexpr float kNlerpMinCos = 0.99f;
  // Both rotations must be of unit length for the dot product to be the cosine of the arc between
  // them.
  const float cosine = glm::dot(a, b);
  // q and -q are one rotation: take the one nearer `a`, as slerp does, to turn the short way.
  const Quat to = cosine < 0 ? -b : b;
  // The absolute value matches the flip above: a cosine of -0.995 becomes 0.995 towards `to`, so
  // that pair takes the lerp too.
  if (std::abs(cosine) < kNlerpMinCos) return glm::slerp(a, to, t);
  // A straight line between two unit quaternions passes inside the sphere, so the result is scaled
  // back: halfway at a cosine of 0.99 its length is about 0.9975.
  return glm::normalize(Quat(a.w + (to.w - a.w) * t, a.x + (to.x - a.x) * t, a.y + (to.y - a.y) * t,
                             a.z + (to.z - a.z) * t));
}

Vec3 AnimationClip::Sample(const std::vector<Vec3Key>& keys, float time) {
  return Interpolate(keys, SegmentEnd(keys, time), time);
}

Quat AnimationClip::Sample(const std::vector<QuatKey>& keys, float time) {
  return Interpolate(keys, SegmentEnd(keys, time), time);
}

Vec3 AnimationClip::Sample(const std::vector<Vec3Key>& keys, float time, KeyCursor& cursor) {
  return Interpolate(keys, SegmentEnd(keys, time, cursor), time);
}

Quat AnimationClip::Sample(const std::vector<QuatKey>& keys, float time, KeyCursor& cursor) {
  return Interpolate(keys, SegmentEnd(keys, time, cursor), time);
}

// Having a track is enough, because ReadTrack stores none without keys.
bool AnimationClip::hasKeys() const {
  return !tracks.empty();
}

// Relies on `events` being sorted. Unlike the key search, an event exactly at `time` is included:
// with events at 0.2, 0.5 and 0.9, a time of 0.5 gives 1.
size_t AnimationClip::FirstEventAtOrAfter(float time) const {
  return static_cast<size_t>(
      std::lower_bound(events.begin(), events.end(), time,
                       [](const ClipEvent& e, float t) { return e.time < t; }) -
      events.begin());
}

AnimationClip ParseClip(const json& j, const std::string& name, const std::string& path,
                        std::vector<std::string>& errors) {
  AnimationClip clip;
  clip.name = name;
  clip.path = path;
  const Problems problems{path, errors};
  if (!j.is_object()) {
    problems.Add("", "expected a clip object {\"version\": 1, \"tracks\": [...]}");
    return clip;
  }
  anim_json::CheckVersion(j, problems);
  anim_json::CheckKeys(j, {"version", "duration", "loop", "tracks", "events"}, "", problems);
  if (j.contains("loop")) {
    if (j["loop"].is_boolean())
      clip.loop = j["loop"].get<bool>();
    else
      problems.Add("/loop", "expected true or false");
  }
  float lastKey = 0;
  if (const auto tracks = j.find("tracks"); tracks != j.end()) {
    if (tracks->is_array())
      for (size_t i = 0; i < tracks->size(); ++i)
        ReadTrack((*tracks)[i], "/tracks/" + std::to_string(i), problems, clip, lastKey);
    else
      problems.Add("/tracks", "expected an array of tracks");
  }
  if (!clip.hasKeys()) problems.Add("/tracks", "the clip has no keys; it animates nothing");

  // `lastKey` stays 0 when there are no keys or all sit at 0, and 1 s then keeps the duration
  // above zero.
  clip.duration = lastKey > 0 ? lastKey : 1.0f;
  if (j.contains("duration")) {
    float d = 0;
    if (JsonToFloat(j["duration"], d) && d > 0)
      clip.duration = d;
    else
      problems.Add("/duration", "expected seconds > 0; using " + std::to_string(clip.duration));
  }
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    BoneTrack& t = clip.tracks[i];
    const std::string at = "/tracks/" + std::to_string(i);
    ClampKeys(t.position, clip.duration, at + "/position", problems);
    ClampKeys(t.rotation, clip.duration, at + "/rotation", problems);
    ClampKeys(t.scale, clip.duration, at + "/scale", problems);
  }

  if (j.contains("events")) ReadEvents(j["events"], problems, clip);
  // Sorted after the clamping, so events moved to the end take their place there; events at the
  // same time stay in file order.
  std::stable_sort(clip.events.begin(), clip.events.end(),
                   [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  return clip;
}

}  // namespace cs
