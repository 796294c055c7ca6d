// Impact feedback: which blows shake the view and how hard, and the "reduced motion" setting that
// turns it off: its saved key, its default and its switch in the settings panel.
#include "game/fx/impact_feedback.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/render/screen_feedback.h"
#include "engine/store/key_value_store.h"
#include "engine/store/store_system.h"
#include "engine/tween/tween_system.h"
#include "game/opponents/enemy_controller.h"
#include "game/services/saved_keys.h"
#include "game/ui/reduced_motion_switch.h"
#include "tests/engine/temp_folder.h"
#include "tests/engine/ui/ui_rig.h"
#include "tests/game/opponents/stage_rig.h"

namespace curveshot::test {
namespace {

// ---- Which blows are felt ----------------------------------------------------------------------

class ImpactHooksTest : public StageRig {
 protected:
  // The base SetUp has to run first, because the feedback object is created in the world that the
  // base fixture supplies. The component is handed this fixture's own screen, so a test can read
  // the resulting shake and flash directly from that member.
  void SetUp() override {
    StageRig::SetUp();
    feedback = world.CreateObject("ImpactFeedback")->AddComponent<ImpactFeedback>();
    feedback->UseFeedback(&screen);
  }
  // The type is assigned after AddComponent, so the component is built with its default type and
  // only then becomes the requested one.
  EnemyController* Enemy(const cs::Vec3& at, EEnemy type) {
    cs::SceneObject* o = world.CreateObject("Enemy", enemies);
    o->transform().SetLocalPosition(at);
    auto* e = o->AddComponent<EnemyController>();
    e->eEnemyType = type;
    return e;
  }
  // The aim point lies 0.6 above the drum's position, and the disc starts 2 units nearer on z at
  // the same height, so it flies level. For a drum at (0, 0, 5) it goes from (0, 0.6, 3) to (0,
  // 0.6, 5).
  void Detonate(cs::SceneObject* drum) {
    const cs::Vec3 at = drum->transform().position() + cs::Vec3(0, 0.6f, 0);
    Fly(Disc(at - cs::Vec3(0, 0, 2), true), at);
  }

