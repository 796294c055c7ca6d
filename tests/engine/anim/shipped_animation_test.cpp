// Guards the shipped animation content: every controller and clip loads cleanly, the rig has
// the bones the clips key, the controllers carry the parameter names the game sets, and the
// game's own sequences of parameter changes lead where the game expects (one throw per
// release).
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "engine/anim/state_behaviour.h"
#include "engine/content/builtin_components.h"
#include "engine/content/instantiate.h"
#include "engine/content/template_library.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"

namespace cs::test {
namespace {

// Relative to the content folder handed to the TemplateLibrary.
const char* kRig = "templates/rigs/stick_figure.json";

// The game registers the behaviours its controllers name; the engine's tests cannot link the
// game, so a stand-in with the same name and fields lets them load the shipped controllers.
class SBMRandomInt final : public StateBehaviour {
 public:
  CS_STATE_BEHAVIOUR(SBMRandomInt)
  std::string parameterName = "RandomInt";
  int32_t minValue = 0;
  int32_t maxValue = 1;
  // The quoted names must stay equal to the field names the shipped controllers use, even if the
  // members are renamed.
  void DescribeFields(FieldVisitor& v) override {
    Field(v, "parameterName", parameterName);
    Field(v, "minValue", minValue);
    Field(v, "maxValue", maxValue);
  }
};

const bool kStandInRegistered = [] {
  StateBehaviourRegistry::Shared().Register<SBMRandomInt>();
  return true;
}();
const std::vector<std::string> kClips = {
    "idle",    "run",   "throw_right", "throw_left", "damaged", "die",      "attack",
    "victory", "cheer", "boss_attack", "jump",       "stunned", "hand_hit", "idle_tied"};

// The shipped rig in a world, animated from the shipped content folder.
struct Shipped {
  // Members are destroyed in reverse order: the world goes first, then the templates its figures
  // were made from, then the registry. Keep that order when adding members.
  ComponentRegistry registry;
  std::unique_ptr<TemplateLibrary> templates;
  AnimWorld w;
  const Template* rig = nullptr;

  // Component types are registered before the rig is loaded, since its template names them. Errors
  // are reported with EXPECT because the ASSERT macros return from the function and cannot be used
  // in a constructor.
  Shipped() {
    RegisterEngineComponents(registry);
    templates = std::make_unique<TemplateLibrary>(registry, ShippedContentDir());
    AnimationLibrary::Shared().SetContentDir(ShippedContentDir());
    std::vector<std::string> errors;
    rig = templates->Load(kRig, errors);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  }
  // The shared library outlives this fixture. Pointing it away from the shipped folder keeps later
  // tests in the same process from finding shipped clips by name.
  ~Shipped() { AnimationLibrary::Shared().SetContentDir("/nonexistent-curveshot-anim"); }

