// Tweened UI elements and the panel registry: what each element shows and hides, how long, and
// when a panel calls back.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/tween/tween_system.h"
#include "game/ui/button_effects.h"
#include "game/ui/manager_ui.h"
#include "game/ui/panel_base.h"
#include "game/ui/ui_element_anim.h"
#include "tests/engine/ui/ui_rig.h"

namespace curveshot::test {
namespace {

// Builds a small UI world, runs it frame by frame and checks position, scale, alpha and callback
// counts at chosen frames. PanelRig creates each element inactive, sets it up and then wakes it;
// waking starts a first tween, so tests let that finish before calling Show or Hide themselves.
// PanelSetUp builds on this with a panel made of moving elements and a count of its callbacks. The
// ManagerUI tests register such panels by kind and reach them through the registry. Time is
// counted in frames of 1/60 s, and checks for an end state usually run a frame or more past it.
constexpr float kDt = 1.0f / 60;

struct PanelRig : cs::test::UiRig {
  // The tween system goes in before any element exists, so the tween an element starts on waking
  // has something to advance it.
  PanelRig() { world.AddSystem(std::make_unique<cs::TweenSystem>()); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      Frame();
  }
  /// A UI element made inactive, given `setUp`, then woken (so its creation sees the values).
  template <class T, class SetUp>
  T& Element(const char* name, SetUp&& setUp, cs::SceneObject* parent = nullptr) {
    // The base call is qualified because this template hides the function of the same name. With
    // no parent given, the element hangs centred on the canvas.
    cs::SceneObject* o = UiRig::Element(parent ? parent : canvasObject, name, {0.5f, 0.5f},
                                        {0.5f, 0.5f}, {0, 0}, {100, 100});
    o->SetActive(false);
    // The image has to be there before the fade wakes: no test sets the fade's m_curImg, yet they
    // read its colour.
    if constexpr (std::is_same_v<T, UIFade>) o->AddComponent<cs::UiImage>();
    T* c = o->AddComponent<T>();
    setUp(*c);
    o->SetActive(true);
    return *c;
  }
};

// m_curTrf is filled by the component, not by the tests, so this is for elements that have already
// been woken.
cs::Vec3 Anchored(const UIMove& move) {
  return move.m_curTrf->anchoredPosition3D();
}

TEST(UIMove, ShowJumpsToTheHidePositionAndMovesAtConstantSpeed) {
  PanelRig rig;
  UIMove& move = rig.Element<UIMove>("Move", [](UIMove& m) {
    m.m_hidePos = {0, -500, 0};
    m.m_showPos = {0, 0, 0};
  });
  // 15 frames are 0.25 s, longer than the 0.2 s an element takes when m_duration is left alone.
  rig.Frames(15);  // the first tween brings it to the show position
  EXPECT_NEAR(Anchored(move).y, 0, 1e-3f);

  struct Step {
    // A member pointer lets Show and Hide go through the same checks with mirrored numbers.
    void (UIMove::*call)();
    float start, middle, end;
  };
  // Show comes first because it leaves the element at 0. Its start check then sees a real jump,
  // from 0 to -500, and Hide sets out from where Show ended.
  for (const Step s : {Step{&UIMove::Show, -500, -250, 0}, Step{&UIMove::Hide, 0, -250, -500}}) {
    (move.*s.call)();
    EXPECT_NEAR(Anchored(move).y, s.start, 1e-3f) << "jumps to its start at once";
    rig.Frames(6);  // 0.1 s of 0.2 s
    // 500 units in 12 frames is about 41.7 a frame, so a tolerance of 1 catches a tween that is a
    // single frame early or late.
    EXPECT_NEAR(Anchored(move).y, s.middle, 1.0f) << "linear: half way at half time";
    // 6 + 7 = 13 frames, one more than 0.2 s needs, so rounding in the summed frame times cannot
    // leave the move unfinished.
    rig.Frames(7);
    EXPECT_NEAR(Anchored(move).y, s.end, 1e-3f);
  }
}

TEST(UIScale, ShowReachesMostOfItsSizeEarlyAndEndsExactly) {
  PanelRig rig;
  UIScale& scale = rig.Element<UIScale>("Scale", [](UIScale& s) {
    s.m_hidePos = cs::Vec3(0);
    s.m_showPos = cs::Vec3(1);
    s.m_duration = 0.5f;
  });
  rig.Frames(40);
  scale.Show();
  EXPECT_EQ(scale.transform().localScale(), cs::Vec3(0));
  rig.Frames(6);  // a fifth of the time
  // An exponential ease-out gives 1 - 2^(-10 * 0.2) = 0.75 at a fifth of the time, where a linear
  // one would give 0.2.
  EXPECT_GT(scale.transform().localScale().x, 0.7f) << "exponential ease-out";
  rig.Frames(30);
  // Exact equality is meant: the bare curve stops at about 0.999, so the tween has to set the
  // target itself when it ends.
  EXPECT_EQ(scale.transform().localScale(), cs::Vec3(1));
}

TEST(UIFade, ShowActivatesFadesInAndAFinishedFadeCanBePlayedAgain) {
  PanelRig rig;
  UIFade& fade = rig.Element<UIFade>("Fade", [](UIFade& f) {
    f.m_hideValue = {0, 0, 0, 0};
    f.m_showValue = {0, 0, 0, 0.8f};
  });
  rig.Frames(20);
  EXPECT_NEAR(fade.m_curImg->color.a, 0.8f, 1e-4f);
  // The second round starts from a finished fade, with alpha at 0.8 and the object switched off
  // again, so Show must reactivate it, reset alpha to 0 and start anew.
  for (int round = 0; round < 2; ++round) {
    fade.object().SetActive(false);
    fade.Show();
    EXPECT_TRUE(fade.object().activeSelf()) << round;
    EXPECT_NEAR(fade.m_curImg->color.a, 0, 1e-4f) << round;
    rig.Frames(6);
    // Alpha gains 0.8 / 12, about 0.067, a frame, so 0.03 is less than half a frame of error.
    EXPECT_NEAR(fade.m_curImg->color.a, 0.4f, 0.03f) << round;
    rig.Frames(7);
    EXPECT_NEAR(fade.m_curImg->color.a, 0.8f, 1e-4f) << round;
  }
  fade.Hide();
  rig.Frames(13);
  EXPECT_NEAR(fade.m_curImg->color.a, 0, 1e-4f);
  EXPECT_TRUE(fade.object().activeSelf()) << "hiding fades; the panel deactivates";
}

TEST(UIElementAnim, ElementsRunOnGameTime) {
  PanelRig rig;
  UIMove& move = rig.Element<UIMove>("Move", [](UIMove& m) { m.m_hidePos = {0, -100, 0}; });
  rig.Frames(15);
  rig.world.time().SetTimeScale(0.5f);
  move.Show();
  rig.Frames(12);  // 0.2 s of real time is 0.1 s of game time
  // Half of the 0.2 s move has run, from -100 to -50; on real time the move would already be over.
  EXPECT_NEAR(Anchored(move).y, -50, 1.0f);
}

TEST(EffectScaleButton, PulsesBetweenItsScaleAndOneEveryTwoSeconds) {
  PanelRig rig;
  EffectScaleButton& pulse = rig.Element<EffectScaleButton>("Pulse", [](EffectScaleButton&) {});
  // One frame past the turn at 1 s. A frame changes the scale by roughly 0.05 / 60 = 0.0008, which
  // the tolerance of 0.001 covers; the later checks sit one frame past their turns too.
  rig.Frames(61);
  EXPECT_NEAR(pulse.transform().localScale().x, 1.05f, 1e-3f);
  rig.Frames(60);
  EXPECT_NEAR(pulse.transform().localScale().x, 1.0f, 1e-3f);
  rig.Frames(60);
  EXPECT_NEAR(pulse.transform().localScale().x, 1.05f, 1e-3f) << "and again";
}

TEST(EffectLightningButton, ADeactivatedButtonStopsAfterTheCurrentSweep) {
  PanelRig rig;
  cs::UiImage* streak = nullptr;
  EffectLightningButton& light =
      rig.Element<EffectLightningButton>("Light", [&](EffectLightningButton& l) {
        // The streak is a child of the button's own object, so it can only be made here, once that
        // object exists and before the button wakes.
        streak = rig.Box(&l.object(), "Streak", {0, 0}, {20, 100});
        l._imgMove = streak;
      });
  rig.Frames(2);
  EXPECT_LT(streak->transform().localPosition().x, 0);
  EXPECT_GT(streak->color.a, 0.5f);
  // Switched off early in the first sweep. The 70 frames that follow are enough for that sweep to
  // reach its end at 250.
  light.object().SetActive(false);
  rig.Frames(70);
  const cs::Vec3 stopped = streak->transform().localPosition();
  EXPECT_NEAR(stopped.x, 250, 1e-2f) << "the pass in flight ends";
  light.object().SetActive(true);
  rig.Frames(30);
  EXPECT_EQ(streak->transform().localPosition(), stopped) << "and nothing restarts it";
}

// ---- Panels --------------------------------------------------------------------------------

struct PanelSetUp {
  // `PanelSetUp s{rig}` gives only the rig; the panel stays null until Make is called.
  PanelRig& rig;
  PanelBase* panel = nullptr;
  int calls = 0;

