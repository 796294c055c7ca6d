#pragma once
// Animator controllers: the parameters, states and transitions of a state machine, loaded from
// content/animators/<name>.json and shared (read-only) by every animator that uses it.
//
// Parameters: bool, trigger, int, float, each with a default. A trigger is a bool that the
// transition using it resets, so it starts one transition however long it stays set. Game code
// may set a trigger with SetBool(name, true/false) too; that is how a pending trigger is
// cleared.
//
// Conditions (all of a transition's must hold), written as short text in the file:
//   "run"          bool is true, or trigger is set (consumed when the transition fires)
//   "!run"         bool is false
//   "attackR set"  bool was set to true — even when it already was — since a transition last
//                  used this condition (consumed like a trigger). For flags that game code sets
//                  again for every repeat of an action and never clears in between.
//   "n == 2", "n != 2", "n > 2", "n < 2"   int comparisons
//   "speed > 0.5", "speed < 0.5"           float comparisons
//
// Transitions are tried once per frame: any-state transitions first, then those of the current
// state, each list in file order; the first whose conditions hold (and whose exit time has come,
// if it has one) is taken. An any-state transition does not re-enter the state it leads to
// unless "canTransitionToSelf" is set, and never leaves a state marked "ignoreAnyState" (a death
// that a late trigger must not undo).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/animation_clip.h"
#include "engine/anim/state_behaviour.h"

namespace cs {

class AnimationLibrary;

enum class ParameterType : uint8_t { kBool, kTrigger, kInt, kFloat };

/// "bool", "trigger", "int", "float".
std::string_view ParameterTypeName(ParameterType type);

struct ParameterDef {
  std::string name;
  ParameterType type = ParameterType::kBool;
  bool defaultBool = false;  ///< bool and trigger
  int32_t defaultInt = 0;
  float defaultFloat = 0;
};

/// A parameter's live value inside one animator.
struct ParameterValue {
  bool boolValue = false;  ///< bool and trigger
  bool setSince = false;   ///< bool: set to true since a "set" condition last consumed it
  int32_t intValue = 0;
  float floatValue = 0;
};

enum class ConditionOp : uint8_t {
  kIsTrue,   ///< bool true / trigger set
  kIsFalse,  ///< bool false
  kWasSet,   ///< bool set to true since last consumed
  kEquals,
  kNotEquals,
  kGreater,
  kLess,
};

struct Condition {
  uint16_t parameter = 0;  ///< index into AnimatorController::parameters
  ConditionOp op = ConditionOp::kIsTrue;
  int32_t intValue = 0;
  float floatValue = 0;
};

struct Transition {
  static constexpr int16_t kAnyState = -1;
  int16_t from = kAnyState;  ///< state index, or kAnyState
  int16_t to = 0;            ///< state index
  std::vector<Condition> conditions;
  bool hasExitTime = false;
  /// Normalised time of the source state from which the transition may fire (1 = the end of
  /// the first pass, 2.5 = halfway through the third loop). [Limit: >= 0] [Default: 1]
  float exitTime = 1;
  /// Cross-fade length. [Units: s of scaled time] [Limit: >= 0] [Default: 0.1]
  float fadeDuration = 0.1f;
  /// Any-state transitions only: may restart the state it leads to. [Default: false]
  bool canTransitionToSelf = false;
  /// False when the file named something unknown: the transition never fires.
  bool usable = true;
};

struct AnimatorState {
  std::string name;
  /// Never null: an unknown clip is replaced by an empty one of 1 s.
  std::shared_ptr<const AnimationClip> clip;
  /// Playback rate. [Limit: >= 0] [Default: 1]
  float speed = 1;
  /// The clip's loop flag unless the state overrides it.
  bool loop = false;
  bool ignoreAnyState = false;
  /// Loaded prototypes; each animator plays its own copies.
  std::vector<std::unique_ptr<StateBehaviour>> behaviours;
  /// Indices into AnimatorController::transitions leaving this state, in file order.
  std::vector<uint16_t> transitions;
};

class AnimatorController {
 public:
  std::string name;  ///< the library's name for it ("player")
  std::string path;  ///< the file, for messages
  std::vector<ParameterDef> parameters;
  std::vector<AnimatorState> states;
  std::vector<Transition> transitions;
  std::vector<uint16_t> anyStateTransitions;  ///< indices into transitions, in file order
  int16_t defaultState = -1;                  ///< -1 only when there are no states

  /// Index of the parameter / state of that name, or -1.
  int FindParameter(std::string_view name) const;
  int FindState(std::string_view name) const;

  /// Whether every condition of `t` holds for `values` (one per parameter).
  bool ConditionsHold(const Transition& t, const ParameterValue* values) const;
  /// Resets the triggers and "set" flags that `t` used.
  void Consume(const Transition& t, ParameterValue* values) const;
  /// Fills `values` with the defaults; `values` must have parameters.size() entries.
  void ResetValues(ParameterValue* values) const;

  /// True the first time a name is reported as unknown for this controller (run-time lookups
  /// with a bad name warn once, not every frame).
  bool FirstReportOf(std::string_view unknownName) const;

 private:
  mutable std::vector<std::string> reported_;
};

/// Reads a controller file's JSON; clips are found through `library`. Every problem is appended
/// to `errors` as "path: /pointer: message"; the result is always usable (at worst, no states).
AnimatorController ParseController(const nlohmann::json& json, const std::string& name,
                                   const std::string& path, AnimationLibrary& library,
                                   std::vector<std::string>& errors);

}  // namespace cs