  cs::ScreenFeedback screen;
  ImpactFeedback* feedback = nullptr;
};

TEST_F(ImpactHooksTest, AKillShakesALittleADrumBlastMoreAndTheBossesDeathMost) {
  struct Case {
    const char* name;
    EImpact expected;
    // Each blow is stored as a callable, so its enemies and drum are not created while the table
    // is built but only when the loop calls it, after the stage has been cleared.
    std::function<void()> blow;
  };
  const Case cases[] = {
      {"an enemy dies", EImpact::KILL,
       [this] {
         Enemy({0, 0, 5}, EEnemy::NORMAL)->EnemyDie();
       }},
      {"the boss dies", EImpact::BOSS_DIE,
       [this] {
         Enemy({0, 0, 5}, EEnemy::BOSS)->EnemyDie();
       }},
      {"a drum goes off among enemies: the blast, not their deaths, sets the strength",
       EImpact::BLAST,
       [this] {
         Enemy({1, 0, 5}, EEnemy::NORMAL);
         Enemy({-1, 0, 5}, EEnemy::NORMAL);
         cs::SceneObject* drum = Spawn("templates/opponents/drum.json", obstacles, {0, 0, 5});
         InitStage();
         Frames(1);
         Detonate(drum);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStage();
    // Assigning a fresh value drops the shake left by the previous case, while the object keeps
    // its address. That matters because the feedback component was given a pointer to this very
    // member in SetUp.
    screen = cs::ScreenFeedback{};
    c.blow();
    // The component's own tuning supplies the limits, so changing a strength does not break the
    // cases. Here x bounds the shake strength and z the flash alpha.
    const cs::Vec4& tuning = c.expected == EImpact::KILL    ? feedback->v4_Kill
                             : c.expected == EImpact::BLAST ? feedback->v4_Blast
                                                            : feedback->v4_BossDie;
    // The drum's blast went off a few frames of flight ago; the others just now.
    EXPECT_GT(screen.shakeStrength(), 0);
    EXPECT_LE(screen.shakeStrength(), tuning.x);
    // The shake fades with time, so the accepted range is above half of x and up to x itself. With
    // an x of 0.4, for example, 0.3 passes, while 0.5 would mean that effects had been added up
    // and 0.1 that a weaker one had taken over.
    EXPECT_GT(screen.shakeStrength(), tuning.x * 0.5f);
    EXPECT_GT(screen.flashAlpha(), tuning.z * 0.5f);
  }
  // The loop measures each blow only against its own tuning, so it would pass even with three
  // equal strengths. These comparisons are what establish the ranking, and kill below boss follows
  // from the two steps.
  EXPECT_LT(feedback->v4_Kill.x, feedback->v4_Blast.x);
  EXPECT_LT(feedback->v4_Blast.x, feedback->v4_BossDie.x);
  EXPECT_LT(feedback->v4_Kill.y, feedback->v4_Blast.y);
  EXPECT_LT(feedback->v4_Blast.y, feedback->v4_BossDie.y);
}

// ---- The setting -------------------------------------------------------------------------------

struct SettingRig : cs::test::UiRig {
  // The store is opened from a folder the caller owns, so two rigs built one after the other on
  // the same folder behave like two starts of the game.
  explicit SettingRig(const std::string& dir) {
    world.AddSystem(std::make_unique<cs::TweenSystem>());
    world.AddSystem(std::make_unique<cs::StoreSystem>(cs::KeyValueStore::Open(dir).store));
  }
  cs::KeyValueStore& Store() { return *cs::StoreSystem::Of(world); }
  // The object stays inactive until the component has its screen. Activation is then the moment
  // the saved setting can take effect on that screen, which the second half of the ReducedMotion
  // test relies on.
  ImpactFeedback* Feedback() {
    cs::SceneObject* o = world.CreateObject("ImpactFeedback");
    o->SetActive(false);
    auto* f = o->AddComponent<ImpactFeedback>();
    f->UseFeedback(&screen);
    o->SetActive(true);
    return f;
  }
  /// The settings switch with its knob, as the panel has it, after its first frame.
  ReducedMotionSwitch* Switch() {
    cs::SceneObject* pill =
        Element(canvasObject, "Switch", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 90});
    // The knob is laid out at x = 54, its "on" place. With a _deltaScroll of 108, the "off" place
    // is 54 - 108 = -54.
    knob = Element(pill, "Knob", {0.5f, 0.5f}, {0.5f, 0.5f}, {54, 0}, {86, 86})
               ->GetComponent<cs::RectTransform>();
    // The pill is switched off while the component's fields are filled in, so that it wakes with
    // its knob, distance and slide time already set.
    pill->SetActive(false);
    auto* s = pill->AddComponent<ReducedMotionSwitch>();
    s->_scrollRect = knob;
    s->_deltaScroll = 108;
    s->_timeScroll = 0.25f;
    pill->SetActive(true);
    Frame();
    return s;
  }
  cs::ScreenFeedback screen;
  cs::RectTransform* knob = nullptr;
};

TEST(ReducedMotion, IsOffUntilSavedOnAndThenStopsTheShakeAndFlash) {
  cs::test::TempFolder folder;
  {
    // The inner scope destroys this rig, and its store with it, before the second rig opens the
    // same folder.
    SettingRig rig(folder.dir());
    ImpactFeedback* f = rig.Feedback();
    EXPECT_FALSE(f->IsReducedMotion()) << "no saved value: off";
    f->Show(EImpact::BLAST);
    // This has to hold first: without a running effect, the check after SetReducedMotion(true)
    // would prove nothing about stopping one.
    EXPECT_TRUE(rig.screen.active());
    f->SetReducedMotion(true);
    EXPECT_FALSE(rig.screen.active()) << "what runs stops at once";
    f->Show(EImpact::BOSS_DIE);
    EXPECT_FALSE(rig.screen.active());
    EXPECT_FALSE(rig.Store().HasKey(saved_keys::kReducedMotion)) << "the component saves nothing";
    // SetReducedMotion changes only the running component, so the test writes the key itself to
    // give the next rig something to read.
    rig.Store().SetInt(saved_keys::kReducedMotion, 1);
  }
  SettingRig rig(folder.dir());
  ImpactFeedback* f = rig.Feedback();
  EXPECT_TRUE(f->IsReducedMotion()) << "read on creation";
  EXPECT_FALSE(rig.screen.enabled());
  f->Show(EImpact::KILL);
  EXPECT_FALSE(rig.screen.active());
}

TEST(ReducedMotionSwitch, ShowsTheSavedSettingAndSavesEachClickAtOnce) {
  cs::test::TempFolder folder;
  {
    SettingRig rig(folder.dir());
    ImpactFeedback* f = rig.Feedback();
    ReducedMotionSwitch* s = rig.Switch();
    EXPECT_FALSE(s->IsOn());
    EXPECT_FLOAT_EQ(rig.knob->anchoredPosition.x, 54 - 108) << "off: the knob sits left";
    s->ClickMe();
    // The fallback of -1 is neither of the two saved values, so a missing key cannot pass for a
    // saved 0 or 1.
    EXPECT_EQ(rig.Store().GetInt(saved_keys::kReducedMotion, -1), 1) << "saved at once";
    EXPECT_TRUE(f->IsReducedMotion()) << "and in effect at once";
    // The setting changes at the click, but the knob takes _timeScroll, 0.25 s, to arrive. The
    // frames let the slide finish before its resting place is checked.
    for (int i = 0; i < 20; ++i)
      rig.Frame();
    EXPECT_FLOAT_EQ(rig.knob->anchoredPosition.x, 54) << "slid to the on place";
  }
  // Feedback() is not called on this rig, so here the switch has to show and save the setting with
  // no ImpactFeedback made for it.
  SettingRig rig(folder.dir());
  ReducedMotionSwitch* s = rig.Switch();
  EXPECT_TRUE(s->IsOn()) << "the next start shows it on";
  EXPECT_FLOAT_EQ(rig.knob->anchoredPosition.x, 54);
  s->ClickMe();
  // Switching off writes an explicit 0 and does not remove the key, which would give the fallback
  // -1 here.
  EXPECT_EQ(rig.Store().GetInt(saved_keys::kReducedMotion, -1), 0);
}

}  // namespace
}  // namespace curveshot::test
