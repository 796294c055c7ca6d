// The frame-time overlay, the replacement view switch and the pose copy.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/quality_settings.h"
#include "game/devtools/authoring_aids.h"
#include "game/devtools/fps_display.h"

namespace curveshot::test {
namespace {

// Records what an overlay hook draws.
struct FakeGui : cs::ImmediateGui {
  // Keeps an own copy of every text, but only the rectangle and style of the latest call, so the
  // checks on those two first require exactly one label.
  void Label(const cs::Vec4& rect, std::string_view text, const TextStyle& style) override {
    labels.emplace_back(text);
    lastRect = rect;
    lastStyle = style;
  }
  // Always reports "not pressed", so a test sees that a button was drawn without setting off what
  // a press would do.
  bool Button(const cs::Vec4&, std::string_view label) override {
    buttons.emplace_back(label);
    return false;
  }
  std::vector<std::string> labels, buttons;
  cs::Vec4 lastRect{0};
  TextStyle lastStyle;
};

// A 1080 x 1920 screen, a tagged main camera and the display under test. It leaves m_showDebug at
// its default, so a test that needs the overlay turns it on itself.
struct DisplayRig {
  DisplayRig() {
    world.input().SetScreenSize({1080, 1920});
    cs::SceneObject* camera = world.CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<cs::Camera>();
    display = world.CreateObject("FPS")->AddComponent<FPSDisplay>();
  }
  void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i)
      world.RunFrame(dt);
  }
  cs::World world;
  FPSDisplay* display;
};

TEST(FPSDisplay, DrawsNothingAndSmoothsNothingWithDebugOff) {
  DisplayRig rig;
  rig.Frames(10);
  EXPECT_EQ(rig.display->m_deltaTime, 0);
  FakeGui gui;
  rig.display->OnGUI(gui);
  EXPECT_TRUE(gui.labels.empty());
  EXPECT_TRUE(gui.buttons.empty());
}

TEST(FPSDisplay, SmoothsTheFrameTimeAndKeepsItWhileTimeStands) {
  DisplayRig rig;
  rig.Frames(1);
  // With no smoothed time yet, the rate is one divided by zero, which prints as "inf". The 15
  // characters compared are the whole first line with its line break.
  EXPECT_EQ(rig.display->Text().substr(0, 15), "0.0ms - inffps\n")
      << "before the first smoothed frame";
  rig.display->m_showDebug = true;
  rig.Frames(1, 0.02f);
  // One frame closes a tenth of the gap: from 0 towards 0.02 gives 0.002. Each further frame
  // leaves 0.9 of the rest, so after 200 more nothing measurable remains.
  EXPECT_NEAR(rig.display->m_deltaTime, 0.002f, 1e-6f);
  rig.Frames(200, 0.02f);
  EXPECT_NEAR(rig.display->m_deltaTime, 0.02f, 1e-5f);
  rig.world.time().SetTimeScale(0);
  // The 0.1 s frames differ clearly from the settled 0.02, so smoothing either them or a scaled
  // time of zero would move the value out of tolerance.
  rig.Frames(5, 0.1f);
  EXPECT_NEAR(rig.display->m_deltaTime, 0.02f, 1e-5f) << "kept at time scale 0";
}

TEST(FPSDisplay, ShowsTheTierFramesAreDrawnAtAfterTheRendererStepsDown) {
  DisplayRig rig;
  rig.display->m_showDebug = true;
  rig.Frames(1);
  const cs::QualityTier& before = cs::QualitySettings::Current();
  // The tier changes after the last frame has run, so the label is right only if the text is built
  // from the current tier at drawing time.
  cs::QualitySettings::SetCurrent(cs::QualitySettings::Tiers().back());
  FakeGui gui;
  rig.display->OnGUI(gui);
  // The tier is shared by the whole process. It is put back before the assertions, since a failing
  // ASSERT leaves the test at once and later tests expect "quality High".
  cs::QualitySettings::SetCurrent(before);
  ASSERT_EQ(gui.labels.size(), 1u);
  EXPECT_NE(gui.labels[0].find("quality " + std::string(cs::QualitySettings::Tiers().back().name)),
            std::string::npos)
      << gui.labels[0];
}

