// The gameplay HUD as shipped: what each layout shows, and the sound and vibration switches.
#include "game/ui/ui_gameplay_controller.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/fx/sound_manager.h"
#include "game/ui/button_on_off.h"
#include "game_ui_rig.h"

namespace curveshot::test {
namespace {

// Shot icons on screen: active children of the counter that are not on their way out.
int VisibleIcons(const BulletLimitController& counter) {
  int n = 0;
  const cs::SceneObject& o = counter.object();
  // An icon marked for destruction stays a child until its frame ends, so activeSelf alone would
  // count icons that are about to go.
  for (size_t i = 0; i < o.childCount(); ++i)
    if (o.child(i)->activeSelf() && !o.child(i)->destroyRequested()) ++n;
  return n;
}

// One row of the layout table: the modes and shot limit to apply, then the state expected after
// the last mode has been shown.
struct LayoutCase {
  const char* name;
  std::vector<EUIGameplayType> modes;  // shown in this order
  // 0 means no limit: the counter itself still shows, but without icons.
  int32_t limitShoot;
  bool bar, counter, hint, buttons, title;
  // Expected both as the length of the counter's list and as the number of icons in the scene.
  int icons;
};

TEST(UIGameplayController, EachModeShowsItsElements) {
  using enum EUIGameplayType;
  // The rows with two modes check what carries over between layouts. Boss twice must end with 3
  // icons, not 6. The boss layout does not switch the title on, so after a normal battle, which
  // hides it, the title stays hidden, while boss alone leaves it showing.
  const LayoutCase cases[] = {
      {"main menu", {MAIN_MENU}, 3, false, false, true, true, true, 0},
      {"normal battle", {NORMAL_BATTLE}, 3, true, false, false, false, false, 0},
      {"boss battle", {BOSS_BATTLE}, 3, true, true, false, false, true, 3},
      {"boss battle twice", {BOSS_BATTLE, BOSS_BATTLE}, 3, true, true, false, false, true, 3},
      {"boss battle without a limit", {BOSS_BATTLE}, 0, true, true, false, false, true, 0},
      {"boss after normal leaves the title hidden",
       {NORMAL_BATTLE, BOSS_BATTLE},
       2,
       true,
       true,
       false,
       false,
       false,
       2},
      {"normal after boss takes the icons away",
       {BOSS_BATTLE, NORMAL_BATTLE},
       2,
       true,
       false,
       false,
       false,
       false,
       0},
  };
  for (const LayoutCase& c : cases) {
    // A fresh rig for each row, so that the order of modes within the row is the only history the
    // HUD has.
    GameUiRig rig;
    ASSERT_NE(rig.hud, nullptr) << "the UI root did not load";
    rig.manager->m_CurrentIndexLevel = 4;
    // Set before Show, which makes one icon per allowed shot.
    rig.level->SetLimitShoot(c.limitShoot);
    ProcessBarController* bar = rig.hud->ProcessBar();
    // A value other than 0, so that the main menu's reset of the bar can be seen.
    bar->UpdateValue(0.7f);
    for (EUIGameplayType mode : c.modes) {
      rig.hud->Show(mode);
      rig.Frames(1);  // the icons of an earlier layout leave at the end of its frame
    }
    BulletLimitController* counter = rig.hud->BulletLimit();
    EXPECT_EQ(bar->object().activeSelf(), c.bar) << c.name;
    EXPECT_EQ(counter->object().activeSelf(), c.counter) << c.name;
    // The list and the scene are checked separately: an icon dropped from the list but not
    // destroyed, or the reverse, would make the two counts differ.
    EXPECT_EQ(counter->lsImgIconBullet.size(), static_cast<size_t>(c.icons)) << c.name;
    EXPECT_EQ(VisibleIcons(*counter), c.icons) << c.name;
    EXPECT_EQ(rig.hud->TextTutorial()->object().activeSelf(), c.hint) << c.name;
    EXPECT_EQ(rig.hud->tf_Buttons->activeSelf(), c.buttons) << c.name;
    EXPECT_EQ(rig.hud->TitleLevel()->object().activeSelf(), c.title) << c.name;
    EXPECT_TRUE(rig.hud->object().activeSelf()) << c.name;
    EXPECT_EQ(rig.hud->LastShownMode(), c.modes.back()) << c.name;
    // CurrentUI reads MAIN_MENU whatever was shown, so code that needs the layout on screen has to
    // ask LastShownMode.
    EXPECT_EQ(rig.hud->CurrentUI(), MAIN_MENU) << c.name << ": no layout is remembered there";
    if (c.modes.front() == MAIN_MENU) {
      EXPECT_EQ(bar->imgProcess->fillAmount, 0.0f) << c.name;
      // The level index is zero-based, so index 4 reads "5" here and "LEVEL 5" in the title.
      EXPECT_EQ(bar->uGUI_NumberEnemyDied->text, "5") << c.name;
      EXPECT_EQ(rig.hud->TitleLevel()->uGUI_CurrentLevel->text, "LEVEL 5") << c.name;
    }
  }
}

TEST(ProcessBarController, ShowsTheShareAndTheOneBasedLevel) {
  GameUiRig rig;
  ASSERT_NE(rig.hud, nullptr);
  rig.manager->m_CurrentIndexLevel = 4;
  ProcessBarController* bar = rig.hud->ProcessBar();
  bar->UpdateValue(0.5f);
  EXPECT_EQ(bar->imgProcess->fillAmount, 0.5f);
  EXPECT_EQ(bar->uGUI_NumberEnemyDied->text, "5");
}

// The switches as the HUD reads them on creation: only a stored 1 is on.
TEST(UIGameplayController, ReadsTheStoredSwitchesOnce) {
  struct Case {
    std::optional<int64_t> stored;
    bool on;
  };
  // The 2 shows that the value is compared with 1 and not merely tested for non-zero. A missing
  // key counts as on, so a first run starts with both switches on.
  const Case cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {2, false}};
  for (const Case& c : cases) {
    for (const char* key : {"haptic", "sound"}) {
      // Only the key under test is stored; the other one is left out and so has to come up on.
      std::map<std::string, int64_t> stored;
      if (c.stored) stored[key] = *c.stored;
      SoundManager::AllowSound = !c.on;  // so that the HUD has to set it
      // The values go in through the constructor because the HUD reads them while it is being
      // created; storing them afterwards would come too late.
      GameUiRig rig(stored);
      ASSERT_NE(rig.hud, nullptr);
      const std::string what = std::string(key) + " stored as " +
                               (c.stored ? std::to_string(*c.stored) : std::string("nothing"));
      const bool haptic = std::string_view(key) == "haptic";
      EXPECT_EQ(haptic ? rig.haptics->enabled() : SoundManager::AllowSound, c.on) << what;
      EXPECT_TRUE(haptic ? SoundManager::AllowSound : rig.haptics->enabled())
          << what << ": the other switch keeps its default";
      const cs::Button* button = haptic ? rig.hud->btnHaptic.get() : rig.hud->btnSound.get();
      const ButtonOnOff* look = button->object().GetComponent<ButtonOnOff>();
      EXPECT_EQ(look->imgMain->sprite.name, c.on ? look->sprOn.name : look->sprOff.name) << what;
      // With equal names the sprite check above would pass in either state.
      EXPECT_NE(look->sprOn.name, look->sprOff.name) << "the two states look different";
    }
  }
  // The flag is static and the last case may leave it off, so it is put back for the tests that
  // follow.
  SoundManager::AllowSound = true;
}

TEST(UIGameplayController, ClicksFlipTheSwitchesWithoutWritingTheStore) {
  // The switches start in opposite states, so the clicks cover both on to off and off to on.
  GameUiRig rig({{"sound", 1}, {"haptic", 0}});
  ASSERT_NE(rig.hud, nullptr);
  const ButtonOnOff* soundLook = rig.hud->btnSound->object().GetComponent<ButtonOnOff>();
  const ButtonOnOff* hapticLook = rig.hud->btnHaptic->object().GetComponent<ButtonOnOff>();

  rig.hud->btnSound->Click();
  EXPECT_FALSE(SoundManager::AllowSound);
  EXPECT_EQ(soundLook->imgMain->sprite.name, soundLook->sprOff.name);
  rig.hud->btnSound->Click();
  EXPECT_TRUE(SoundManager::AllowSound) << "two clicks restore the switch";
  EXPECT_EQ(soundLook->imgMain->sprite.name, soundLook->sprOn.name) << "…and its look";

  rig.hud->btnHaptic->Click();
  EXPECT_TRUE(rig.haptics->enabled());
  EXPECT_EQ(hapticLook->imgMain->sprite.name, hapticLook->sprOn.name);

  EXPECT_EQ(rig.store->GetInt("sound", -1), 1) << "clicks leave the store alone";
  // The switch is on by now, yet its key still holds the 0 it started with; -1 would mean that the
  // key was gone.
  EXPECT_EQ(rig.store->GetInt("haptic", -1), 0);
  SoundManager::AllowSound = true;
}

}  // namespace
}  // namespace curveshot::test
