// The two toggles and the small widgets: what each remembers, where, and what it leaves alone.
#include "game/ui/toggles.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/haptics.h"
#include "engine/render/camera.h"
#include "engine/store/key_value_store.h"
#include "engine/store/store_system.h"
#include "engine/tween/tween_system.h"
#include "game/fx/sound_manager.h"
#include "game/services/manager_data.h"
#include "game/ui/ui_widgets.h"
#include "tests/engine/temp_folder.h"
#include "tests/engine/ui/ui_rig.h"

namespace curveshot::test {
namespace {

// Runs the toggles and small widgets in a UI world with tweens, haptics and a key-value store in a
// temporary folder. Persisted and MakeSwitch each build a toggle on an inactive object, set its
// fields and then wake it, because the starting state is read from the store at that point.
// MyToogle keeps its state under a key made from its object's name, while CustomToogle flips a
// flag inside the saved game data held by ManagerData. SoundManager::AllowSound is static and
// outlives a rig, so a test that checks it sets it first.
struct ToggleRig : cs::test::UiRig {
  explicit ToggleRig(cs::Vec2 screen = {540, 960}) : UiRig(screen) {
    world.AddSystem(std::make_unique<cs::TweenSystem>());
    haptics = &world.AddSystem(std::make_unique<cs::Haptics>(false));
    world.AddSystem(std::make_unique<cs::StoreSystem>(cs::KeyValueStore::Open(folder.dir()).store));
  }
  cs::KeyValueStore& Store() { return *cs::StoreSystem::Of(world); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      Frame();
  }
  // The name is more than a label: a saved toggle called "Music" uses the key DataToogleMusic.
  MyToogle& Persisted(const char* name, bool isSave) {
    cs::UiImage* image = Box(canvasObject, name, {0, 0}, {100, 100});
    image->object().SetActive(false);
    // The button goes on before the toggle wakes, because the toggle finds m_myBtn and m_myImg by
    // itself.
    image->object().AddComponent<cs::Button>();
    auto* toggle = image->object().AddComponent<MyToogle>();
    toggle->isSave = isSave;
    toggle->spriteOn.name = "on";
    toggle->spriteOff.name = "off";
    image->object().SetActive(true);
    Frame();
    return *toggle;
  }
  // As a member the folder exists before the constructor body opens the store in it, and each rig
  // has a store of its own.
  cs::test::TempFolder folder;
  cs::Haptics* haptics = nullptr;
};

TEST(MyToogle, ASavedToggleReadsAndWritesItsOwnKeyAndStartsOn) {
  ToggleRig rig;
  MyToogle& music = rig.Persisted("Music", true);
  EXPECT_TRUE(music.IsOn()) << "never clicked: on";
  EXPECT_EQ(music.m_myImg->sprite.name, "on");
  // Starts as true so that a callback that never came cannot pass for "off".
  bool told = true;
  music.actionOnChange = [&](bool on) { told = on; };
  music.m_myBtn->Click();
  EXPECT_FALSE(music.IsOn());
  EXPECT_FALSE(told);
  EXPECT_EQ(music.m_myImg->sprite.name, "off");
  // The fallback of -1 tells a missing key from a stored 0.
  EXPECT_EQ(rig.Store().GetInt("DataToogleMusic", -1), 0) << "written at once";

  ToggleRig again;
  // Written before the toggle is built, since waking is when it reads the key.
  again.Store().SetInt("DataToogleVibrate", 0);
  EXPECT_FALSE(again.Persisted("Vibrate", true).IsOn());
}

TEST(MyToogle, AnUnsavedToggleStartsOnAndWritesNothing) {
  ToggleRig rig;
  // A stored "off" under this toggle's key, which it must ignore because isSave is false.
  rig.Store().SetInt("DataToogleFx", 0);
  MyToogle& fx = rig.Persisted("Fx", false);
  EXPECT_TRUE(fx.IsOn());
  fx.m_myBtn->Click();
  EXPECT_FALSE(fx.IsOn());
  EXPECT_EQ(rig.Store().GetInt("DataToogleFx", -1), 0) << "untouched";
  EXPECT_FALSE(rig.Store().HasKey("DataToogle"));
}

struct Switch {
  CustomToogle* toggle;
  cs::RectTransform* knob;
};

Switch MakeSwitch(ToggleRig& rig, TypeToogle type) {
  cs::SceneObject* track =
      rig.Element(rig.canvasObject, "Track", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 80});
  // The knob is placed in its "on" position, x = 40. With _deltaScroll at 80, "off" is 40 - 80 =
  // -40.
  cs::SceneObject* knob = rig.Element(track, "Knob", {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 0}, {80, 80});
  track->SetActive(false);
  auto* toggle = track->AddComponent<CustomToogle>();
  toggle->_type = type;
  toggle->_scrollRect = knob->GetComponent<cs::RectTransform>();
  toggle->_deltaScroll = 80;
  track->SetActive(true);
  // Two frames pass before returning, so callers can check the knob's resting place straight away.
  rig.Frame();
  rig.Frame();
  return {toggle, knob->GetComponent<cs::RectTransform>()};
}

TEST(CustomToogle, ASlidingSwitchFlipsTheSavedFlagAtOnceAndNeverTheRealSwitch) {
  ToggleRig rig;
  // The save has to be in the store before ManagerData is created, as that is where the switches
  // get their flags from.
  rig.Store().SetString("DataGame_", R"({"level":0,"money":0.0,"IsHapic":false,"IsSound":true})");
  rig.world.CreateObject("ManagerData")->AddComponent<ManagerData>();
  SoundManager::AllowSound = true;
  Switch vibration = MakeSwitch(rig, TypeToogle::ToogleHapic);
  EXPECT_FALSE(vibration.toggle->_isOn);
  EXPECT_NEAR(vibration.knob->anchoredPosition.x, 40 - 80, 1e-3f) << "off: the knob sits left";

  vibration.toggle->ClickMe();
  // The whole string is compared, which also shows that level, money and IsSound come through the
  // save unchanged.
  EXPECT_EQ(rig.Store().GetString("DataGame_", ""),
            R"({"level":0,"money":0.0,"IsHapic":true,"IsSound":true})")
      << "saved at once";
  // 15 of the 30 frames in 0.5 s. The checks only ask that the knob is between its two ends, so
  // they hold for any easing that stays within them.
  rig.Frames(15);
  EXPECT_GT(vibration.knob->anchoredPosition.x, -40);
  EXPECT_LT(vibration.knob->anchoredPosition.x, 40) << "sliding";
  rig.Frames(16);
  EXPECT_NEAR(vibration.knob->anchoredPosition.x, 40, 1e-3f) << "in 0.5 s";
  EXPECT_TRUE(rig.haptics->enabled());
  EXPECT_TRUE(SoundManager::AllowSound);

  Switch sound = MakeSwitch(rig, TypeToogle::ToogleSound);
  EXPECT_TRUE(sound.toggle->_isOn);
  EXPECT_TRUE(sound.toggle->OnMessage("ClickMe")) << "the switch's button calls it by name";
  // The saved flag is now off while AllowSound stays on: the two are separate states, and this
  // switch changes only the first.
  EXPECT_FALSE(ManagerData::I()->GameData().IsSound);
  EXPECT_TRUE(SoundManager::AllowSound) << "sound still plays";
}

TEST(AlignIconByText, PutsTheIconAfterTheTextMeasuredInUtf16Units) {
  ToggleRig rig;
  cs::SceneObject* label = rig.Element(rig.canvasObject, "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* text = label->AddComponent<cs::Text>();
  cs::SceneObject* icon = rig.world.CreateObject("Icon", label);
  // The 7 and 3 are there to show that SetText moves the icon along x alone.
  icon->transform().SetLocalPosition({0, 7, 3});
  auto* align = label->AddComponent<AlignIconByText>();
  align->_tmp = text;
  align->_icon = icon;
  align->_offsetStart = 20;
  align->_spaceOneText = 10;
  struct Case {
    const char* text;
    float x;
  };
  // x is 20 + 10 per UTF-16 unit: "12345" gives 70 and an empty text 20. "é€" is five bytes in
  // UTF-8 but two units, so 40; the emoji is one character but a surrogate pair, so 40 as well.
  for (const Case c : {Case{"12345", 70}, Case{"", 20}, Case{"é€", 40}, Case{"\U0001F600", 40}}) {
    align->SetText(c.text);
    EXPECT_EQ(text->text, c.text);
    EXPECT_EQ(icon->transform().localPosition(), cs::Vec3(c.x, 7, 3)) << c.text;
  }
}

TEST(UIHepler, ShrinksOnlyOnScreensNarrowerThanNineBySixteen) {
  struct Case {
    cs::Vec2 screen;
    float scale;
  };
  // The scale is the screen's aspect over 9:16, capped at 1: 1080 / 2340 = 0.4615, and 0.4615 /
  // 0.5625 = 0.8205. The square screen would give 1.78 and stays at 1.
  for (const Case c : {Case{{1080, 2340}, 0.8205f}, Case{{1080, 1920}, 1}, Case{{1080, 1080}, 1}}) {
    ToggleRig rig(c.screen);
    rig.world.CreateObject("Main Camera")->AddComponent<cs::Camera>();
    cs::SceneObject* panel = rig.world.CreateObject("Panel");
    // No frame runs after this, so the scale must already be set when AddComponent returns.
    panel->AddComponent<UIHepler>();
    EXPECT_NEAR(panel->transform().localScale().x, c.scale, 1e-3f) << c.screen.y;
    EXPECT_EQ(panel->transform().localScale().x, panel->transform().localScale().z);
  }
}

}  // namespace
}  // namespace curveshot::test
