// The HUD around the result screens and the progress bar's marks: the HUD steps aside for the
// win and lose cards without any HUD object changing its activation, and the bar shows the next
// level's number and where each stage ends.
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/flow/block_controller.h"
#include "game/ui/hud_dimmer.h"
#include "game/ui/process_bar_marks.h"
#include "game_ui_rig.h"

namespace curveshot::test {
namespace {

// Which objects of the HUD are active, in tree order.
void Activity(const cs::SceneObject& o, std::vector<bool>& out) {
  out.push_back(o.activeSelf());
  for (size_t i = 0; i < o.childCount(); ++i)
    Activity(*o.child(i), out);
}

float HudAlpha(const GameUiRig& rig) {
  return rig.hud->object().GetComponent<cs::CanvasGroup>()->alpha;
}

TEST(HudDimmer, TheHudGivesWayToAResultScreenAndReturnsUnderTheFader) {
  GameUiRig rig;
  ASSERT_NE(rig.hud, nullptr);
  rig.hud->Show(EUIGameplayType::BOSS_BATTLE);
  rig.Frames(2);
  std::vector<bool> before, after;
  Activity(rig.hud->object(), before);
  ASSERT_EQ(HudAlpha(rig), 1);

  rig.root->UIWin()->Show();
  rig.Seconds(0.1f);
  EXPECT_GT(HudAlpha(rig), 0) << "fades, does not blink";
  rig.Seconds(0.2f);
  EXPECT_EQ(HudAlpha(rig), 0) << "gone while the card is up";
  Activity(rig.hud->object(), after);
  EXPECT_EQ(after, before) << "no HUD object changed its activation";

  // The NEXT button's way: the screen hides and the fader covers the screen over 1 s.
  rig.root->UIWin()->Hide();
  FaderController* fader = rig.hud->Fader();
  fader->Show();
  fader->FadeHide({});
  rig.Seconds(0.5f);
  EXPECT_EQ(HudAlpha(rig), 0) << "not back while the old scene still shows";
  rig.Seconds(0.6f);
  EXPECT_EQ(HudAlpha(rig), 1) << "back at once behind the full cover";

  // A screen hidden with no fader at work: the HUD fades back by itself.
  fader->Hide();
  rig.root->UILose()->Show();
  rig.Seconds(0.4f);
  ASSERT_EQ(HudAlpha(rig), 0);
  rig.root->UILose()->Hide();
  rig.Seconds(0.1f);
  EXPECT_GT(HudAlpha(rig), 0);
  EXPECT_LT(HudAlpha(rig), 1);
  rig.Seconds(0.2f);
  EXPECT_EQ(HudAlpha(rig), 1);
}

// A level of bare stages with these enemy counts, made the manager's current level.
LevelController* LevelWithStages(GameUiRig& rig, const std::vector<int32_t>& enemies) {
  cs::SceneObject* o = rig.world.CreateObject("Level", &rig.manager->object());
  auto* level = o->AddComponent<LevelController>();
  for (int32_t n : enemies) {
    auto* stage = rig.world.CreateObject("Stage", o)->AddComponent<BlockController>();
    stage->SetNumberEnemyLive(n);
    level->arrBlock.emplace_back(stage);
    level->totalEnemy += n;
  }
  rig.manager->SetCurrentLevel(level);
  return level;
}

std::vector<float> MarkAnchors(const ProcessBarMarks& marks) {
  std::vector<float> at;
  const cs::SceneObject& track = *marks.imgStepDemo->object().parent();
  for (size_t i = 0; i < track.childCount(); ++i) {
    const cs::SceneObject& mark = *track.child(i);
    if (&mark != &marks.imgStepDemo->object() && mark.name() == "StepDemo" && mark.activeSelf())
      at.push_back(mark.GetComponent<cs::RectTransform>()->anchorMin.x);
  }
  return at;
}

TEST(ProcessBarMarks, MarkWhereEachStageEndsAndNameTheNextLevel) {
  GameUiRig rig;
  ASSERT_NE(rig.hud, nullptr);
  rig.manager->m_Levels.resize(3);
  rig.hud->Show(EUIGameplayType::NORMAL_BATTLE);
  auto* marks = rig.hud->ProcessBar()->object().GetComponent<ProcessBarMarks>();
  ASSERT_NE(marks, nullptr);

  LevelWithStages(rig, {3, 4, 1});
  rig.Frames(1);
  EXPECT_EQ(marks->StepFractions(), (std::vector<float>{0.375f, 0.875f}));
  EXPECT_EQ(MarkAnchors(*marks), (std::vector<float>{0.375f, 0.875f}));
  EXPECT_EQ(marks->uGUI_NextLevel->text, "2");

  // The next level, with fewer stages: one mark, the other copy kept aside; a stage without
  // enemies ends where the one before it did and adds no mark.
  rig.manager->m_CurrentIndexLevel = 2;
  LevelWithStages(rig, {2, 0, 2});
  rig.Frames(1);
  EXPECT_EQ(MarkAnchors(*marks), (std::vector<float>{0.5f}));
  EXPECT_EQ(marks->uGUI_NextLevel->text, "1") << "after the last level comes the first";

  LevelWithStages(rig, {5});
  rig.Frames(1);
  EXPECT_TRUE(MarkAnchors(*marks).empty()) << "one stage: nothing to mark";
}

}  // namespace
}  // namespace curveshot::test
