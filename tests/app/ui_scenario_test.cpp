// The HUD and the result screens in whole games on the fixed clock: the cue that a new level
// waits for its start tap (after NEXT and after RETRY too), the main menu's settings button, and
// what the win and lose cards say.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/flow/enums/enums.h"
#include "game/ui/manager_ui.h"
#include "game/ui/panel_base.h"
#include "game/ui/result_screens.h"
#include "game/ui/start_cue.h"
#include "game/ui/toggles.h"
#include "tests/app/game_fixture.h"

namespace cs::app {
namespace {

using curveshot::EFailReason;
using curveshot::ManagerUI;
using curveshot::PanelBase;
using curveshot::StartCue;
using curveshot::TypePanelUI;
using curveshot::UILoseController;
using curveshot::UIWinController;

class UiScenario : public GameScenario {
 protected:
  StartCue& Cue() const { return *Hud().object().GetComponent<StartCue>(); }
  bool CueShown() const { return Cue().m_WaitingCue->activeInHierarchy(); }
  bool AimTipShown() const { return Cue().m_AimTip->activeInHierarchy(); }
  UIWinController& Win() const { return *UIManager::Instance()->UIWin(); }
  UILoseController& Lose() const { return *UIManager::Instance()->UILose(); }
  PanelBase& Settings() const {
    return *ManagerUI::I()->GetPanel<PanelBase>(TypePanelUI::PanelSetting).panel;
  }

  // A tap (down, then up a frame later) at the centre of an object's rectangle.
  void TapOn(const SceneObject& o) {
    const UiRect r = o.GetComponent<RectTransform>()->screenRect();
    const Vec2 at = r.center() / session_->world().input().screenSize();
    session_->Down(at.x, at.y);
    session_->Frame();
    session_->Up();
    session_->Frame();
  }