  // Makes a new copy of the rig for each call, so the rig must have loaded. The template already
  // has an Animator on its root object; only the controller name is filled in here.
  Animator* Figure(const std::string& controller, SceneObject* parent = nullptr) {
    SceneObject* figure = Instantiate(w.world, *rig, parent);
    auto* animator = figure->GetComponent<Animator>();
    animator->controller.name = controller;
    return animator;
  }
};

TEST(ShippedAnimation, EveryControllerAndClipLoadsWithoutAProblem) {
  AnimationLibrary library(ShippedContentDir());
  EXPECT_TRUE(library.LoadAll().empty()) << ::testing::PrintToString(library.problems());
  for (const std::string& name : kClips)
    EXPECT_NE(library.Clip(name), nullptr) << name;
  for (const char* name : {"player", "enemy", "boss", "hostage"})
    EXPECT_FALSE(library.Controller(name)->states.empty()) << name;
  EXPECT_TRUE(library.problems().empty());
}

TEST(ShippedAnimation, ControllersDefineExactlyTheParametersTheGameSets) {
  using Params = std::set<std::pair<std::string, ParameterType>>;
  const auto b = ParameterType::kBool;
  const auto t = ParameterType::kTrigger;
  std::vector<std::pair<const char*, Params>> expected = {
      {"player",
       {{"idle", b},
        {"run", b},
        {"attackR", b},
        {"attackL", b},
        {"jump", b},
        {"damaged", t},
        {"victory", t},
        {"die", t}}},
      // "cheer" is set by the victory state's random pick between two cheers.
      {"enemy",
       {{"idle", b},
        {"run", b},
        {"attackR", t},
        {"damaged_hand", t},
        {"victory", t},
        {"die", t},
        {"cheer", ParameterType::kInt}}},
      {"hostage",
       {{"idle", b}, {"run", b}, {"attack", t}, {"damaged_hand", t}, {"victory", t}, {"die", t}}},
  };
  expected.push_back({"boss", expected[1].second});  // a boss is driven like any enemy
  AnimationLibrary library(ShippedContentDir());
  for (const auto& [name, params] : expected) {
    SCOPED_TRACE(name);
    Params actual;
    for (const ParameterDef& p : library.Controller(name)->parameters)
      actual.insert({p.name, p.type});
    EXPECT_EQ(actual, params);
  }
}

// No frame is played, so the figure is measured in the pose stored in the template, before a clip
// moves it.
TEST(ShippedAnimation, TheRigStandsOnTheGroundAboutOnePointEightTallFacingForward) {
  Shipped s;
  ASSERT_NE(s.rig, nullptr);
  SceneObject* figure = Instantiate(s.w.world, *s.rig, nullptr);
  std::vector<MeshRenderer*> renderers;
  figure->GetComponentsInChildren(renderers);
  // ASSERT, because the next line reads the first element.
  ASSERT_GE(renderers.size(), 17u) << "one mesh per bone";
  // Starts from a real mesh box, so the total covers the meshes and nothing else.
  Bounds all = renderers[0]->worldBounds();
  for (MeshRenderer* r : renderers) {
    EXPECT_NE(r->resolvedMesh(), nullptr) << r->object().Path();
    all.Encapsulate(r->worldBounds());
  }
  EXPECT_NEAR(all.min().y, 0.0f, 0.01f) << "feet on the ground";
  EXPECT_NEAR(all.max().y, 1.8f, 0.05f);
  const Vec3 head = figure->Find("Hips/Spine/Chest/Neck/Head")->transform().position();
  const Vec3 eye = figure->Find("Hips/Spine/Chest/Neck/Head/Eye.R")->transform().position();
  EXPECT_GT(eye.z, head.z) << "the face looks along +Z";
  EXPECT_GT(eye.x, head.x) << "the right eye is on the +X side";

  AnimationLibrary library(ShippedContentDir());
  for (const std::string& name : kClips) {
    const auto clip = library.Clip(name);
    ASSERT_NE(clip, nullptr) << name;
    // Bone paths are looked up from the figure's root, as in "Hips/Spine/Chest", so renaming or
    // moving a bone in the rig breaks each clip that keys it or anything below it.
    for (const BoneTrack& track : clip->tracks)
      EXPECT_NE(figure->Find(track.bonePath), nullptr) << name << ": " << track.bonePath;
  }
}

TEST(ShippedAnimation, StandingClipsKeepTheFeetOnTheGround) {
  // The clip maker places the hips so that the lower sole touches the ground; played by the
  // engine on the rig, the meshes must agree (this also pins the Euler order of the two).
  struct Case {
    const char* clip;
    float highestSole;  // [m] the lowest point may rise this much (hops, running strides)
  };
  const std::vector<Case> cases = {
      {"idle", 0.02f},    {"throw_right", 0.02f}, {"throw_left", 0.02f}, {"attack", 0.02f},
      {"damaged", 0.02f}, {"hand_hit", 0.02f},    {"stunned", 0.02f},    {"idle_tied", 0.02f},
      {"run", 0.06f},     {"victory", 0.08f},     {"cheer", 0.02f},      {"boss_attack", 0.02f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    Shipped s;
    SceneObject* actor = s.w.world.CreateObject("Actor");
    actor->AddComponent<EventProbe>();
    s.w.Controller(c.clip, std::string(R"({"version": 1, "states": [{"name": "s", "clip": ")") +
                               c.clip + R"("}]})");
    Animator& a = *s.Figure(c.clip, actor);
    std::vector<MeshRenderer*> renderers;
    a.object().GetComponentsInChildren(renderers);
    float deepest = 0, highest = 0;  // of the lowest point, over the frames
    for (int frame = 0; frame < 90; ++frame) {
      s.w.Frames(1);
      float lowest = 1e9f;
      for (MeshRenderer* r : renderers)
        lowest = std::min(lowest, r->worldBounds().min().y);
      deepest = std::min(deepest, lowest);
      highest = std::max(highest, lowest);
    }
    EXPECT_GT(deepest, -0.02f) << "a foot sinks into the ground";
    EXPECT_LT(highest, c.highestSole) << "both feet in the air";
  }
}

