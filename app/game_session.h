#pragma once
// GameSession: the game played in-process, headless, on the fixed 1/60 s clock, with touches
// given by code. Scenario tests and benchmarks drive whole levels through it; it builds the
// same world as the program (game_world.h) and feeds touches the way the frame loop does.
//
//   std::vector<std::string> errors;
//   auto session = GameSession::Start({.dataDir = dir}, errors);
//   session->Down(0.5f, 0.6f);   // applied at the start of the next frame
//   session->Frames(10);
//   session->Up();
//   session->Frame();

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_world.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/input/input_recorder.h"

namespace cs::app {

/// The shipped content folder.
const char* DefaultContentDir();

class GameSession {
 public:
  struct Config {
    std::string contentDir;  ///< "" = the shipped content
    std::string dataDir;     ///< where the store lives; must exist
    Vec2 screen{540, 960};   ///< [Units: px]
    uint64_t seed = 1;
    /// When not empty: the game manager plays these level templates (paths under the content
    /// folder) instead of its authored list.
    std::vector<std::string> levels;
    /// When not empty: the session's touches and trips to the background are recorded to this
    /// file as an input script (InputRecorder), so that `curveshot --input FILE` on content
    /// that lists the same levels replays the session (pictures of a scripted win).
    std::string scriptPath;
    /// Runs after scene 0 was loaded (its creation hooks have run), before the first frame.
    std::function<void(World&)> onLoaded;
    /// How the store opens its database (tests inject I/O faults through it).
    StoreOptions store;
  };

  /// Nullptr with `errors` filled when the content cannot load.
  static std::unique_ptr<GameSession> Start(const Config& config, std::vector<std::string>& errors);
  /// Runs the quit hooks (once) if Quit() was not called, then tears the world down.
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  World& world() { return *world_; }
  int64_t frame() const { return frame_; }

  // Touches of finger 0 at fractions of the screen from its top-left corner; each is applied at
  // the start of the next frame, in the order given.
  void Down(float x, float y);
  void Move(float x, float y);
  void Up();

  /// Runs one frame of 1/60 s.
  void Frame();
  void Frames(int count);
  /// The app goes to the background (pause hooks) and comes back on the next frame.
  void Background();
  void Quit();

 private:
  GameSession() = default;
  struct PendingTouch {
    int kind = 0;  // 0 down, 1 move, 2 up
    Vec2 px{0};
  };

  GameContent content_;
  InputRecorder recorder_;  ///< closed unless Config::scriptPath was given
  std::unique_ptr<World> world_;
  std::vector<PendingTouch> pending_;
  int64_t frame_ = 0;
  bool resumeNextFrame_ = false;
  bool quit_ = false;
};

}  // namespace cs::app