TEST(FPSDisplay, WritesEachLineItsFlagsAskForInARedUpperRightLabelWithReset) {
  DisplayRig rig;
  rig.display->m_showDebug = true;
  rig.Frames(1);
  // Set after the frame so that smoothing cannot alter it: 0.02 s reads as 20.0 ms, and 1 / 0.02
  // as 50.0 fps.
  rig.display->m_deltaTime = 0.02f;
  const std::string all = rig.display->Text();
  EXPECT_EQ(all,
            "20.0ms - 50.0fps\nquality High\ncamera\t= (1080 x 1920)\n"
            "screen\t= (1080 x 1920)\nresolution \t= (1080 x 1920 @ 60Hz)\n");
  FakeGui gui;
  rig.display->OnGUI(gui);
  ASSERT_EQ(gui.labels.size(), 1u);
  EXPECT_EQ(gui.lastRect, cs::Vec4(0, 0, 1080, 57.6f));
  // The whole part of the 57.6 label height, cut off rather than rounded up to 58.
  EXPECT_EQ(gui.lastStyle.fontSize, 57);
  EXPECT_TRUE(gui.lastStyle.bold);
  EXPECT_EQ(gui.lastStyle.align, cs::ImmediateGui::Align::kUpperRight);
  EXPECT_EQ(gui.lastStyle.color, (cs::Color{1, 0, 0, 1}));
  EXPECT_EQ(gui.buttons, std::vector<std::string>{"Reset"});

  FPSDisplay& d = *rig.display;
  // m_showDebug stays on: these flags only choose lines, so the hook still draws an empty label
  // and the button.
  d.m_showFPS = d.m_showQuality = d.m_showCameraSize = d.m_showScreenSize = d.m_showResolutionSize =
      false;
  FakeGui empty;
  d.OnGUI(empty);
  EXPECT_EQ(empty.labels, std::vector<std::string>{""});
  EXPECT_EQ(empty.buttons, std::vector<std::string>{"Reset"}) << "still drawn";
  EXPECT_TRUE(d.OnMessage("Toggle"));
  EXPECT_FALSE(d.m_showDebug);
}

TEST(ReplacementShaderEffect, SwitchesTheCameraToItsViewWhileEnabled) {
  cs::World world;
  cs::SceneObject* o = world.CreateObject("Camera");
  auto* camera = o->AddComponent<cs::Camera>();
  // Inactive while it is set up, so the effect's fields and its disabled state are in place before
  // activation can reach it.
  o->SetActive(false);
  auto* effect = o->AddComponent<ReplacementShaderEffect>();
  effect->ReplacementShader = cs::ReplacementView::kOverdraw;
  effect->OverDrawColor = {0.2f, 0.1f, 0, 1};
  effect->SetEnabled(false);
  // Capturing starts before activation, so a message logged by waking the disabled effect would be
  // caught.
  cs::LogCapture log;
  o->SetActive(true);
  EXPECT_EQ(camera->replacementView, cs::ReplacementView::kNone) << "authored off: no view";
  EXPECT_TRUE(log.lines().empty());
  ASSERT_TRUE(effect->OnMessage("Toggle"));
  EXPECT_EQ(camera->replacementView, cs::ReplacementView::kOverdraw);
  EXPECT_EQ(camera->replacementColor, effect->OverDrawColor);
  EXPECT_TRUE(log.Contains(cs::LogLevel::kInfo, "Script enabled"));
  effect->OnMessage("Toggle");
  EXPECT_EQ(camera->replacementView, cs::ReplacementView::kNone);
  EXPECT_TRUE(log.Contains(cs::LogLevel::kInfo, "Script disabled"));
}

TEST(CoppyPastePosRot, PutsBackTheLocalPoseItCopied) {
  cs::World world;
  cs::SceneObject* o = world.CreateObject("Prop");
  auto* pose = o->AddComponent<CoppyPastePosRot>();
  o->transform().SetLocalPosition({1, 2, 3});
  o->transform().SetLocalEulerAngles({0, 90, 0});
  ASSERT_TRUE(pose->OnMessage("Coppy"));
  // Both parts of the pose move away from the copied values, so a Paste that did nothing, or
  // restored only one part, would fail.
  o->transform().SetLocalPosition({9, 9, 9});
  o->transform().SetLocalEulerAngles({10, 0, 0});
  ASSERT_TRUE(pose->OnMessage("Paste"));
  EXPECT_EQ(o->transform().localPosition(), cs::Vec3(1, 2, 3));
  EXPECT_NEAR(glm::distance(o->transform().localEulerAngles(), cs::Vec3(0, 90, 0)), 0, 1e-3f);
}

}  // namespace
}  // namespace curveshot::test