  // Plays from the click on a result card's button until the new level is uncovered, checking
  // that from the swap on the cue shows on every frame; returns the frames it took.
  int ChangeLevelExpectingTheCue(Button& button) {
    const Ref<LevelController> before(&Level());
    button.Click();
    int frames = 0;
    bool swapped = false;
    while (Hud().Fader()->object().activeSelf() && frames < 300) {
      session_->Frame();
      ++frames;
      swapped = swapped || Manager().CurrentLevel() != before.get();
      if (swapped) {
        EXPECT_TRUE(CueShown()) << "frame " << frames << " after the click";
      }
    }
    EXPECT_TRUE(swapped);
    return frames;
  }
};

TEST_F(UiScenario, TheWaitingCueShowsAfterNextAndRetryAndGoesAtTheStartTap) {
  PlayTestLevels({"quiet", "quiet"});
  session_->Frame();
  EXPECT_TRUE(CueShown()) << "the first start waits too";
  EXPECT_FALSE(AimTipShown());

  StartLevel();
  EXPECT_FALSE(CueShown()) << "gone in the frame of the tap";
  EXPECT_TRUE(AimTipShown()) << "the next thing to do: hold to aim";
  session_->Down(kOpenX, 0.6f);
  session_->Frame();
  EXPECT_FALSE(AimTipShown()) << "the first hold dismisses the tip";
  session_->Up();
  session_->Frames(10);
  EXPECT_FALSE(AimTipShown()) << "and it stays away";

  // NEXT: the new level is created under the fader and waits, its cue up all along.
  Level().DoneLevel();
  ASSERT_GT(FramesUntil([&] { return Win().object().activeSelf(); }), 0);
  EXPECT_FALSE(CueShown()) << "a won level waits for nothing";
  ChangeLevelExpectingTheCue(*Win().btnNext);
  EXPECT_TRUE(CueShown()) << "uncovered, still waiting";
  EXPECT_EQ(Hud().LastShownMode(), EUIGameplayType::NORMAL_BATTLE)
      << "the cue is appearance only: the HUD's layout is the level change's";
  session_->Frames(120);
  EXPECT_TRUE(CueShown()) << "it waits as long as the player does";
  StartLevel();
  EXPECT_TRUE(Level().IsStart());
  EXPECT_FALSE(CueShown());
  EXPECT_TRUE(AimTipShown());

  // RETRY: the same.
  Level().FailLevel(EFailReason::NONE);
  session_->Frame();
  EXPECT_FALSE(CueShown()) << "a lost level waits for nothing";
  EXPECT_FALSE(AimTipShown());
  ChangeLevelExpectingTheCue(*Lose().btnRetry);
  EXPECT_TRUE(CueShown());
  StartLevel();
  EXPECT_FALSE(CueShown());
}

TEST_F(UiScenario, TheSettingsButtonOpensThePanelAndNoTapOnItOrItsCloseStartsTheLevel) {
  PlayTestLevels({"quiet"});
  session_->Frame();
  const SceneObject& button = *Hud().tf_Buttons->FindChild("Settings");
  ASSERT_TRUE(button.activeInHierarchy()) << "on the main menu";
  ASSERT_FALSE(Settings().object().activeSelf());

  TapOn(button);
  EXPECT_TRUE(Settings().object().activeSelf()) << "the tap opened the panel";
  EXPECT_FALSE(Level().IsStart()) << "and did not start the level";
  session_->Frames(40);  // the panel has come in

  // A tap on the dim around the card, and a click of the record's sound switch: still waiting,
  // and the switch only changes the record (the HUD's button drives the sound).
  session_->Down(0.5f, 0.03f);
  session_->Frame();
  session_->Up();
  session_->Frame();
  EXPECT_FALSE(Level().IsStart()) << "the dim is the panel's";
  SceneObject& sound =
      *Settings().object().FindChild("Card")->FindChild("Rows")->FindChild("Sound")->FindChild(
          "Switch");
  const Color onTrack = sound.GetComponent<UiImage>()->color;
  TapOn(sound);
  session_->Frames(30);
  EXPECT_FALSE(sound.GetComponent<curveshot::CustomToogle>()->IsOn());
  EXPECT_TRUE(curveshot::SoundManager::AllowSound) << "the sound plays on";
  EXPECT_NE(sound.GetComponent<UiImage>()->color, onTrack) << "off looks unlike on";
  EXPECT_FALSE(Level().IsStart());

  TapOn(*Settings().object().FindChild("Card")->FindChild("Close"));
  session_->Frames(60);
  EXPECT_FALSE(Settings().object().activeSelf()) << "closed";
  EXPECT_FALSE(Level().IsStart()) << "closing starts nothing";
  EXPECT_TRUE(CueShown());

  StartLevel();
  EXPECT_TRUE(Level().IsStart()) << "the next tap on the open screen does";
}

TEST_F(UiScenario, TheLoseCardSaysWhyTheLevelWasLost) {
  struct Case {
    EFailReason why;  // NONE: a fail with no reason known
    const char* line;
  };
  const Case cases[] = {{EFailReason::ENEMY_REACHED, "AN ENEMY REACHED YOU"},
                        {EFailReason::HOSTAGE_HIT, "A HOSTAGE WAS HIT"},
                        {EFailReason::OUT_OF_SHOTS, "OUT OF SHOTS"},
                        {EFailReason::NONE, "LEVEL NOT CLEARED"}};
  PlayTestLevels({"quiet"});
  for (const Case& c : cases) {
    StartLevel();
    Level().FailLevel(c.why);
    session_->Frame();
    ASSERT_TRUE(Lose().object().activeSelf()) << c.line;
    EXPECT_EQ(Lose().uGUI_Reason->text, c.line);
    EXPECT_EQ(Lose().uGUI_NumberEnemyDied->text, "0") << c.line;
    ChangeLevelExpectingTheCue(*Lose().btnRetry);
  }
}

TEST_F(UiScenario, AnEnemyThatReachesThePlayerIsTheLoseCardsReason) {
  Play();  // the first shipped level: its runners arrive if nobody throws
  StartLevel();
  ASSERT_GT(FramesUntil([&] { return Lose().object().activeSelf(); }, 1200), 0);
  EXPECT_EQ(Lose().uGUI_Reason->text, "AN ENEMY REACHED YOU");
  EXPECT_FALSE(Win().object().activeSelf());
}

TEST_F(UiScenario, TheWinCardCountsTheKillsUpInRealTimeAndNamesTheFinale) {
  PlayTestLevels({"quiet", "quiet"});
  StartLevel();
  Level().countEnemyDie = 5;
  Level().DoneLevel();
  ASSERT_GT(FramesUntil([&] { return Win().object().activeSelf(); }), 0);
  EXPECT_EQ(Win().uGUI_NumberEnemyDied->text, "0") << "the count starts from 0";
  EXPECT_FALSE(Win().uGUI_Finale->activeSelf()) << "not the last level";
  EXPECT_TRUE(Win().btnNext->IsInteractable()) << "the button works while it counts";

  // Slow motion does not slow the count: it runs on real time, and only ever goes up. (With
  // shooting off the aim curve leaves the time scale alone.)
  Player().SetIsAllowShoot(false);
  session_->world().time().SetTimeScale(0.2f);
  int last = 0;
  for (int i = 0; i < 70; ++i) {  // 0.3 s delay + 0.8 s count, with a frame to spare
    session_->Frame();
    const int shown = std::stoi(Win().uGUI_NumberEnemyDied->text);
    EXPECT_GE(shown, last);
    last = shown;
  }
  EXPECT_EQ(Win().uGUI_NumberEnemyDied->text, "5");
  session_->world().time().SetTimeScale(1);

  ChangeLevelExpectingTheCue(*Win().btnNext);
  StartLevel();
  Level().DoneLevel();
  ASSERT_GT(FramesUntil([&] { return Win().object().activeSelf(); }), 0);
  EXPECT_TRUE(Win().uGUI_Finale->activeSelf()) << "the last level of the list";
  EXPECT_EQ(Win().uGUI_Finale->GetComponent<Text>()->text, "CAMPAIGN COMPLETE");
  session_->Frames(70);
  EXPECT_EQ(Win().uGUI_NumberEnemyDied->text, "0") << "no kills: nothing to count";
}

TEST_F(UiScenario, OnlyOneResultCardShowsAtATime) {
  PlayTestLevels({"quiet"});
  StartLevel();
  Win().Show();
  Lose().Show();
  EXPECT_FALSE(Win().object().activeSelf()) << "the lose card hid the win card";
  Win().Show();
  EXPECT_FALSE(Lose().object().activeSelf()) << "and the other way round";
  EXPECT_TRUE(Win().object().activeSelf());
}

}  // namespace
}  // namespace cs::app
