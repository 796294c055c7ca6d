/*
 * Tests a controller's transition conditions against an animator's parameter values, and builds
 * the controller itself from parsed JSON. ParseController fills one AnimatorController through a
 * Reader in a fixed order: parameters, states, default state, transitions. Transitions store
 * indices rather than names, so what they refer to must already be in place. A mistake in the file
 * is reported and reading goes on: the entry is dropped, keeps a fallback value or is marked
 * unusable. At run time the caller owns the value array, which runs parallel to `parameters`;
 * ResetValues fills it, ConditionsHold reads it and Consume clears what a taken transition used.
 */
#include "engine/anim/animator_controller.h"

#include <sstream>

#include "engine/anim/anim_json.h"
#include "engine/anim/animation_library.h"
#include "engine/core/field_json.h"

namespace cs {

using anim_json::Problems;
using nlohmann::json;

// The switch has no default label, so a compiler can warn when an enumerator is added and not
// handled; "?" is reached only by a value outside the enum.
std::string_view ParameterTypeName(ParameterType type) {
  switch (type) {
    case ParameterType::kBool:
      return "bool";
    case ParameterType::kTrigger:
      return "trigger";
    case ParameterType::kInt:
      return "int";
    case ParameterType::kFloat:
      return "float";
  }
  return "?";
}

// Linear search. The parser also calls this on the half-built list to detect duplicates, so at
// that point it sees only the parameters accepted so far.
int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// Only tests; clearing is left to Consume, so a trigger is not lost when a later condition of the
// same transition fails. An empty list holds, which is what a transition with only an exit time
// needs. Exit time and `usable` are not looked at: "when": ["run", "bogus"] keeps just the first
// condition, so callers must check `usable` themselves.
bool AnimatorController::ConditionsHold(const Transition& t, const ParameterValue* values) const {
  for (const Condition& c : t.conditions) {
    // The index is not checked here; ConditionText took it from FindParameter, and `values` must
    // have an entry for each parameter.
    const ParameterValue& v = values[c.parameter];
    const bool isFloat = parameters[c.parameter].type == ParameterType::kFloat;
    bool holds = false;
    switch (c.op) {
      case ConditionOp::kIsTrue:
        holds = v.boolValue;
        break;
      case ConditionOp::kIsFalse:
        holds = !v.boolValue;
        break;
      case ConditionOp::kWasSet:
        holds = v.setSince;
        break;
      // Equality reads only the int fields; ConditionText accepts == and != for int parameters
      // alone.
      case ConditionOp::kEquals:
        holds = v.intValue == c.intValue;
        break;
      case ConditionOp::kNotEquals:
        holds = v.intValue != c.intValue;
        break;
      // Strict comparison: "n > 2" fails at 2 and holds at 3. Ints are compared as ints, so large
      // values are not rounded through float.
      case ConditionOp::kGreater:
        holds = isFloat ? v.floatValue > c.floatValue : v.intValue > c.intValue;
        break;
      case ConditionOp::kLess:
        holds = isFloat ? v.floatValue < c.floatValue : v.intValue < c.intValue;
        break;
    }
    if (!holds) return false;
  }
  return true;
}

// Call it once the transition is really taken. A trigger is cleared by any condition on it, a
// bool's value never. For "attackR set", setSince drops to false while boolValue stays true, so
// the condition waits for the next set although "attackR" alone would still hold.
void AnimatorController::Consume(const Transition& t, ParameterValue* values) const {
  for (const Condition& c : t.conditions) {
    if (c.op == ConditionOp::kWasSet) values[c.parameter].setSince = false;
    if (parameters[c.parameter].type == ParameterType::kTrigger)
      values[c.parameter].boolValue = false;
  }
}

void AnimatorController::ResetValues(ParameterValue* values) const {
  for (size_t i = 0; i < parameters.size(); ++i) {
    const ParameterDef& p = parameters[i];
    // setSince starts false even where the default is true, so a default by itself does not
    // satisfy a "set" condition.
    values[i] = {p.defaultBool, false, p.defaultInt, p.defaultFloat};
  }
}

// Changes `reported_` although const, because animators hold the controller as const. The list
// belongs to the controller, so one animator's report silences the others sharing it. It stores a
// copy of the name, since the view may not outlive the call.
bool AnimatorController::FirstReportOf(std::string_view unknownName) const {
  for (const std::string& n : reported_)
    if (n == unknownName) return false;
  reported_.emplace_back(unknownName);
  return true;
}

namespace {

// Working state for one ParseController call; it refers to the controller being filled and must
// not outlive it. The `at` arguments are JSON pointers such as "/states/2/clip", used for
// messages.
struct Reader {
  AnimatorController& c;
  AnimationLibrary& library;
  Problems problems;