// Calls are counted on the parent, which receives the clips' events because the figure has no
// handler. The count only grows: 1 after the first release, 3 after the two quick ones, 4 after
// the left hand.
TEST(ShippedAnimation, EachReleaseThrowsOnceWhileTheFlagStaysSet) {
  Shipped s;
  SceneObject* player = s.w.world.CreateObject("Player");
  auto* shoot = player->AddComponent<EventProbe>();
  Animator& a = *s.Figure("player", player);
  LogCapture log;
  // Never sets "attackR" back to false, so each later release sets a bool that is already true and
  // must still count as a new throw.
  const auto release = [&] {  // what the game's throw hook sets
    a.SetBool("attackR", true);
    a.SetBool("run", false);
  };
  // Half a second without input shows that the figure does not throw by itself.
  s.w.Play(0.5);
  EXPECT_TRUE(shoot->calls.empty());
  release();
  s.w.Play(1.5);
  EXPECT_EQ(shoot->calls.size(), 1u);
  EXPECT_EQ(a.currentStateName(), "idle");
  s.w.Play(2.0);
  EXPECT_EQ(shoot->calls.size(), 1u) << "attackR stays true; no further throw";

  // Two quick releases while aiming slows time: both throw, one after the other.
  s.w.world.time().SetTimeScale(0.5f);
  // The second release comes 0.3 s of game time later, while the first throw is still playing. It
  // has to be remembered and played afterwards, not dropped or merged with the first.
  release();
  s.w.Play(0.3);
  release();
  s.w.Play(3.0);
  EXPECT_EQ(shoot->calls.size(), 3u);

  s.w.world.time().SetTimeScale(1.0f);
  // "attackR" is still true here and must add nothing, so exactly one more call is expected.
  a.SetBool("attackL", true);
  s.w.Play(1.5);
  EXPECT_EQ(shoot->calls.size(), 4u) << "the left-handed throw releases too";
  EXPECT_TRUE(log.lines().empty());
}

// Unlike the Step in the transitions test, this one always plays its seconds, so states are
// checked after a stretch of time and not after a single frame. Both types sit in unnamed
// namespaces, so the equal names do not clash.
struct Step {
  std::function<void(Animator&)> hook;  // parameter changes as the game's drivers make them
  double seconds;
  const char* state;
};

