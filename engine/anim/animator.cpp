/*
 * Turns a shared controller asset into a running state machine and writes the resulting pose to
 * scene transforms. Work is lazy: EnsureController binds parameters, states and behaviour clones
 * when first needed, and OnUpdate resolves bones after that. Each update then tries one
 * transition, advances playback and fires clip events, samples and blends poses, and ends with the
 * update hooks. The states_, values_ and bones_ vectors are indexed in step with the controller
 * and with pose_, fromPose_ and snapshot_, so a rebind has to rebuild them together. Hooks and
 * events call back into game code, which may change the state, the controller or the animator
 * itself.
 */
#include "engine/anim/animator.h"

#include <algorithm>

#include "engine/anim/animation_library.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs {

namespace {

// Passed to RunBehaviours as a plain int, because the header declares that parameter without
// knowing this file-local enum.
enum Hook { kEnter, kUpdate, kExit };

}  // namespace

// ---- Binding ----------------------------------------------------------------------------------

bool Animator::EnsureController() const {
  // An empty name stops here, before any asset is requested, so nothing is loaded or logged for
  // it.
  if (controller.name.empty()) return false;
  if (!asset_ || boundName_ != controller.name) {
    // Binding changes no observable state of a fresh animator, so const getters may do it.
    auto* self = const_cast<Animator*>(this);
    self->Bind(AnimationLibrary::Shared().Controller(controller.name));
  }
  // A controller without states counts as unusable. Callers that get true may therefore index
  // states with state_, which Bind sets to the default state.
  return !asset_->states.empty();
}

// Replaces everything derived from the old controller: parameter values return to defaults,
// behaviours are cloned anew and playback restarts in the default state. Bones are only dropped
// here; the next OnUpdate resolves them again.
void Animator::Bind(std::shared_ptr<const AnimatorController> asset) {
  // Must come before asset_ and states_ are replaced, since the exit hooks belong to the old
  // controller's state. An animator that never started has run no enter hooks and so gets no exit
  // hooks.
  if (started_ && state_ >= 0) RunBehaviours(state_, kExit);
  // A new controller binds the bones afresh; give them back their pose from before, so that
  // its bind pose is the rig's and not the old controller's last frame.
  for (const Bone& b : bones_)
    if (SceneObject* o = b.object.get()) {
      Transform& t = o->transform();
      // Only channels that the old controller animated are restored; the others were never written
      // by this animator and may hold values set elsewhere.
      if (b.channels & kPosition) t.SetLocalPosition(b.restPosition);
      if (b.channels & kRotation) t.SetLocalRotation(b.restRotation);
      if (b.channels & kScale) t.SetLocalScale(b.restScale);
    }
  asset_ = std::move(asset);
  boundName_ = controller.name;
  const AnimatorController& c = *asset_;
  // One value per parameter in the same order, so an index from FindParameter is valid in values_
  // and dumpNames_ too.
  values_.assign(c.parameters.size(), ParameterValue{});
  c.ResetValues(values_.data());
  dumpNames_.clear();
  for (const ParameterDef& p : c.parameters)
    dumpNames_.push_back("parameters." + p.name);
  states_.clear();
  states_.resize(c.states.size());
  for (size_t i = 0; i < c.states.size(); ++i)
    for (const auto& b : c.states[i].behaviours)
      states_[i].behaviours.push_back(b->Clone());
  state_ = c.defaultState;
  play_.Restart();
  fromState_ = -1;
  fading_ = false;
  // Clearing started_ makes the next OnUpdate run the enter hooks of the new default state.
  started_ = false;
  bonesBound_ = false;
  bones_.clear();
}