  void Parameters(const json& list);
  void Parameter(const json& j, const std::string& at);
  void States(const json& list);
  void State(const json& j, const std::string& at);
  void Behaviours(const json& list, const std::string& at, AnimatorState& state);
  void Transitions(const json& list);
  void TransitionEntry(const json& j, const std::string& at);
  bool ConditionText(const std::string& text, const std::string& at, Condition& out);
  int StateIndex(const json& j, const std::string& at, bool allowAny);
};

void Reader::Parameters(const json& list) {
  if (!list.is_array()) {
    problems.Add("/parameters", "expected an array of {\"name\", \"type\", \"default\"}");
    return;
  }
  for (size_t i = 0; i < list.size(); ++i)
    Parameter(list[i], "/parameters/" + std::to_string(i));
}

void Reader::Parameter(const json& j, const std::string& at) {
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string() ||
      j["name"].get<std::string>().empty()) {
    problems.Add(at, "expected {\"name\": \"run\", \"type\": \"bool\"}");
    return;
  }
  anim_json::CheckKeys(j, {"name", "type", "default"}, at, problems);
  ParameterDef p;
  p.name = j["name"].get<std::string>();
  // The first definition wins; the second is dropped whole, including its type and default.
  if (c.FindParameter(p.name) >= 0) {
    problems.Add(at + "/name", "parameter '" + p.name + "' is defined twice");
    return;
  }
  const auto typeIt = j.find("type");
  // A missing type means bool. A type that is not a string becomes a text matching none of the
  // names below, so it ends in the same error branch as a misspelt one; the parameter is still
  // added, as a bool, and conditions can find it.
  const std::string type = typeIt == j.end()          ? std::string("bool")
                           : typeIt->is_string() ? typeIt->get<std::string>()
                                                 : std::string("(not a string)");
  if (type == "bool")
    p.type = ParameterType::kBool;
  else if (type == "trigger")
    p.type = ParameterType::kTrigger;
  else if (type == "int")
    p.type = ParameterType::kInt;
  else if (type == "float")
    p.type = ParameterType::kFloat;
  else
    problems.Add(at + "/type", "expected \"bool\", \"trigger\", \"int\" or \"float\"");
  // The type must be settled first, as it decides how the default is read: true suits a bool or
  // trigger, while 1 is refused for them.
  if (const auto d = j.find("default"); d != j.end()) {
    bool ok = false;
    switch (p.type) {
      case ParameterType::kBool:
      case ParameterType::kTrigger:
        ok = d->is_boolean();
        if (ok) p.defaultBool = d->get<bool>();
        break;
      case ParameterType::kInt:
        ok = anim_json::ReadInt(*d, p.defaultInt);
        break;
      case ParameterType::kFloat:
        ok = JsonToFloat(*d, p.defaultFloat);
        break;
    }
    if (!ok)
      problems.Add(at + "/default",
                   "not a value of type " + std::string(ParameterTypeName(p.type)));
  }
  // The position in this list is the index that conditions store and that the value array follows,
  // so entries must not be reordered afterwards.
  c.parameters.push_back(std::move(p));
}

void Reader::States(const json& list) {
  if (!list.is_array()) {
    problems.Add("/states", "expected an array of {\"name\", \"clip\"}");
    return;
  }
  for (size_t i = 0; i < list.size(); ++i)
    State(list[i], "/states/" + std::to_string(i));
}

void Reader::State(const json& j, const std::string& at) {
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string() ||
      j["name"].get<std::string>().empty()) {
    problems.Add(at, "expected {\"name\": \"idle\", \"clip\": \"idle\"}");
    return;
  }
  anim_json::CheckKeys(j, {"name", "clip", "speed", "loop", "ignoreAnyState", "behaviours"}, at,
                       problems);
  AnimatorState s;
  s.name = j["name"].get<std::string>();
  // StateIndex tests for "any" before it searches the states, so a state of that name could not be
  // used as a transition's source.
  if (s.name == "any") {
    problems.Add(at + "/name", "\"any\" names the any-state in transitions; pick another name");
    return;
  }
  if (c.FindState(s.name) >= 0) {
    problems.Add(at + "/name", "state '" + s.name + "' is defined twice");
    return;
  }
  const auto clip = j.find("clip");
  if (clip == j.end() || !clip->is_string()) {
    problems.Add(at + "/clip", "expected a clip name; the state plays nothing");
  } else {
    s.clip = library.Clip(clip->get<std::string>());
    if (!s.clip)
      problems.Add(at + "/clip", "unknown clip '" + clip->get<std::string>() + "' (no clips/" +
                                     clip->get<std::string>() + ".json); the state plays nothing");
  }
  // Guarantees a non-null clip, which the next line already relies on.
  if (!s.clip) s.clip = AnimationLibrary::EmptyClip();
  // Must follow the clip lookup and precede the "loop" key: a looping clip in a state with "loop":
  // false ends up not looping.
  s.loop = s.clip->loop;
  // JsonToFloat may already have stored the bad number: -2 reads as a valid float and only then
  // fails the range test, so the speed is put back to 1. Zero is accepted.
  if (const auto speed = j.find("speed"); speed != j.end())
    if (!JsonToFloat(*speed, s.speed) || s.speed < 0) {
      problems.Add(at + "/speed", "expected a playback rate >= 0; using 1");
      s.speed = 1;
    }
  if (const auto loop = j.find("loop"); loop != j.end()) {
    if (loop->is_boolean())
      s.loop = loop->get<bool>();
    else
      problems.Add(at + "/loop", "expected true or false");
  }
  if (const auto ignore = j.find("ignoreAnyState"); ignore != j.end()) {
    if (ignore->is_boolean())
      s.ignoreAnyState = ignore->get<bool>();
    else
      problems.Add(at + "/ignoreAnyState", "expected true or false");
  }
  if (const auto b = j.find("behaviours"); b != j.end()) Behaviours(*b, at + "/behaviours", s);
  // Indices count accepted states, not file entries: if /states/1 is refused, /states/2 gets index
  // 1.
  c.states.push_back(std::move(s));
}

