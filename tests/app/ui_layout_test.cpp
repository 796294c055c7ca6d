// The layout check: the shipped game's UI on every phone shape it ships for, in each of its
// screens, with and without a notch. Every visible element stays on the screen and (unless it
// is a full-screen backdrop) inside the safe area, buttons are big enough and do not overlap,
// texts show whole on the lines they were written on, and the result cards leave the middle of
// the screen to the cheering player and the enemies.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/ui/bullet_limit_controller.h"
#include "game/ui/manager_ui.h"
#include "game/ui/panel_base.h"
#include "game/ui/result_screens.h"
#include "game_fixture.h"

namespace cs::app {
namespace {

using curveshot::ManagerUI;
using curveshot::PanelBase;
using curveshot::TypePanelUI;
using curveshot::UILoseController;
using curveshot::UIWinController;

constexpr float kMinButton = 120;  // [Units: reference px] a thumb's width on any phone
constexpr float kSlack = 0.5f;     // [Units: screen px] rounding of the layout

struct Shape {
  const char* name;
  Vec2 screen;
  SafeAreaInsets safe;
};

bool Inside(const UiRect& r, const UiRect& box) {
  return r.x >= box.x - kSlack && r.y >= box.y - kSlack &&
         r.x + r.width <= box.x + box.width + kSlack &&
         r.y + r.height <= box.y + box.height + kSlack;
}

bool Overlap(const UiRect& a, const UiRect& b) {
  return a.x + kSlack < b.x + b.width && b.x + kSlack < a.x + a.width &&
         a.y + kSlack < b.y + b.height && b.y + kSlack < a.y + a.height;
}

std::string Describe(const UiRect& r) {
  return "[" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
         " x " + std::to_string(r.height) + "]";
}

// The largest shot limit of any stage of the shipped levels: the boss layout is checked with
// the widest row of shot icons the game can show.
int32_t LargestShotLimit(const GameManager& manager) {
  int32_t largest = 0;
  std::function<void(const nlohmann::json&)> scan = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "limitShoot" && it->is_number_integer())
          largest = std::max(largest, it->get<int32_t>());
        scan(*it);
      }
    } else if (j.is_array()) {
      for (const auto& x : j)
        scan(x);
    }
  };
  for (const auto& level : manager.m_Levels) {
    std::ifstream file(std::string(DefaultContentDir()) + "/" + level.path);
    scan(nlohmann::json::parse(file, nullptr, false));
  }
  return largest;
}

class UiLayoutTest : public GameScenario {
 protected:
  // Everything wrong with the UI on screen now; `screen` names the moment in the messages.
  std::vector<std::string> Check(const Shape& shape, const std::string& screen) {
    problems_.clear();
    where_ = std::string(shape.name) + ", " + screen + ": ";
    const Vec2 size = shape.screen;
    screenRect_ = {0, 0, size.x, size.y};
    safeRect_ = {shape.safe.left, shape.safe.top, size.x - shape.safe.left - shape.safe.right,
                 size.y - shape.safe.top - shape.safe.bottom};
    buttons_.clear();
    World& world = session_->world();
    for (size_t i = 0; i < world.rootCount(); ++i)
      FindCanvases(*world.root(i));
    for (size_t a = 0; a < buttons_.size(); ++a)
      for (size_t b = a + 1; b < buttons_.size(); ++b)
        if (Overlap(buttons_[a].second, buttons_[b].second))
          Problem(buttons_[a].first + " overlaps the button " + buttons_[b].first);
    return problems_;
  }

  // The result screen's card stays in the top 30% of the screen (the victory view frames the
  // player from there down, and the play camera's enemies stand there) and its button in the
  // bottom 15%.
  void CheckResultPlacement(const Text* level, const Button* button, const Shape& shape) {
    ASSERT_TRUE(level && button);
    const UiRect card = level->object().parent()->GetComponent<RectTransform>()->screenRect();
    const UiRect action = button->object().GetComponent<RectTransform>()->screenRect();
    EXPECT_LE(card.y + card.height, 0.30f * shape.screen.y + kSlack)
        << where_ << "the card " << Describe(card) << " reaches below the top 30%";
    EXPECT_GE(action.y, 0.85f * shape.screen.y - kSlack)
        << where_ << "the button " << Describe(action) << " reaches above the bottom 15%";
  }

  // A tap at the centre of an object's rectangle.
  void Tap(const SceneObject& o) {
    const Vec2 at = o.GetComponent<RectTransform>()->screenRect().center() /
                    session_->world().input().screenSize();
    session_->Down(at.x, at.y);
    session_->Frame();
    session_->Up();
    session_->Frame();
  }

  void Expect(const std::vector<std::string>& problems) {
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  }