// Works in two passes. The first resolves each distinct track path once and gathers the channels
// used on each bone across all states; the second needs those complete totals to find what each
// state leaves unkeyed.
void Animator::BindBones() {
  bonesBound_ = true;
  bones_.clear();
  std::vector<std::string> paths;  // every path met, with its bone (-1 when not found)
  std::vector<int16_t> boneOfPath;
  std::vector<std::string> missing;
  const AnimatorController& c = *asset_;
  for (size_t s = 0; s < c.states.size(); ++s) {
    const AnimationClip& clip = *c.states[s].clip;
    std::vector<BoundTrack>& bound = states_[s].tracks;
    bound.clear();
    for (size_t k = 0; k < clip.tracks.size(); ++k) {
      const BoneTrack& track = clip.tracks[k];
      // States often animate the same bones, so a path seen before reuses its earlier result,
      // including -1 for a missing bone. This keeps one Bone entry per path and lists each missing
      // path once.
      const auto known = std::find(paths.begin(), paths.end(), track.bonePath);
      int16_t bone;
      if (known != paths.end()) {
        bone = boneOfPath[static_cast<size_t>(known - paths.begin())];
      } else {
        SceneObject* o = object().Find(track.bonePath);
        bone = -1;
        if (o) {
          bone = static_cast<int16_t>(bones_.size());
          const Transform& t = o->transform();
          // The current local transform becomes the rest pose, so this must run before the
          // controller's first pose is written. Channels start at 0 and are added track by track.
          bones_.push_back({o, t.localPosition(), t.localRotation(), t.localScale(), 0});
        } else {
          missing.push_back(track.bonePath);
        }
        paths.push_back(track.bonePath);
        boneOfPath.push_back(bone);
      }
      if (bone < 0) continue;
      const uint8_t channels = static_cast<uint8_t>((track.position.empty() ? 0 : kPosition) |
                                                    (track.rotation.empty() ? 0 : kRotation) |
                                                    (track.scale.empty() ? 0 : kScale));
      // Stores the index within the clip, not within bound, because tracks without a bone are
      // skipped and the two counts can differ.
      bound.push_back({static_cast<uint16_t>(k), bone, channels});
      // If one clip keys a bone's position (1) and another its rotation (2), the bone ends up with
      // 3, and both channels are written whichever state plays.
      bones_[static_cast<size_t>(bone)].channels |= channels;
    }
  }
  // Once every clip's channels are known: what each state must take from the bind pose.
  std::vector<uint8_t> keyed(bones_.size());
  // For a bone with channels 3, a state keying only rotation gives 3 & ~2 = 1, which is non-zero,
  // so the bone joins that state's restBones. A state keying both gives 0 and needs no rest pose.
  for (StateBinding& state : states_) {
    std::fill(keyed.begin(), keyed.end(), uint8_t{0});
    for (const BoundTrack& t : state.tracks)
      keyed[static_cast<size_t>(t.bone)] |= t.channels;
    state.restBones.clear();
    for (size_t b = 0; b < bones_.size(); ++b)
      if (bones_[b].channels & ~keyed[b]) state.restBones.push_back(static_cast<int16_t>(b));
  }
  pose_.assign(bones_.size(), BonePose{});
  fromPose_.assign(bones_.size(), BonePose{});
  size_t tracks = 0;
  for (const AnimatorState& state : c.states)
    tracks = std::max(tracks, state.clip->tracks.size());
  // Both vectors need the full capacity because StartTransition swaps them.
  cursors_.reserve(tracks);
  fromCursors_.reserve(tracks);
  snapshot_.assign(bones_.size(), BonePose{});
  // No bone at all is a model without a rig, which is fine; a rig missing some bones is not.
  if (bones_.empty()) return;
  for (const std::string& path : missing)
    if (c.FirstReportOf("bone " + path))
      log::Warn(
          "ANIM: [{}] controller '{}': no bone '{}' under the animator; its tracks are "
          "skipped",
          object().Path(), c.name, path);
}

// ---- Parameters -------------------------------------------------------------------------------

void Animator::Warn(std::string_view what, std::string_view name) const {
  // Reads asset_ unchecked, so call it only after EnsureController has succeeded.
  if (!asset_->FirstReportOf(name)) return;
  log::Warn("ANIM: [{}] controller '{}' has no {} '{}'; ignored", object().Path(), asset_->name,
            what, name);
}