  /// A panel with one UIMove per duration.
  void Make(std::initializer_list<float> durations) {
    // The bare object from the base rig is used here, stretched over the whole canvas by its
    // anchors.
    cs::SceneObject* o =
        rig.UiRig::Element(rig.canvasObject, "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    panel = o->AddComponent<PanelBase>();
    int i = 0;
    for (float d : durations) {
      // Each element wakes inside Element and plays its first tween at once, apart from anything
      // the panel starts.
      UIMove& m = rig.Element<UIMove>(("E" + std::to_string(i++)).c_str(),
                                      [d](UIMove& e) { e.m_duration = d; }, o);
      panel->m_elementAnims.emplace_back(&m);
    }
  }
  // The callback holds `this`, so the PanelSetUp must stay alive and in place until the panel has
  // called back.
  std::function<void()> Counter() {
    return [this] { ++calls; };
  }
};

TEST(PanelBase, CompletesWhenTheSlowestElementHasHadItsDuration) {
  PanelRig rig;
  PanelSetUp s{rig};
  // The longest duration stands in the middle, so a panel that went by its first or its last
  // element would call back too early.
  s.Make({0.2f, 0.5f, 0.3f});
  rig.Frames(40);
  s.panel->object().SetActive(false);
  s.panel->ActiveMe(s.Counter());
  EXPECT_TRUE(s.panel->object().activeSelf());
  // 29 frames are 0.483 s, just short of the slowest element's 0.5 s; two more make 0.517 s.
  rig.Frames(29);
  EXPECT_EQ(s.calls, 0);
  rig.Frames(2);
  EXPECT_EQ(s.calls, 1) << "0.5 s after ActiveMe";

  s.panel->DeActiveMe(s.Counter());
  rig.Frames(31);
  EXPECT_EQ(s.calls, 2);
  EXPECT_FALSE(s.panel->object().activeSelf());
  // The object is already inactive here, so the countdown to the callback cannot depend on the
  // panel being active.
  s.panel->DeActiveMe(s.Counter());
  rig.Frames(31);
  EXPECT_EQ(s.calls, 3) << "hiding a hidden panel still calls back";
}

TEST(PanelBase, NoElementsCompletesAfterAZeroTimer) {
  PanelRig rig;
  PanelSetUp s{rig};
  s.Make({});
  s.panel->ActiveMe(s.Counter());
  rig.Frames(1);
  EXPECT_EQ(s.calls, 1);
}

TEST(PanelAnim, PlaysTheSequenceWithoutTouchingItsOwnActivation) {
  PanelRig rig;
  cs::SceneObject* o = rig.UiRig::Element(rig.canvasObject, "Anim", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* anim = o->AddComponent<PanelAnim>();
  UIMove& m = rig.Element<UIMove>(
      "E", [](UIMove& e) { e.m_duration = 0.3f; }, o);
  anim->m_elementAnims.emplace_back(&m);
  int calls = 0;
  anim->Hide([&] { ++calls; });
  rig.Frames(19);
  EXPECT_EQ(calls, 1);
  // PanelBase::DeActiveMe leaves its object switched off at this point; PanelAnim leaves that to
  // its owner.
  EXPECT_TRUE(o->activeSelf());
}

TEST(ManagerUI, RegistersTheFirstOfEachKindAndWarnsAboutTheRest) {
  PanelRig rig;
  PanelSetUp a{rig}, b{rig};
  a.Make({});
  b.Make({});
  cs::LogCapture log;
  cs::SceneObject* o = rig.world.CreateObject("ManagerUI");
  // Kept inactive until the list is filled, since the panels are registered when the manager
  // wakes.
  o->SetActive(false);
  auto* manager = o->AddComponent<ManagerUI>();
  // Three entries for two kinds: b is turned away as a second PanelMain but accepted as
  // PanelSetting, so the same panel object can fail under one kind and register under another.
  manager->_panelDTOs = {{"", TypePanelUI::PanelMain, a.panel},
                         {"", TypePanelUI::PanelMain, b.panel},
                         {"", TypePanelUI::PanelSetting, b.panel}};
  o->SetActive(true);
  EXPECT_TRUE(log.Contains(cs::LogLevel::kWarn, "PanelMainhas been register !"));
  EXPECT_EQ(manager->GetPanel<PanelBase>(TypePanelUI::PanelMain).panel, a.panel);
  EXPECT_EQ(manager->RegisteredKinds().size(), 2u);

  manager->Show(TypePanelUI::PanelSetting, b.Counter());
  rig.Frames(1);
  EXPECT_EQ(b.calls, 1);

  // For a kind that is not registered the callback is dropped, not run at once, so a caller that
  // waits for it would wait for good.
  int never = 0;
  manager->Show(TypePanelUI::PanelShop, [&] { ++never; });
  manager->Hide(TypePanelUI::PanelShop, [&] { ++never; });
  rig.Frames(5);
  EXPECT_EQ(never, 0);
  // The two texts differ only in the space before "not", so both wordings must have been logged.
  EXPECT_TRUE(log.Contains(cs::LogLevel::kWarn, "PanelShop not register"));
  EXPECT_TRUE(log.Contains(cs::LogLevel::kWarn, "PanelShopnot register"));

  EXPECT_EQ(manager->GetPanel<PanelBase>(TypePanelUI::PanelShop).error,
            "PanelShop is not registered");
  EXPECT_TRUE(manager->OnMessage("Hide PanelSetting"));
  rig.Frames(1);
  EXPECT_FALSE(b.panel->object().activeSelf()) << "the inspector's buttons reach the panels";
}

TEST(ManagerUI, DisplayLevelShowsTheLabel) {
  PanelRig rig;
  cs::SceneObject* label =
      rig.UiRig::Element(rig.canvasObject, "Level", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* text = label->AddComponent<cs::Text>();
  // Starts hidden so that DisplayLevel has to switch the label on as well as fill it.
  label->SetActive(false);
  auto* manager = rig.world.CreateObject("ManagerUI")->AddComponent<ManagerUI>();
  manager->tmpLevel = text;
  manager->DisplayLevel(12);
  EXPECT_TRUE(label->activeSelf());
  // The number is shown as passed in, with nothing added; a caller that holds a zero-based index
  // has to add the 1.
  EXPECT_EQ(text->text, "Level 12");
}

TEST(ManagerUI, FormatsMoneyInShortUnits) {
  struct Case {
    int64_t value;
    const char* text;
  };
  // The unit is picked before rounding to two decimals, so 999999 becomes 999.999 and then
  // "1000K", not "1M". Trailing zeros are dropped, and negative amounts stay plain. 1005 gives
  // "1K" and 12345 gives "12.35K" because in binary 1.005 lies just under the half and 12.345 just
  // over it.
  const Case cases[] = {{0, "0"},          {999, "999"},         {-5000, "-5000"},
                        {1000, "1K"},      {1005, "1K"},         {1500, "1.5K"},
                        {12345, "12.35K"}, {999999, "1000K"},    {1234567, "1.23M"},
                        {2000000, "2M"},   {999999999, "1000M"}, {2500000000, "2.5B"},
                        {3000000000, "3B"}};
  for (const Case& c : cases)
    EXPECT_EQ(ManagerUI::FormatMoneyUnit(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace curveshot::test
