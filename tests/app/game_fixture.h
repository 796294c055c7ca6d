#pragma once
// The fixture of the game's scenario tests: a fresh data folder per test, the shipped game (or
// another content folder) played in-process, and short names for the objects a test looks at.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_controller.h"
#include "game/fx/sound_manager.h"
#include "game/shooting/bezier_curve.h"
#include "game/shooting/bullet_controller.h"
#include "game/shooting/camera_controller.h"
#include "game/shooting/player_controller.h"
#include "game/ui/ui_gameplay_controller.h"
#include "game/ui/ui_manager.h"

namespace cs::app {

namespace fs = std::filesystem;
using curveshot::BezierCurve;
using curveshot::BulletController;
using curveshot::CameraController;
using curveshot::EStatusLevel;
using curveshot::EUIGameplayType;
using curveshot::GameManager;
using curveshot::LevelController;
using curveshot::PlayerController;
using curveshot::UIGameplayController;
using curveshot::UIManager;

constexpr float kDt = 1.0f / 60.0f;
// A point of the open screen: no UI element there.
constexpr float kOpenX = 0.5f, kOpenY = 0.45f;

class GameScenario : public ::testing::Test {
 public:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("curveshot-scenario-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    curveshot::SoundManager::AllowSound = true;
  }
  void TearDown() override {
    session_.reset();
    fs::remove_all(dir_);
  }

  std::string DataDir() const { return (dir_ / "data").string(); }

  GameSession& Play(GameSession::Config config = {}) {
    if (config.dataDir.empty()) config.dataDir = DataDir();
    std::vector<std::string> errors;
    session_ = GameSession::Start(config, errors);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    if (!session_) std::abort();
    session_->Frame();  // the manager creates the level on its first frame
    return *session_;
  }

  // The shipped content with the scenario tests' own levels beside it (they nest the shipped
  // templates, and content paths may not leave the content folder), playing `levels` only.
  // `folder` (under the source tree) holds the level files.
  GameSession& PlayTestLevels(std::vector<std::string> levels,
                              const char* folder = "tests/content/game_levels/levels_test") {
    session_.reset();
    const fs::path content = dir_ / "content";
    fs::remove_all(content);
    fs::copy(DefaultContentDir(), content, fs::copy_options::recursive);
    fs::copy(fs::path(CURVESHOT_SOURCE_DIR) / folder, content / "levels_test",
             fs::copy_options::recursive);
    GameSession::Config config;
    config.contentDir = content.string();
    for (std::string& level : levels)
      config.levels.push_back("levels_test/" + level + ".json");
    return Play(config);
  }

  // The release that starts a level, away from every button.
  void StartLevel() {
    session_->Down(kOpenX, kOpenY);
    session_->Frame();
    session_->Up();
    session_->Frame();
  }

  GameManager& Manager() const { return *GameManager::Instance(); }
  LevelController& Level() const { return *Manager().CurrentLevel(); }
  PlayerController& Player() const { return *Level().GetPlayerController(); }
  BezierCurve& Curve() const { return *Player().object().GetComponent<BezierCurve>(); }
  UIGameplayController& Hud() const { return *UIManager::Instance()->UIGameplay(); }
  float TimeScale() const { return session_->world().time().timeScale(); }

  int ActiveDots() const {
    int n = 0;
    for (const auto& dot : Curve().autoPoint)
      if (dot && dot->object().activeSelf()) ++n;
    return n;
  }

  // The discs under the level's holder (created on the first throw).
  std::vector<SceneObject*> Discs() const {
    std::vector<SceneObject*> discs;
    const SceneObject* holder = Level().object().FindChild("trsBullets");
    if (!holder) return discs;
    for (size_t i = 0; i < holder->childCount(); ++i)
      if (!holder->child(i)->destroyRequested()) discs.push_back(holder->child(i));
    return discs;
  }

  // The world x of a screen point at the aim's depth, straight from the main camera.
  float TouchWorldX(float x, float y) const {
    const Vec2 px = Vec2(x, y) * session_->world().input().screenSize();
    return Camera::Main(session_->world())->ScreenToWorldPoint({px.x, px.y, 11}).x;
  }

  // Holds at (x, y) for `frames` frames, then lifts the finger; the lift's frame has run.
  void Throw(float x, float y, int frames = 6) {
    session_->Down(x, y);
    session_->Frames(frames);
    session_->Up();
    session_->Frame();
  }

  // Frames until `done` holds, at most `limit`; -1 if it never does.
  template <class F>
  int FramesUntil(F done, int limit = 900) {
    for (int i = 1; i <= limit; ++i) {
      session_->Frame();
      if (done()) return i;
    }
    return -1;
  }

  // Frames until a disc appears under the holder; -1 if none within `limit`.
  int FramesUntilDisc(int limit = 90) {
    for (int i = 1; i <= limit; ++i) {
      session_->Frame();
      if (!Discs().empty()) return i;
    }
    return -1;
  }

  fs::path dir_;
  std::unique_ptr<GameSession> session_;
};

}  // namespace cs::app