// A bad entry is skipped and the rest keep their file order. The state itself is kept even when
// none of its behaviours can be created.
void Reader::Behaviours(const json& list, const std::string& at, AnimatorState& state) {
  if (!list.is_array()) {
    problems.Add(at, "expected an array of behaviour names or {\"type\", \"fields\"}");
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string here = at + "/" + std::to_string(i);
    const json& b = list[i];
    // Accepts the short form "Name" and the object form. The contains test is required, because
    // operator[] on a const json must not be given a missing key.
    const json* type =
        b.is_string() ? &b : (b.is_object() && b.contains("type") ? &b["type"] : nullptr);
    if (!type || !type->is_string()) {
      problems.Add(here, "expected \"Name\" or {\"type\": \"Name\", \"fields\": {...}}");
      continue;
    }
    std::unique_ptr<StateBehaviour> behaviour =
        StateBehaviourRegistry::Shared().Create(type->get<std::string>());
    if (!behaviour) {
      problems.Add(here, "unknown state behaviour '" + type->get<std::string>() +
                             "' (is it registered before the controller loads?)");
      continue;
    }
    if (b.is_object()) {
      anim_json::CheckKeys(b, {"type", "fields"}, here, problems);
      if (const auto fields = b.find("fields"); fields != b.end()) {
        // Field errors are collected apart and then appended to the common list. They do not pass
        // through problems.Add, so the context carries the file path for them.
        std::vector<std::string> fieldErrors;
        const FieldReadContext context{problems.path, &fieldErrors};
        FieldsFromJson(
            *fields, [&](FieldVisitor& v) { behaviour->DescribeFields(v); }, here + "/fields",
            context);
        problems.errors.insert(problems.errors.end(), fieldErrors.begin(), fieldErrors.end());
      }
    }
    state.behaviours.push_back(std::move(behaviour));
  }
}

// Failure is -2 because -1 already means kAnyState. A missing key arrives as a null json and is
// reported like any other value that is not a string.
int Reader::StateIndex(const json& j, const std::string& at, bool allowAny) {
  if (!j.is_string()) {
    problems.Add(at, "expected a state name");
    return -2;
  }
  const std::string name = j.get<std::string>();
  if (allowAny && name == "any") return Transition::kAnyState;
  const int index = c.FindState(name);
  if (index < 0) problems.Add(at, "unknown state '" + name + "'");
  return index < 0 ? -2 : index;
}