// The shared gate of the setters and getters: it binds the controller if needed, then checks name
// and type. A result of -1 means the caller must leave values_ alone, so GetFloat on an int
// parameter returns 0 instead of converting it.
int Animator::Parameter(std::string_view name, ParameterType type) const {
  // A controller that failed to load was reported already; its every name would be unknown.
  if (!EnsureController()) return -1;
  const int index = asset_->FindParameter(name);
  if (index < 0) {
    Warn("parameter", name);
    return -1;
  }
  const ParameterType has = asset_->parameters[static_cast<size_t>(index)].type;
  const auto boolish = [](ParameterType t) {
    return t == ParameterType::kBool || t == ParameterType::kTrigger;
  };
  if (has == type || (boolish(has) && boolish(type))) return index;
  // Uses the same key as the unknown-name warning, the bare parameter name, so repeated calls with
  // the wrong type log once.
  if (asset_->FirstReportOf(name))
    log::Warn("ANIM: [{}] controller '{}': parameter '{}' is of type {}, not {}; ignored",
              object().Path(), asset_->name, name, ParameterTypeName(has), ParameterTypeName(type));
  return -1;
}

bool Animator::HasParameter(std::string_view name) const {
  // The result is ignored on purpose: a controller without states can still define parameters, and
  // the asset_ test covers the case where nothing was bound.
  EnsureController();
  return asset_ && asset_->FindParameter(name) >= 0;
}

void Animator::SetBool(std::string_view name, bool value) {
  const int i = Parameter(name, ParameterType::kBool);
  if (i < 0) return;
  ParameterValue& v = values_[static_cast<size_t>(i)];
  v.boolValue = value;
  // Setting true again re-arms the flag even if boolValue was already true, which is what "set"
  // conditions look at. Setting false also withdraws a set that no transition has consumed yet.
  v.setSince = value;
}

bool Animator::GetBool(std::string_view name) const {
  const int i = Parameter(name, ParameterType::kBool);
  return i >= 0 && values_[static_cast<size_t>(i)].boolValue;
}

void Animator::SetTrigger(std::string_view name) {
  SetBool(name, true);
}

void Animator::ResetTrigger(std::string_view name) {
  SetBool(name, false);
}

void Animator::SetInteger(std::string_view name, int32_t value) {
  const int i = Parameter(name, ParameterType::kInt);
  if (i >= 0) values_[static_cast<size_t>(i)].intValue = value;
}

int32_t Animator::GetInteger(std::string_view name) const {
  const int i = Parameter(name, ParameterType::kInt);
  return i >= 0 ? values_[static_cast<size_t>(i)].intValue : 0;
}

void Animator::SetFloat(std::string_view name, float value) {
  const int i = Parameter(name, ParameterType::kFloat);
  if (i >= 0) values_[static_cast<size_t>(i)].floatValue = value;
}

float Animator::GetFloat(std::string_view name) const {
  const int i = Parameter(name, ParameterType::kFloat);
  return i >= 0 ? values_[static_cast<size_t>(i)].floatValue : 0.0f;
}

// ---- State ------------------------------------------------------------------------------------

std::string_view Animator::currentStateName() const {
  // The returned view points into the controller asset, so copy it if it must outlive the binding,
  // as DescribeState does.
  if (!EnsureController() || state_ < 0) return {};
  return asset_->states[static_cast<size_t>(state_)].name;
}

float Animator::normalizedTime() const {
  if (!EnsureController() || state_ < 0) return 0;
  return play_.normalizedTime(*asset_->states[static_cast<size_t>(state_)].clip);
}

void Animator::Play(std::string_view state) {
  CrossFade(state, 0);
}

