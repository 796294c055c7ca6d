#pragma once
// Animator: plays a controller's state machine on the bones under its object.
//
// - `controller` names a controller of the AnimationLibrary ("player" reads
//   animators/player.json). It is loaded the first time the animator needs it (its first update
//   or the first parameter call) and again whenever the name changes. An empty name means no
//   controller: the animator does nothing, silently.
// - Bones are the objects found under this object by the paths of the clips' tracks, resolved
//   once, at the animator's first update after its controller was bound. A controller whose
//   paths match no object (a model without a rig) moves nothing and says nothing; the state
//   machine, its parameters and its clip events still run. In a rig where some paths match,
//   each path that does not is warned about once per controller.
// - Each frame, in OnUpdate, with SCALED time (world time scale × `speed` × the state's speed):
//   1. at most one transition is taken (see animator_controller.h for the rules);
//   2. the current state (and during a cross-fade the state it fades from) moves on, firing the
//      events it passes (clip_playback.h: exactly once per pass of their time);
//   3. the pose is written to the bones' local position / rotation / scale. Only channels that
//      some clip of the controller animates are written; a bone's channel that the playing clip
//      leaves alone takes the bone's pose from when the bones were bound.
//   A cross-fade blends linearly from the source state (still playing) to the destination over
//   the transition's fade time; a transition taken during a cross-fade fades from the pose as it
//   stands (frozen).
// - An event calls `SceneObject::SendMessage(name)` on this object, then on each parent in turn
//   until one of them has a component that handles it. An event nobody handles warns once per
//   clip and event name.
// - Parameter calls with a name the controller lacks warn once per controller and name and do
//   nothing (getters return false / 0). Bool and trigger parameters accept each other's calls:
//   SetBool on a trigger sets or clears it, SetTrigger on a bool sets it true.
// - Nothing is allocated per frame once the animator is bound.
// - Disabling the animator freezes it where it is; enabling it again carries on from there.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/clip_playback.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace cs {

class SceneObject;

class Animator : public Component {
 public:
  CS_COMPONENT(Animator)

  /// The controller's name in the animation library. [Default: "" = none]
  Asset<AssetKind::kController> controller;
  /// Playback rate on top of the time scale. [Limit: >= 0] [Default: 1]
  float speed = 1;

  void DescribeFields(FieldVisitor& v) override {
    Field(v, "controller", controller);
    Field(v, "speed", speed);
  }
  /// "state", "normalizedTime", "fadingFrom" ("" when not in a cross-fade) and each parameter as
  /// "parameters.<name>".
  void DescribeState(FieldVisitor& v) override;

  // ---- Parameters -------------------------------------------------------------------------
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetInteger(std::string_view name, int32_t value);
  int32_t GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  /// Whether the controller defines it (no warning either way).
  bool HasParameter(std::string_view name) const;

  // ---- State --------------------------------------------------------------------------------
  /// The current state (during a cross-fade, the one faded to); "" without a usable controller.
  std::string_view currentStateName() const;
  /// Of the current state: 0 at its start, 1 at the end of its clip's first pass, 2.5 halfway
  /// through its third loop.
  float normalizedTime() const;
  bool isInTransition() const { return fading_; }
  /// Switches to `state` at once, without a cross-fade (unknown names warn once). Called from a
  /// clip event of this animator it takes effect when that event's step is over.
  void Play(std::string_view state);
  /// Like Play, with a cross-fade of `seconds`.
  void CrossFade(std::string_view state, float seconds);

  /// The bound controller, or nullptr before binding / without one.
  const AnimatorController* controllerAsset() const { return asset_.get(); }
  /// Number of bones found under the object (after the first update).
  size_t boneCount() const { return bones_.size(); }

 protected:
  void OnUpdate() override;

 private:
  enum Channel : uint8_t { kPosition = 1, kRotation = 2, kScale = 4 };
  struct Bone {
    Ref<SceneObject> object;
    Vec3 restPosition{0};
    Quat restRotation{1, 0, 0, 0};
    Vec3 restScale{1};
    uint8_t channels = 0;
  };
  struct BonePose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
  };
  struct BoundTrack {
    uint16_t track = 0;  // index in the state's clip
    int16_t bone = 0;
    uint8_t channels = 0;  // the channels it keys
  };
  struct StateBinding {
    std::vector<BoundTrack> tracks;  // the clip's tracks whose bone was found
    std::vector<int16_t> restBones;  // bones with a channel the clip leaves at the bind pose
    std::vector<std::unique_ptr<StateBehaviour>> behaviours;
  };

  // Binds the controller named by `controller` if it is not bound yet; false when there is no
  // usable controller. Logically const: getters call it too.
  bool EnsureController() const;
  void Bind(std::shared_ptr<const AnimatorController> asset);
  void BindBones();
  // Index of a parameter that accepts `type` (bool and trigger accept each other), or -1 after
  // warning once.
  int Parameter(std::string_view name, ParameterType type) const;
  void Warn(std::string_view what, std::string_view name) const;

  void TryTransition();
  void StartTransition(int toState, float fadeSeconds);
  bool Step(float dt);
  void Dispatch(const ClipEvent& event, const AnimationClip& clip);
  void SamplePose(int state, const ClipPlayback& playback, std::vector<TrackCursor>& cursors,
                  std::vector<BonePose>& out) const;
  void ApplyPose();
  void SnapshotPose();
  void RunBehaviours(int state, int hook);

  std::shared_ptr<const AnimatorController> asset_;
  std::string boundName_;
  std::vector<ParameterValue> values_;
  std::vector<StateBinding> states_;
  std::vector<Bone> bones_;
  std::vector<BonePose> pose_, fromPose_, snapshot_;
  // Per track of the clip each playback plays: where its keys were found last frame. Sized for
  // the longest clip once the bones are bound, so that changing state never allocates.
  std::vector<TrackCursor> cursors_, fromCursors_;
  bool bonesBound_ = false;
  bool started_ = false;  // the default state's enter hooks have run
  bool stepping_ = false;
  int pendingState_ = -1;  // a Play/CrossFade asked for while stepping
  float pendingFade_ = 0;

  int state_ = -1;
  ClipPlayback play_;
  int fromState_ = -1;  // state faded from; -1 with a frozen snapshot (or no fade)
  ClipPlayback fromPlay_;
  bool fading_ = false;
  float fadeElapsed_ = 0;
  float fadeDuration_ = 0;

  // Copies the dump points at (DescribeState).
  std::string dumpState_, dumpFrom_;
  float dumpTime_ = 0;
  std::vector<std::string> dumpNames_;
};

}  // namespace cs