TEST(ShippedAnimation, TheGamesHookSequencesReachTheExpectedStates) {
  const auto idle = [](Animator& a) {
    a.SetBool("idle", true);
    a.SetBool("run", false);
  };
  const auto playerIdle = [idle](Animator& a) {
    idle(a);
    a.SetBool("jump", false);
  };
  const auto playerRun = [](Animator& a) {
    a.SetBool("idle", false);
    a.SetBool("run", true);
    a.SetBool("attackR", false);
    a.SetBool("attackL", false);
  };
  const auto enemyRun = [](Animator& a) {
    a.SetBool("idle", false);
    a.SetBool("run", true);
    a.SetBool("attackR", false);
  };
  const auto hostageRun = [](Animator& a) {
    a.SetBool("idle", false);
    a.SetBool("run", true);
    a.SetBool("attack", false);
  };
  const auto trigger = [](const char* name) { return [name](Animator& a) { a.SetTrigger(name); }; };
  const auto none = [](Animator&) {};
  struct Scenario {
    const char* name;
    const char* controller;
    const char* initial;
    std::vector<Step> steps;
  };
  const std::vector<Scenario> scenarios = {
      {"player: throw, stage cleared, run, jump, land, win",
       "player",
       "idle",
       {{[](Animator& a) { a.SetBool("attackR", true), a.SetBool("run", false); }, 0.3,
         "throw_right"},
        {playerRun, 0.5, "run"},
        {[](Animator& a) { a.SetBool("jump", true), a.SetBool("run", false); }, 1.7, "jump"},
        {playerIdle, 0.5, "idle"},
        {trigger("victory"), 2.0, "victory"}}},
      {"player: death is final",
       "player",
       "idle",
       {{trigger("die"), 1.0, "die"}, {trigger("victory"), 0.5, "die"}}},
      {"enemy: runs, attacks and holds its guard, cheers",
       "enemy",
       "idle",
       {{enemyRun, 0.5, "run"},
        {[](Animator& a) { a.SetTrigger("attackR"), a.SetBool("run", false); }, 0.5, "attack"},
        {none, 1.5, "attack"},
        {trigger("victory"), 2.0, "victory"},
        {trigger("victory"), 0.5, "victory"},  // the fail stops everyone again: no new cheer
        {[](Animator& a) { a.SetInteger("cheer", 1); }, 2.5, "victory_fist"}}},
      {"boss: the same states, his own blow",
       "boss",
       "idle",
       {{enemyRun, 0.5, "run"},
        {[](Animator& a) { a.SetTrigger("attackR"), a.SetBool("run", false); }, 2.0, "attack"},
        {trigger("die"), 3.0, "die"}}},
      {"player: the hop's pose lasts until landing, death and victory last",
       "player",
       "idle",
       {{playerRun, 0.5, "run"},
        {[](Animator& a) { a.SetBool("jump", true), a.SetBool("run", false); }, 3.0, "jump"},
        {playerIdle, 0.5, "idle"},
        {trigger("victory"), 4.0, "victory"}}},
      {"enemy: a boss hit flinches, reels, and runs on after two seconds",
       "enemy",
       "idle",
       {{enemyRun, 0.5, "run"},
        {[enemyRun](Animator& a) {
           a.SetTrigger("damaged_hand");
           enemyRun(a);
         },
         0.3, "hand_hit"},
        {none, 0.7, "stunned"},
        {none, 1.3, "run"},
        {trigger("die"), 0.5, "die"},
        {trigger("victory"), 0.5, "die"}}},
      {"hostage: tied, freed, runs aside, idles, dies",
       "hostage",
       "tied",
       {{none, 1.0, "tied"},
        {hostageRun, 0.5, "run"},
        {idle, 0.5, "idle"},
        {trigger("die"), 0.5, "die"}}},
  };
  for (const Scenario& sc : scenarios) {
    SCOPED_TRACE(sc.name);
    Shipped s;
    SceneObject* actor = s.w.world.CreateObject("Actor");
    actor->AddComponent<EventProbe>();  // the throw's release lands somewhere
    Animator& a = *s.Figure(sc.controller, actor);
    LogCapture log;
    s.w.Frames(1);
    EXPECT_EQ(a.currentStateName(), sc.initial);
    for (size_t i = 0; i < sc.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      sc.steps[i].hook(a);
      s.w.Play(sc.steps[i].seconds);
      EXPECT_EQ(a.currentStateName(), sc.steps[i].state);
    }
    EXPECT_GE(a.boneCount(), 15u) << "the clips found their bones";
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().message;
  }
}

// World direction of a bone's local -Y (the way an arm or leg hangs at rest).
Vec3 Down(const SceneObject& bone) {
  return glm::normalize(bone.transform().TransformPoint({0, -1, 0}) - bone.transform().position());
}