void Animator::CrossFade(std::string_view state, float seconds) {
  if (!EnsureController()) return;
  const int index = asset_->FindState(state);
  if (index < 0) {
    // The "state " prefix keeps this apart from a parameter of the same name in the controller's
    // list of reported names.
    if (asset_->FirstReportOf("state " + std::string(state)))
      log::Warn("ANIM: [{}] controller '{}' has no state '{}'; ignored", object().Path(),
                asset_->name, state);
    return;
  }
  // Step is still advancing play_ and fromPlay_ while events fire, so the change is queued for
  // OnUpdate to apply afterwards. A second call before then replaces the first.
  if (stepping_) {
    pendingState_ = index;
    pendingFade_ = seconds;
    return;
  }
  if (!started_) {
    // Before the first update: just start there.
    state_ = index;
    play_.Restart();
    return;
  }
  StartTransition(index, std::max(seconds, 0.0f));
}

void Animator::DescribeState(FieldVisitor& v) {
  if (!EnsureController()) return;
  dumpState_ = std::string(currentStateName());
  // Also empty during a fade from a frozen snapshot, where fromState_ is -1 although
  // isInTransition() is true.
  dumpFrom_ = fading_ && fromState_ >= 0 ? asset_->states[static_cast<size_t>(fromState_)].name
                                         : std::string();
  dumpTime_ = normalizedTime();
  Field(v, "state", dumpState_);
  Field(v, "normalizedTime", dumpTime_);
  Field(v, "fadingFrom", dumpFrom_);
  for (size_t i = 0; i < values_.size(); ++i) {
    ParameterValue& value = values_[i];
    switch (asset_->parameters[i].type) {
      case ParameterType::kBool:
      case ParameterType::kTrigger:
        Field(v, dumpNames_[i], value.boolValue);
        break;
      case ParameterType::kInt:
        Field(v, dumpNames_[i], value.intValue);
        break;
      case ParameterType::kFloat:
        Field(v, dumpNames_[i], value.floatValue);
        break;
    }
  }
}

// ---- Frame ------------------------------------------------------------------------------------

void Animator::OnUpdate() {
  if (!EnsureController()) return;
  if (!bonesBound_) BindBones();
  if (!started_) {
    started_ = true;
    RunBehaviours(state_, kEnter);
    // Enter hooks run game code that may destroy or disable the animator, so both are checked
    // before the frame goes on.
    if (!handleLive() || !isActiveAndEnabled()) return;
  }
  // Runs before Step, so exit times are compared with the time reached last frame, and a state
  // entered here already advances by this frame's time.
  TryTransition();
  // A negative product is raised to 0: with a delta of 0.02 and speed -1 the clip stands still
  // rather than playing backwards.
  const float dt = std::max(world().time().deltaTime() * speed, 0.0f);
  Ref<Animator> self(this);
  stepping_ = true;
  const bool alive = Step(dt);
  stepping_ = false;
  if (!self) return;
  if (pendingState_ >= 0) {
    const int to = pendingState_;
    // Cleared before the transition starts so that the request is applied once.
    pendingState_ = -1;
    StartTransition(to, std::max(pendingFade_, 0.0f));
  }
  // When Step returned false, the frame ends without a pose write or update hooks, even if a
  // queued change was just applied.
  if (!alive || !isActiveAndEnabled()) return;
  ApplyPose();
  RunBehaviours(state_, kUpdate);
}

void Animator::TryTransition() {
  const AnimatorController& c = *asset_;
  const AnimatorState& current = c.states[static_cast<size_t>(state_)];
  const float normalized = play_.normalizedTime(*current.clip);
  const auto ready = [&](const Transition& t) {
    // Normalized time keeps growing across loops, so with exitTime 1 a transition is held back at
    // 0.98 but allowed at 1.01 and still at 1.3 in the second loop.
    return t.usable && (!t.hasExitTime || normalized >= t.exitTime) &&
           c.ConditionsHold(t, values_.data());
  };
  if (!current.ignoreAnyState)
    for (uint16_t index : c.anyStateTransitions) {
      const Transition& t = c.transitions[index];
      if (t.to == state_ && !t.canTransitionToSelf) continue;
      if (!ready(t)) continue;
      // Consumed before the transition starts, so a trigger that an exit or enter hook sets again
      // survives for a later frame.
      c.Consume(t, values_.data());
      StartTransition(t.to, t.fadeDuration);
      return;
    }
  for (uint16_t index : current.transitions) {
    const Transition& t = c.transitions[index];
    if (!ready(t)) continue;
    c.Consume(t, values_.data());
    StartTransition(t.to, t.fadeDuration);
    return;
  }
}