// Words are split at whitespace only: "n > 2" gives three words, while "n>2" is a single word and
// is reported as an unknown parameter. On failure `out` may be partly filled, and the caller
// discards it.
bool Reader::ConditionText(const std::string& text, const std::string& at, Condition& out) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;)
    words.push_back(w);
  const auto fail = [&](const std::string& why) {
    problems.Add(at, "condition '" + text + "': " + why + "; the transition never fires");
    return false;
  };
  if (words.empty() || words.size() > 3)
    return fail("expected 'name', '!name', 'name set' or 'name > 1'");
  std::string name = words[0];
  // The exclamation mark counts only in a one-word condition and when joined to the name. "! run"
  // is two words, so "!" itself is looked up as a parameter and fails.
  const bool negated = words.size() == 1 && name.size() > 1 && name[0] == '!';
  if (negated) name.erase(0, 1);
  const int index = c.FindParameter(name);
  if (index < 0) return fail("unknown parameter '" + name + "'");
  out.parameter = static_cast<uint16_t>(index);
  const ParameterType type = c.parameters[static_cast<size_t>(index)].type;
  const bool isBool = type == ParameterType::kBool;
  if (words.size() == 1) {
    if (type != ParameterType::kBool && type != ParameterType::kTrigger)
      return fail("a " + std::string(ParameterTypeName(type)) + " needs a comparison");
    if (negated && !isBool) return fail("a trigger cannot be tested for 'not set'");
    out.op = negated ? ConditionOp::kIsFalse : ConditionOp::kIsTrue;
    return true;
  }
  if (words.size() == 2) {
    if (words[1] != "set" || !isBool) return fail("only a bool takes 'set'");
    out.op = ConditionOp::kWasSet;
    return true;
  }
  const std::string& op = words[1];
  if (op == "==")
    out.op = ConditionOp::kEquals;
  else if (op == "!=")
    out.op = ConditionOp::kNotEquals;
  else if (op == ">")
    out.op = ConditionOp::kGreater;
  else if (op == "<")
    out.op = ConditionOp::kLess;
  else
    return fail("unknown comparison '" + op + "' (use ==, !=, > or <)");
  // With exceptions turned off, unparsable text such as "abc" gives a discarded value instead of
  // throwing; it is not a number, so the reads below refuse it.
  json value = json::parse(words[2], nullptr, false);
  if (type == ParameterType::kInt) {
    if (!anim_json::ReadInt(value, out.intValue))
      return fail("expected an integer to compare with");
    return true;
  }
  if (type == ParameterType::kFloat) {
    // ConditionsHold would compare the int fields for these operators, so letting a float through
    // would ignore its value.
    if (out.op == ConditionOp::kEquals || out.op == ConditionOp::kNotEquals)
      return fail("floats compare with > or < only");
    if (!JsonToFloat(value, out.floatValue)) return fail("expected a number to compare with");
    return true;
  }
  // Bools and triggers end here, so "run == true" is refused; the forms for a bool are "run" and
  // "!run".
  return fail("a " + std::string(ParameterTypeName(type)) + " takes no comparison");
}

void Reader::Transitions(const json& list) {
  if (!list.is_array()) {
    problems.Add("/transitions", "expected an array of {\"from\", \"to\", \"when\"}");
    return;
  }
  for (size_t i = 0; i < list.size(); ++i)
    TransitionEntry(list[i], "/transitions/" + std::to_string(i));
}