  // Plays the screens at `shape`: the main menu, its settings panel (opened by a tap on the
  // menu's settings button), a normal battle, a boss battle with the most shot icons, the win
  // screen, the new level waiting for its start tap after NEXT, and the lose screen.
  void PlayEveryScreen(const Shape& shape) {
    GameSession::Config config;
    config.screen = shape.screen;
    config.onLoaded = [safe = shape.safe](World& world) {
      world.GetSystem<UiSystem>()->SetSafeArea(safe);
    };
    Play(config);
    session_->Frames(3);
    Expect(Check(shape, "main menu"));

    const SceneObject* settingsButton = Hud().tf_Buttons->FindChild("Settings");
    ASSERT_NE(settingsButton, nullptr);
    Tap(*settingsButton);
    ManagerUI* registry = ManagerUI::I();
    ASSERT_NE(registry, nullptr);
    PanelBase* panel = registry->GetPanel<PanelBase>(TypePanelUI::PanelSetting).panel;
    ASSERT_TRUE(panel && panel->object().activeInHierarchy()) << "the settings button opens it";
    session_->Frames(60);  // the card and its rows have come in
    Expect(Check(shape, "settings panel"));
    registry->Hide(TypePanelUI::PanelSetting);
    session_->Frames(60);
    ASSERT_FALSE(panel->object().activeInHierarchy());
    ASSERT_FALSE(Level().IsStart());

    StartLevel();
    session_->Frames(3);
    Expect(Check(shape, "normal battle"));

    Level().SetLimitShoot(LargestShotLimit(Manager()));
    Hud().Show(EUIGameplayType::BOSS_BATTLE);
    session_->Frames(3);
    ASSERT_GT(Hud().BulletLimit()->lsImgIconBullet.size(), 0u);
    Expect(Check(shape, "boss battle with " + std::to_string(Level().LimitShoot()) + " shots"));

    UIWinController& win = *UIManager::Instance()->UIWin();
    Level().DoneLevel();
    ASSERT_GT(FramesUntil([&] { return win.object().activeInHierarchy(); }), 0);
    session_->Frames(60);  // the card, the title and the button have come in
    Expect(Check(shape, "win"));
    CheckResultPlacement(win.uGUI_Level.get(), win.btnNext.get(), shape);

    win.btnNext->Click();
    session_->Frames(180);  // the level change behind the fader
    Expect(Check(shape, "waiting after NEXT"));
    StartLevel();
    UILoseController& lose = *UIManager::Instance()->UILose();
    Level().FailLevel();
    session_->Frames(60);
    ASSERT_TRUE(lose.object().activeInHierarchy());
    Expect(Check(shape, "lose"));
    CheckResultPlacement(lose.uGUI_Level.get(), lose.btnRetry.get(), shape);
  }

 private:
  void Problem(const std::string& what) { problems_.push_back(where_ + what); }

  void FindCanvases(SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    if (Canvas* canvas = o.GetComponent<Canvas>()) {
      canvas_ = canvas;
      Walk(o, 1);
      return;
    }
    for (size_t i = 0; i < o.childCount(); ++i)
      FindCanvases(*o.child(i));
  }

  void Walk(SceneObject& o, float alpha) {
    if (!o.activeInHierarchy()) return;
    auto* rt = o.GetComponent<RectTransform>();
    if (!rt || !rt->laidOut()) return;
    if (const CanvasGroup* group = o.GetComponent<CanvasGroup>()) alpha *= group->alpha;
    const Graphic* graphic = rt->graphic();
    if (graphic && graphic->isActiveAndEnabled() && graphic->color.a * alpha > 0)
      CheckVisible(o, *rt, *graphic);
    for (size_t i = 0; i < o.childCount(); ++i)
      Walk(*o.child(i), alpha);
  }

  void CheckVisible(SceneObject& o, const RectTransform& rt, const Graphic& graphic) {
    const UiRect r = rt.screenRect();
    if (r.width <= 0 || r.height <= 0) return;  // an empty row of icons draws nothing
    const std::string name = o.Path() + " " + Describe(r);
    if (!Inside(r, screenRect_)) Problem(name + " leaves the screen");
    // Backdrops that cover the whole screen (dims, the fader) run under the notch on purpose.
    const bool backdrop = Inside(screenRect_, r);
    if (!backdrop && !Inside(r, safeRect_)) Problem(name + " leaves the safe area");
    if (const auto* text = dynamic_cast<const Text*>(&graphic); text && !text->text.empty()) {
      const TextLayoutResult& layout = text->layoutResult();
      if (!layout.FitsUnbroken(rt.rect().size()))
        Problem(name + " cuts its text \"" + text->text + "\" (" +
                std::to_string(layout.wrappedBreaks) + " wrapped, " +
                std::to_string(layout.droppedLines) + " dropped, " + std::to_string(layout.size.x) +
                " wide)");
    }
    const Button* button = rt.button();
    if (button && button->IsInteractable()) {
      buttons_.emplace_back(name, r);
      const Vec2 reference = r.size() / canvas_->scaleFactor();
      if (reference.x < kMinButton - 0.5f || reference.y < kMinButton - 0.5f)
        Problem(name + " is a button smaller than 120 x 120 reference px");
    }
  }

  std::string where_;
  std::vector<std::string> problems_;
  UiRect screenRect_, safeRect_;
  std::vector<std::pair<std::string, UiRect>> buttons_;
  const Canvas* canvas_ = nullptr;
};

// A notch at the top and a home indicator at the bottom, as tall phones have them.
constexpr SafeAreaInsets kNotch{.top = 132, .bottom = 84};

TEST_F(UiLayoutTest, EveryScreenFitsEveryPhoneShape) {
  const Shape shapes[] = {
      {"3:4 tablet 1080x1440", {1080, 1440}, {}},    {"9:16 1080x1920", {1080, 1920}, {}},
      {"9:19.5 1080x2340", {1080, 2340}, {}},        {"9:20 1080x2400", {1080, 2400}, {}},
      {"9:21 1080x2520", {1080, 2520}, {}},          {"16:9 landscape 1920x1080", {1920, 1080}, {}},
      {"9:19.5 with a notch", {1080, 2340}, kNotch}, {"9:20 with a notch", {1080, 2400}, kNotch},
      {"9:21 with a notch", {1080, 2520}, kNotch},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    PlayEveryScreen(shape);
    session_.reset();
    fs::remove_all(DataDir());  // each shape starts from a first start, at level 1
    fs::create_directories(DataDir());
  }
}

}  // namespace
}  // namespace cs::app