void Animator::StartTransition(int toState, float fadeSeconds) {
  // Exit hooks run while state_ still names the state being left; enter hooks run at the end, once
  // state_ and play_ describe the new one.
  RunBehaviours(state_, kExit);
  // Without bones there is nothing to blend, so the switch is immediate and isInTransition() stays
  // false whatever fade was asked for.
  if (fadeSeconds > 0 && !bones_.empty()) {
    if (fading_) {
      // Fading already: start from the pose as it stands rather than popping to either state.
      SnapshotPose();
      fromState_ = -1;
    } else {
      fromState_ = state_;
      // The source state keeps its own playback, so it goes on from its current time while play_
      // restarts for the destination.
      fromPlay_ = play_;
      std::swap(fromCursors_, cursors_);  // the cursors go with the playback they follow
    }
    fading_ = true;
    fadeElapsed_ = 0;
    fadeDuration_ = fadeSeconds;
  } else {
    fading_ = false;
    fromState_ = -1;
  }
  state_ = toState;
  play_.Restart();
  RunBehaviours(state_, kEnter);
}

bool Animator::Step(float dt) {
  const AnimatorController& c = *asset_;
  Ref<Animator> self(this);
  const AnimationClip* clip = nullptr;
  // Captures clip by reference: it is reassigned before each Advance call, so Dispatch receives
  // the clip whose event is firing.
  const auto onEvent = [&](const ClipEvent& e) {
    Dispatch(e, *clip);
    return self && isActiveAndEnabled() && pendingState_ < 0;
  };
  if (fading_ && fromState_ >= 0) {
    const AnimatorState& from = c.states[static_cast<size_t>(fromState_)];
    clip = from.clip.get();
    if (!fromPlay_.Advance(*clip, from.loop, dt * from.speed, onEvent)) return false;
  }
  const AnimatorState& current = c.states[static_cast<size_t>(state_)];
  clip = current.clip.get();
  if (!play_.Advance(*clip, current.loop, dt * current.speed, onEvent)) return false;
  if (fading_) {
    // Counts dt without either state's speed. A fade of 0.1 s at 0.04 s per step reaches 0.04,
    // 0.08 and 0.12, so it ends in the third step and that frame's pose is the destination alone.
    fadeElapsed_ += dt;
    if (fadeElapsed_ >= fadeDuration_) {
      fading_ = false;
      fromState_ = -1;
    }
  }
  return true;
}

void Animator::Dispatch(const ClipEvent& event, const AnimationClip& clip) {
  for (SceneObject* o = &object(); o; o = o->parent())
    if (o->SendMessage(event.name)) return;
  // The flag lives on the clip, which its animators share, so the first one to find no handler
  // silences the warning for the others. Every event of that name is marked, since a clip may fire
  // it at several times.
  if (!event.unhandledReported) {
    for (const ClipEvent& e : clip.events)
      if (e.name == event.name) e.unhandledReported = true;
    log::Warn(
        "ANIM: [{}] clip '{}' event '{}': no component of the object or its parents has "
        "that method",
        object().Path(), clip.name, event.name);
  }
}

void Animator::RunBehaviours(int state, int hook) {
  if (state < 0) return;
  const std::string_view name = asset_->states[static_cast<size_t>(state)].name;
  // By index: a hook may rebind the animator (a new controller name) and drop these.
  std::vector<std::unique_ptr<StateBehaviour>>& list =
      states_[static_cast<size_t>(state)].behaviours;
  // Holds the controller for the whole loop, because name is a view into one of its states and a
  // hook may replace asset_.
  const std::shared_ptr<const AnimatorController> keep = asset_;
  for (size_t i = 0; i < list.size() && asset_ == keep; ++i) {
    StateBehaviour& b = *list[i];
    if (hook == kEnter)
      b.OnStateEnter(*this, name);
    else if (hook == kUpdate)
      b.OnStateUpdate(*this, name);
    else
      b.OnStateExit(*this, name);
  }
}

