// The fader keeps its colour and moves only alpha; the result screens name the level played.
#include "game/ui/fader_controller.h"

#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game_ui_rig.h"

namespace curveshot::test {
namespace {

// Checks how a fade runs over time and how the win and lose screens fill their labels, on the UI
// that GameUiRig loads. A fade moves alpha to 1 or 0 in about a second, then makes the optional
// callback and leaves the object active. The result screens show the manager's level index plus
// one.
TEST(FaderController, FadesOnlyAlphaAndCallsBackAtTheEnd) {
  struct Case {
    const char* name;
    bool cover;  // FadeHide, else FadeShow
    bool withCallback;
    float endAlpha;
  };
  const Case cases[] = {{"FadeHide covers", true, true, 1},
                        {"FadeShow uncovers", false, true, 0},
                        {"FadeShow without a callback", false, false, 0}};
  for (const Case& c : cases) {
    GameUiRig rig;
    ASSERT_NE(rig.hud, nullptr);
    FaderController* fader = rig.hud->Fader();
    fader->Show();
    cs::UiImage* image = fader->img;
    ASSERT_NE(image, nullptr) << "taken from the fader's own object when it was first shown";
    // Red, green and blue get distinct values so that a stray write to one of them shows, and the
    // alpha of 0.5 matches neither end value.
    image->color = {0.2f, 0.3f, 0.4f, 0.5f};
    int calls = 0;
    std::function<void()> done;
    // Without a callback `done` stays empty, and calling an empty std::function throws, so the
    // fader has to test it first.
    if (c.withCallback) done = [&calls] { ++calls; };
    if (c.cover)
      fader->FadeHide(done);
    else
      fader->FadeShow(done);

    // This is 30 frames, halfway through; the 0.55 s below adds 33, so the final check comes at
    // frame 63, or 1.05 s, just past the end.
    rig.Seconds(0.5f);
    EXPECT_GT(image->color.a, 0.0f) << c.name;
    EXPECT_LT(image->color.a, 1.0f) << c.name;
    EXPECT_EQ(calls, 0) << c.name;
    rig.Seconds(0.55f);
    EXPECT_EQ(image->color, (cs::Color{0.2f, 0.3f, 0.4f, c.endAlpha})) << c.name;
    EXPECT_EQ(calls, c.withCallback ? 1 : 0) << c.name;
    EXPECT_TRUE(fader->object().activeSelf()) << c.name << ": the caller hides the fader";
  }
}

TEST(ResultScreens, ShowTheLevelPlayedAndTheKills) {
  GameUiRig rig;
  ASSERT_NE(rig.hud, nullptr);
  UIWinController* win = rig.root->UIWin();
  UILoseController* lose = rig.root->UILose();
  EXPECT_FALSE(win->object().activeSelf()) << "authored hidden";
  EXPECT_FALSE(lose->object().activeSelf());

  win->Show();
  EXPECT_TRUE(win->object().activeSelf());
  EXPECT_EQ(win->uGUI_Level->text, "LEVEL 1");

  // Changed after the UI was built, so the label has to follow the current index: 6 + 1 gives
  // "LEVEL 7".
  rig.manager->m_CurrentIndexLevel = 6;
  lose->UpdateNumberEnemyDie(0);
  lose->Show();
  EXPECT_EQ(lose->uGUI_Level->text, "LEVEL 7");
  EXPECT_EQ(lose->uGUI_NumberEnemyDied->text, "0");
}

}  // namespace
}  // namespace curveshot::test