// Mistakes have two outcomes. Without a valid source and target there is no list to put the
// transition in, so it is dropped; with a bad condition or exit time it is kept but marked
// unusable.
void Reader::TransitionEntry(const json& j, const std::string& at) {
  if (!j.is_object()) {
    problems.Add(at, "expected {\"from\": \"idle\", \"to\": \"run\", \"when\": [\"run\"]}");
    return;
  }
  anim_json::CheckKeys(j, {"from", "to", "when", "exitTime", "fade", "canTransitionToSelf"}, at,
                       problems);
  Transition t;
  // Both ends are resolved before the check, so one load reports a mistake in either.
  const int from = StateIndex(j.value("from", json()), at + "/from", true);
  const int to = StateIndex(j.value("to", json()), at + "/to", false);
  if (from == -2 || to == -2) return;
  t.from = static_cast<int16_t>(from);
  t.to = static_cast<int16_t>(to);
  if (const auto exit = j.find("exitTime"); exit != j.end()) {
    // A bad exit time also clears `usable`; otherwise the transition would count as having no exit
    // time and could fire as soon as its conditions held.
    t.hasExitTime = JsonToFloat(*exit, t.exitTime) && t.exitTime >= 0;
    if (!t.hasExitTime) {
      problems.Add(at + "/exitTime", "expected a normalised time >= 0; the transition never fires");
      t.usable = false;
    }
  }
  // A bad fade costs only its value, not the transition: -1 is replaced by 0.1, and 0 is allowed.
  if (const auto fade = j.find("fade"); fade != j.end())
    if (!JsonToFloat(*fade, t.fadeDuration) || t.fadeDuration < 0) {
      problems.Add(at + "/fade", "expected seconds >= 0; using 0.1");
      t.fadeDuration = 0.1f;
    }
  if (const auto self = j.find("canTransitionToSelf"); self != j.end()) {
    if (self->is_boolean())
      t.canTransitionToSelf = self->get<bool>();
    else
      problems.Add(at + "/canTransitionToSelf", "expected true or false");
  }
  if (const auto when = j.find("when"); when != j.end()) {
    if (!when->is_array()) {
      problems.Add(at + "/when", "expected an array of conditions like [\"run\", \"!idle\"]");
      t.usable = false;
    } else {
      // Goes on after a bad condition so that each one is reported. A single failure disables the
      // transition, because dropping just that condition would let it fire more easily than the
      // file says.
      for (size_t i = 0; i < when->size(); ++i) {
        const std::string here = at + "/when/" + std::to_string(i);
        Condition cond;
        if (!(*when)[i].is_string()) {
          problems.Add(here, "expected a condition text like \"run\" or \"n > 1\"");
          t.usable = false;
        } else if (ConditionText((*when)[i].get<std::string>(), here, cond)) {
          t.conditions.push_back(cond);
        } else {
          t.usable = false;
        }
      }
    }
  }
  // An empty condition list holds at once, so such a transition would fire without any cause. The
  // `usable` test avoids a second message when the list is empty because its conditions were
  // refused.
  if (t.conditions.empty() && !t.hasExitTime && t.usable) {
    problems.Add(at, "a transition needs a condition or an exit time; it never fires");
    t.usable = false;
  }
  // Taken before the push, so it is the position the transition is about to get. An index stays
  // valid when the vector grows, where a pointer would not. Unusable transitions are listed as
  // well.
  const auto index = static_cast<uint16_t>(c.transitions.size());
  if (t.from == Transition::kAnyState)
    c.anyStateTransitions.push_back(index);
  else
    c.states[static_cast<size_t>(t.from)].transitions.push_back(index);
  c.transitions.push_back(std::move(t));
}

}  // namespace

// Returns whatever could be read, so callers learn of trouble from `errors` and not from the
// result. Input that is not an object gives a controller with its name and path but no states.
AnimatorController ParseController(const json& j, const std::string& name, const std::string& path,
                                   AnimationLibrary& library, std::vector<std::string>& errors) {
  AnimatorController c;
  c.name = name;
  c.path = path;
  Reader r{c, library, Problems{path, errors}};
  if (!j.is_object()) {
    r.problems.Add("", "expected a controller object {\"version\": 1, \"states\": [...]}");
    return c;
  }
  anim_json::CheckVersion(j, r.problems);
  anim_json::CheckKeys(j, {"version", "parameters", "states", "defaultState", "transitions"}, "",
                       r.problems);
  if (j.contains("parameters")) r.Parameters(j["parameters"]);
  if (j.contains("states")) r.States(j["states"]);
  // Also reached when each state in the file was refused. defaultState keeps its -1, and the
  // transitions are skipped, since each would only add messages about unknown states.
  if (c.states.empty()) {
    r.problems.Add("/states", "the controller has no states; its animators do nothing");
    return c;
  }
  // The first accepted state is the fallback, used when the key is missing or names an unknown
  // state. "any" is refused here, as it is not a state to start in.
  c.defaultState = 0;
  if (j.contains("defaultState")) {
    const int index = r.StateIndex(j["defaultState"], "/defaultState", false);
    if (index >= 0) c.defaultState = static_cast<int16_t>(index);
  }
  if (j.contains("transitions")) r.Transitions(j["transitions"]);
  return c;
}

}  // namespace cs