// ---- Pose -------------------------------------------------------------------------------------

void Animator::SamplePose(int state, const ClipPlayback& playback,
                          std::vector<TrackCursor>& cursors, std::vector<BonePose>& out) const {
  const StateBinding& binding = states_[static_cast<size_t>(state)];
  // Channels the clip keys are overwritten below; only the others need the bind pose.
  for (const int16_t b : binding.restBones) {
    const Bone& bone = bones_[static_cast<size_t>(b)];
    // Writes the whole rest pose, and keyed channels are replaced further down. Without this, a
    // channel the clip does not key would keep the value left in out by an earlier state.
    out[static_cast<size_t>(b)] = {bone.restPosition, bone.restRotation, bone.restScale};
  }
  const AnimationClip& clip = *asset_->states[static_cast<size_t>(state)].clip;
  // Cursors left by another state's clip are only a poor first guess; they need no reset.
  if (cursors.size() < clip.tracks.size()) cursors.resize(clip.tracks.size());
  const float t = playback.time;
  for (const BoundTrack& bound : binding.tracks) {
    const BoneTrack& track = clip.tracks[bound.track];
    // Each track has its own cursor with a separate position per channel, so the source and
    // destination of a fade need separate cursor vectors.
    TrackCursor& at = cursors[bound.track];
    BonePose& p = out[static_cast<size_t>(bound.bone)];
    if (bound.channels & kRotation)
      p.rotation = AnimationClip::Sample(track.rotation, t, at.rotation);
    if (bound.channels & kPosition)
      p.position = AnimationClip::Sample(track.position, t, at.position);
    if (bound.channels & kScale) p.scale = AnimationClip::Sample(track.scale, t, at.scale);
  }
}

// Reads the live transforms, not pose_, so a new fade starts from what the scene holds at that
// moment.
void Animator::SnapshotPose() {
  for (size_t i = 0; i < bones_.size(); ++i) {
    SceneObject* o = bones_[i].object.get();
    // The entry of a lost bone stays stale, which does no harm because ApplyPose skips that bone
    // when writing.
    if (!o) continue;
    const Transform& t = o->transform();
    snapshot_[i] = {t.localPosition(), t.localRotation(), t.localScale()};
  }
}

void Animator::ApplyPose() {
  if (bones_.empty()) return;
  SamplePose(state_, play_, cursors_, pose_);
  if (fading_) {
    const std::vector<BonePose>* from = &snapshot_;
    if (fromState_ >= 0) {
      SamplePose(fromState_, fromPlay_, fromCursors_, fromPose_);
      from = &fromPose_;
    }
    // The division relies on StartTransition setting fading_ only for a fade above 0. At 0.05 s of
    // a 0.2 s fade w is 0.25, so a position going from 0 to 4 is written as 1.
    const float w = std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f);
    for (size_t i = 0; i < bones_.size(); ++i) {
      const BonePose& a = (*from)[i];
      // Blending in place works because SamplePose has just refilled every channel that gets
      // written below.
      BonePose& b = pose_[i];
      b.position = glm::mix(a.position, b.position, w);
      b.rotation = BlendRotations(a.rotation, b.rotation, w);
      b.scale = glm::mix(a.scale, b.scale, w);
    }
  }
  for (size_t i = 0; i < bones_.size(); ++i) {
    SceneObject* o = bones_[i].object.get();
    if (!o) continue;
    Transform& t = o->transform();
    const uint8_t channels = bones_[i].channels;
    // The blend covered all three channels, but only those some clip animates reach the transform,
    // leaving the rest to other code.
    if (channels & kPosition) t.SetLocalPosition(pose_[i].position);
    if (channels & kRotation) t.SetLocalRotation(pose_[i].rotation);
    if (channels & kScale) t.SetLocalScale(pose_[i].scale);
  }
}

}  // namespace cs