TEST(ShippedAnimation, EveryClipThatEndsHoldsAPoseOfItsOwn) {
  // A one-shot clip ends on its own last pose and keeps it: no snap back to the bind pose when
  // it runs out, and that pose is neither the bind pose nor a T-pose (arms straight out to the
  // sides), which is what a body left lying or a figure in mid-air read as before.
  const char* const kEnding[] = {"die",         "victory", "cheer",    "attack",
                                 "boss_attack", "jump",    "hand_hit", "damaged"};
  AnimationLibrary library(ShippedContentDir());
  for (const char* name : kEnding) {
    SCOPED_TRACE(name);
    const auto clip = library.Clip(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->loop) << "a clip that ends does not loop";
    Shipped s;
    SceneObject* actor = s.w.world.CreateObject("Actor");
    actor->AddComponent<EventProbe>();
    s.w.Controller(name, std::string(R"({"version": 1, "states": [{"name": "s", "clip": ")") +
                             name + R"("}]})");
    Animator& a = *s.Figure(name, actor);
    SceneObject& figure = a.object();
    std::vector<Quat> rest;
    for (const BoneTrack& track : clip->tracks)
      rest.push_back(figure.Find(track.bonePath)->transform().localRotation());
    s.w.Play(clip->duration + 0.5);
    const auto atEnd = [&](const char* when) {
      SCOPED_TRACE(when);
      float furthestFromRest = 0;
      for (size_t k = 0; k < clip->tracks.size(); ++k) {
        const BoneTrack& track = clip->tracks[k];
        const Transform& t = figure.Find(track.bonePath)->transform();
        if (!track.rotation.empty()) {
          const Quat last = track.rotation.back().value;
          EXPECT_GT(std::abs(glm::dot(t.localRotation(), last)), 0.99999f) << track.bonePath;
          furthestFromRest =
              std::max(furthestFromRest, glm::degrees(glm::angle(glm::inverse(rest[k]) * last)));
        }
        if (!track.position.empty()) {
          EXPECT_LT(glm::distance(t.localPosition(), track.position.back().value), 1e-5f)
              << track.bonePath;
        }
      }
      EXPECT_GT(furthestFromRest, 20.0f) << "it ends in (or next to) the bind pose";
      const SceneObject& chest = *figure.Find("Hips/Spine/Chest");
      const Vec3 across = glm::normalize(chest.transform().TransformPoint({1, 0, 0}) -
                                         chest.transform().position());
      for (const char* arm : {"Hips/Spine/Chest/UpperArm.L", "Hips/Spine/Chest/UpperArm.R"})
        EXPECT_LT(std::abs(glm::dot(Down(*figure.Find(arm)), across)),
                  std::cos(glm::radians(45.0f)))
            << arm << " sticks out sideways";
    };
    atEnd("just after the end");
    s.w.Play(1.5);
    atEnd("and a while later");
  }
}

TEST(ShippedAnimation, HandsStayOnTheForearmsInEveryClip) {
  // The forearm's tip must end inside the hand's mesh whatever the clip does to the wrist; a
  // hand hung below the joint showed a gap in raised poses.
  Shipped s;
  for (const std::string& name : kClips) {
    SCOPED_TRACE(name);
    SceneObject* actor = s.w.world.CreateObject("Actor " + name);
    actor->AddComponent<EventProbe>();
    s.w.Controller("only_" + name,
                   R"({"version": 1, "states": [{"name": "s", "clip": ")" + name + R"("}]})");
    Animator& a = *s.Figure("only_" + name, actor);
    for (int frame = 0; frame < 150; ++frame) {
      s.w.Frames(1);
      for (const char* side : {"L", "R"}) {
        const std::string arm =
            std::string("Hips/Spine/Chest/UpperArm.") + side + "/LowerArm." + side;
        const Transform& fore = a.object().Find(arm + "/Mesh")->transform();
        const Transform& hand = a.object().Find(arm + "/Hand." + side + "/Mesh")->transform();
        // Meshes are unit primitives: the capsule ends at y = -1, the sphere's radius is 0.5.
        const Vec3 tip = hand.InverseTransformPoint(fore.TransformPoint({0, -1, 0}));
        EXPECT_LT(glm::length(tip), 0.5f) << side << " hand at frame " << frame;
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace cs::test
