#pragma once
// Animation clips: keyframed local poses of bones, and named events on the clip's timeline.
//
// - A clip is immutable once loaded and shared by every animator that plays it
//   (`AnimationLibrary` owns it; animators hold shared pointers).
// - Tracks name their bone by a path of object names relative to the animator's object
//   ("Hips/Spine/Chest/UpperArm.R"). Animators resolve the paths once, when they bind.
// - Each track may key local position (m), rotation and scale. Rotations are written as Euler
//   degrees in the file (Z, then X, then Y, like every rotation of the engine) and are stored and
//   interpolated as quaternions (the short way round: two keys more than 180° apart turn the
//   short way, so put a key in between for a long swing; see BlendRotations). Position and scale
//   are linear.
// - Before the first key a channel holds the first key's value, after the last key the last
//   one's; a looping clip does not blend its last key into its first, so author both ends alike.
// - Events fire when playback passes their time (see ClipPlayback).
// - Sampling with a KeyCursor gives the same values as sampling without one; the cursor only
//   remembers where the last sample's keys were, so that playback moving forward finds the next
//   ones without a search.
//
// File shape (content/clips/<name>.json; see content/animators/README.md):
//   {"version": 1, "duration": 0.9, "loop": false,
//    "tracks": [{"bone": "Hips", "position": [[t, x, y, z], ...], "rotation": [[t, ex, ey, ez],
//                ...], "scale": [[t, x, y, z], ...]}],
//    "events": [{"time": 0.42, "name": "Shoot"}]}

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"

namespace cs {

struct Vec3Key {
  float time = 0;  ///< [Units: s] from the clip's start
  Vec3 value{0};
};

struct QuatKey {
  float time = 0;  ///< [Units: s]
  Quat value{1, 0, 0, 0};
};

/// The keys of one bone. Empty channels are not animated by this clip.
struct BoneTrack {
  std::string bonePath;  ///< relative to the animator's object; "" is the object itself
  std::vector<Vec3Key> position;
  std::vector<QuatKey> rotation;
  std::vector<Vec3Key> scale;
};

/// A named moment of a clip: calls the method of that name on the animated object (or the
/// nearest parent that has it).
struct ClipEvent {
  float time = 0;  ///< [Units: s] [Limit: 0 .. duration]
  std::string name;
  /// Set once an animator has warned that nobody handles this event, so that it warns once per
  /// clip and name, not at every loop.
  mutable bool unhandledReported = false;
};

/// Where sampling last found a channel's keys: the index of the first key after that time.
/// Playback state, not clip data: clips are shared, so each playing instance keeps its own. Any
/// value is safe; one that does not fit the time asked for only costs a search.
struct KeyCursor {
  uint32_t next = 0;
};

/// The cursors of one track's channels.
struct TrackCursor {
  KeyCursor position, rotation, scale;
};

/// The rotation `t` of the way from `a` to `b` (0 = a, 1 = b), the short way round: slerp, or
/// a normalised lerp where the two are so close that it stays within 5e-5 of the slerp (up to
/// about 16° apart).
Quat BlendRotations(const Quat& a, const Quat& b, float t);

class AnimationClip {
 public:
  /// Name the library knows the clip by ("throw_right").
  std::string name;
  /// Where it was read from, for messages.
  std::string path;
  /// [Units: s] [Limit: > 0]. Defaults to the time of the last key.
  float duration = 1;
  bool loop = false;
  std::vector<BoneTrack> tracks;
  std::vector<ClipEvent> events;  ///< sorted by time

  /// Value of a channel at `time` (seconds, clamped to the keys). The channel must have keys.
  static Vec3 Sample(const std::vector<Vec3Key>& keys, float time);
  static Quat Sample(const std::vector<QuatKey>& keys, float time);
  /// The same values, starting from where `cursor` found the keys last and moving it to
  /// `time`'s: constant time when `time` lies in that segment or the next, a search otherwise
  /// (a jump back, a loop's wrap, a long step).
  static Vec3 Sample(const std::vector<Vec3Key>& keys, float time, KeyCursor& cursor);
  static Quat Sample(const std::vector<QuatKey>& keys, float time, KeyCursor& cursor);

  /// Whether the clip animates anything at all.
  bool hasKeys() const;

  /// Index of the first event with time >= `time` (events.size() when none).
  size_t FirstEventAtOrAfter(float time) const;
};

/// Reads a clip file's JSON. Every problem is appended to `errors` as "path: /pointer: message";
/// the clip that comes back is always usable (bad keys dropped, a bad duration replaced by
/// 1 s, an unknown shape leaves it empty).
AnimationClip ParseClip(const nlohmann::json& json, const std::string& name,
                        const std::string& path, std::vector<std::string>& errors);

}  // namespace cs
