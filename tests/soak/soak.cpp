// Soak: a bot plays the real game in-process (GameSession) for a long stretch of frames, over
// every shipped level, and watches for what a short test never sees: sanitizer reports (run it
// in the sanitize build), error lines nobody expects, heap that grows from one visit of a level
// to the next, and a saved level index that leaves the level list.
//
// - The bot is seeded and mostly blind: random taps, holds, drags and releases anywhere on the
//   screen (HUD buttons included), now and then a throw aimed at an enemy (so that levels are won
//   too) and a trip to the background. When the win or the lose screen is up it presses that
//   screen's button as a player would, so the game's own flow moves on to the next level or
//   replays this one.
// - Sessions: a round is one session per start level (every shipped level unless --start says),
//   started there as --level does, each playing --session-frames frames, then a short one that
//   resumes from the saved progress (it must resume where the last one quit). Every session ends
//   with the quit hooks; the saved level index is checked after each quit and each trip to the
//   background.
// - Heap balance: at a fixed point of every level visit (kSettleFrames after the level on
//   screen was replaced, with no finger down) the live heap blocks are noted. The first visit
//   of a level in a session warms caches and pools; a visit after the session's middle one (the
//   second, in a short session) may hold at most --slack blocks more than that one did.
// - Exit status 0 when every check held, 1 with one line per failure otherwise, 2 on bad
//   arguments or content that does not load.
//
//   soak [--rounds R | --minutes M] [--frames N] [--session-frames F] [--seed S] [--slack B]
//        [--start K,K...] [--verbose]

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "app/game_session.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/store/store_system.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/flow/block_controller.h"
#include "game/flow/game_manager.h"
#include "game/opponents/enemy_controller.h"
#include "game/services/saved_keys.h"
#include "game/shooting/bezier_curve.h"
#include "game/shooting/player_controller.h"
#include "game/ui/result_screens.h"
#include "game/ui/ui_manager.h"
#include "tests/app/aim_solver.h"
#include "tests/soak/live_allocations.h"

namespace cs::soak {
namespace {

namespace fs = std::filesystem;
using curveshot::BezierCurve;
using curveshot::BlockController;
using curveshot::EnemyController;
using curveshot::GameManager;
using curveshot::LevelController;
using curveshot::PlayerController;
using curveshot::UIManager;

// Frames from a level's replacement to its heap note: the fader has uncovered the level and the
// first frames' creation work is done.
constexpr int kSettleFrames = 90;
// One frame in this many sends the game to the background (about every 15 s of play).
constexpr int kBackgroundOdds = 900;
// The bot presses a result screen's button within a second or so of it being pressable; a
// screen still up after this many frames did not take the press.
constexpr int kStuckResultFrames = 1200;

// Error lines the game logs on purpose while it plays: its own marks of a lost level, a shot
// over the stage's limit, a hostage caught in a blast and a stunned enemy's recovery. Anything
// else at error level fails the run.
constexpr std::string_view kExpectedErrors[] = {"FailLevel", "UseBullet", "BoomExplosion Hostage",
                                                "DelayedCall"};

bool ExpectedError(std::string_view message) {
  for (std::string_view expected : kExpectedErrors)
    if (message == expected) return true;
  return false;
}

struct Options {
  int rounds = 1;      ///< rounds over the start levels (when no --minutes)
  double minutes = 0;  ///< > 0: play rounds until this much time has passed
  int64_t frames = 0;  ///< > 0: stop after this many frames in all
  uint64_t seed = 1;
  int sessionFrames = 2000;
  int64_t slack = 64;
  std::vector<int> starts;  ///< levels the sessions start at, in turn; empty: every level
  bool verbose = false;     ///< print each heap note as it is taken
};

// One heap note.
struct Visit {
  int session = 0;
  int level = 0;
  int64_t blocks = 0;
  int64_t bytes = 0;
};

// A finger's plan: where it goes down, where it moves, when it lifts.
class Bot {
 public:
  explicit Bot(uint64_t seed) : random_(seed) {}

  /// Queues this frame's touches for `session`; call before each frame.
  void Act(app::GameSession& session, bool allowed) {
    if (held_ && (!allowed || framesLeft_ <= 0)) {
      session.Up();
      held_ = false;
      idle_ = random_.Range(0, 40);
      return;
    }
    if (!allowed) return;
    if (held_) {
      --framesLeft_;
      if (drag_ && random_.Range(0, 3) == 0) session.Move(random_.Value(), random_.Value());
      return;
    }
    if (idle_-- > 0) return;
    StartGesture(session);
  }

  /// Presses `button` like a finger: down on its middle now, up a few frames later.
  void Press(app::GameSession& session, const Button& button) {
    const auto* rect = button.object().GetComponent<RectTransform>();
    if (!rect || held_) return;
    const Vec2 at = rect->screenRect().center() / session.world().input().screenSize();
    session.Down(at.x, at.y);
    held_ = true;
    drag_ = false;
    framesLeft_ = random_.Range(1, 6);
  }

  bool held() const { return held_; }
  Random& random() { return random_; }

 private:
  void StartGesture(app::GameSession& session) {
    held_ = true;
    // Now and then a throw aimed at an enemy, so that stages are cleared and levels won too.
    Vec2 aim;
    if (random_.Range(0, 3) == 0 && AimAtEnemy(session.world(), aim)) {
      session.Down(aim.x, aim.y);
      drag_ = false;
      framesLeft_ = 6;
      return;
    }
    session.Down(random_.Value(), random_.Value());
    const int kind = random_.Range(0, 3);
    drag_ = kind == 2;
    // A tap lifts at once, a hold waits (time slows, the aim shows), a drag bends the aim.
    framesLeft_ = kind == 0 ? random_.Range(0, 3) : random_.Range(8, 90);
  }

  // Where to hold the finger so that the disc flies through a living enemy of the stage.
  bool AimAtEnemy(World& world, Vec2& aim) {
    const GameManager* manager = GameManager::Instance();
    const LevelController* level = manager ? manager->CurrentLevel() : nullptr;
    const BlockController* stage = level ? level->CurrentBlockController() : nullptr;
    const PlayerController* player = level ? level->GetPlayerController() : nullptr;
    const auto* curve = player ? player->object().GetComponent<BezierCurve>() : nullptr;
    const SceneObject* enemies = stage ? stage->TrsEnemy() : nullptr;
    if (!curve || curve->points.size() < 3 || !enemies || !Camera::Main(world)) return false;
    std::vector<const SceneObject*> live;
    for (size_t i = 0; i < enemies->childCount(); ++i) {
      const SceneObject& o = *enemies->child(i);
      const auto* enemy = o.GetComponent<EnemyController>();
      if (o.activeInHierarchy() && enemy && enemy->IsLive()) live.push_back(&o);
    }
    if (live.empty()) return false;
    const SceneObject& target =
        *live[static_cast<size_t>(random_.Range(0, static_cast<int32_t>(live.size())))];
    aim = glm::clamp(app::AimAt(world, *curve, target.transform().position()), Vec2(0), Vec2(1));
    return true;
  }

  Random random_;
  bool held_ = false;
  bool drag_ = false;
  int framesLeft_ = 0;
  int idle_ = 0;
};

// What became of a level's visits.
struct LevelTally {
  int visits = 0;
  int wins = 0;
  int losses = 0;
};

class Soak {
 public:
  explicit Soak(const Options& options) : options_(options) { visits_.reserve(1 << 14); }

  bool Run() {
    const fs::path dir =
        fs::temp_directory_path() / ("curveshot-soak-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    dataDir_ = dir.string();
    started_ = std::chrono::steady_clock::now();
    bool ok = true;
    // Each round plays every start level, then resumes once from the progress the round's last
    // session saved.
    for (size_t turn = 0; ok && !Done() && (options_.minutes > 0 || turn < Turns()); ++turn) {
      const int start = options_.starts.empty() ? static_cast<int>(turn % Starts())
                                                : options_.starts[turn % Starts()];
      ok = PlaySession(start, options_.sessionFrames);
      // Starts() again: the first session has just told how many levels there are.
      if (ok && turn % Starts() == Starts() - 1) ok = PlaySession(-1, kResumeFrames);
    }
    fs::remove_all(dir);
    return ok;
  }

  int64_t framesPlayed() const { return frames_; }
  const std::vector<Visit>& visits() const { return visits_; }
  const std::vector<LevelTally>& tallies() const { return tallies_; }
  std::vector<std::string>& failures() { return failures_; }
  int levels() const { return levels_; }
  int sessions() const { return sessions_; }
  int nextPresses() const { return nextPresses_; }
  int retryPresses() const { return retryPresses_; }

 private:
  // A resumed session only needs to show where it resumed and take a few touches.
  static constexpr int kResumeFrames = 2 * kSettleFrames;

  bool Done() const {
    if (options_.frames > 0 && frames_ >= options_.frames) return true;
    return options_.minutes > 0 &&
           std::chrono::steady_clock::now() - started_ >=
               std::chrono::duration<double, std::ratio<60>>(options_.minutes);
  }

  // Start levels of a round (the level count is known once the first session started).
  size_t Starts() const {
    if (!options_.starts.empty()) return options_.starts.size();
    return levels_ > 0 ? static_cast<size_t>(levels_) : 1;
  }
  size_t Turns() const { return Starts() * static_cast<size_t>(options_.rounds); }

  // Plays one session from level `start` (-1: the saved progress) for `frames` frames. False
  // when the game did not start.
  bool PlaySession(int start, int frames) {
    app::GameSession::Config config;
    config.dataDir = dataDir_;
    config.seed = options_.seed + static_cast<uint64_t>(sessions_);
    config.onLoaded = [&](World&) {
      if (start >= 0 && GameManager::Instance()) GameManager::Instance()->OverrideStartLevel(start);
    };
    std::vector<std::string> errors;
    std::unique_ptr<app::GameSession> session = app::GameSession::Start(config, errors);
    if (!session) {
      for (const std::string& e : errors)
        std::fprintf(stderr, "soak: %s\n", e.c_str());
      failures_.push_back("the game did not start");
      return false;
    }
    ++sessions_;
    GameManager* manager = GameManager::Instance();
    if (!manager || manager->m_Levels.empty()) {
      failures_.push_back("the game scene has no game manager with levels");
      return false;
    }
    levels_ = static_cast<int>(manager->m_Levels.size());
    tallies_.resize(static_cast<size_t>(levels_));
    if (start >= levels_) {
      failures_.push_back(fmt::format("no level {}: there are {}", start, levels_));
      return false;
    }
    const int32_t saved = SavedIndex(*session);
    Bot bot(config.seed);
    Ref<LevelController> onScreen;
    int since = 0;
    for (int f = 0; f < frames && !Done(); ++f) {
      Step(*session, bot, onScreen, since);
      // The first frame creates the level: where a resumed game stands shows now.
      manager = GameManager::Instance();
      if (f == 0 && start < 0 && manager && manager->CurrentIndexLevel() != std::max(saved, 0))
        Fail(*session, fmt::format("resumed at level {}, but {} was saved",
                                   manager->CurrentIndexLevel(), saved));
    }
    if (bot.held()) session->Up();
    session->Quit();
    CheckSavedIndex(*session, "quit");
    CheckLogs(*session);
    return true;
  }

  void Step(app::GameSession& session, Bot& bot, Ref<LevelController>& onScreen, int& since) {
    const GameManager* manager = GameManager::Instance();
    if (!manager) {
      Fail(session, "the game manager is gone");
      session.Frame();
      ++frames_;
      return;
    }
    const int index = manager->CurrentIndexLevel();
    LevelController* level = manager->CurrentLevel();
    if (level && onScreen.get() != level) {
      onScreen = level;  // a new level on screen: the next visit begins
      since = 0;
      if (index >= 0 && index < levels_) ++tallies_[static_cast<size_t>(index)].visits;
    }
    ++since;
    const bool settling = since <= kSettleFrames;
    if (since == kSettleFrames && !bot.held()) Note(index);
    if (bot.held() || settling || !PressResultButton(session, bot))
      bot.Act(session, !settling && !ResultShown());
    if (!bot.held() && bot.random().Range(0, kBackgroundOdds) == 0) {
      session.Background();
      CheckSavedIndex(session, "background");
    }
    session.Frame();
    ++frames_;
    CountResult(session, index);
    CheckLogs(session);
  }

  static bool Shown(const Component* screen) {
    return screen && screen->object().activeInHierarchy();
  }

  static bool ResultShown() {
    const UIManager* ui = UIManager::Instance();
    return ui && (Shown(ui->UIWin()) || Shown(ui->UILose()));
  }

  // Counts a win or a loss of level `index` on the frame its screen comes up.
  // Also fails once when a screen stays up long after the bot began pressing its button.
  void CountResult(app::GameSession& session, int index) {
    const UIManager* ui = UIManager::Instance();
    const bool won = ui && Shown(ui->UIWin()), lost = ui && Shown(ui->UILose());
    if (index >= 0 && index < levels_) {
      LevelTally& tally = tallies_[static_cast<size_t>(index)];
      if (won && !wonShown_) ++tally.wins;
      if (lost && !lostShown_) ++tally.losses;
    }
    resultFrames_ = won || lost ? resultFrames_ + 1 : 0;
    if (resultFrames_ == kStuckResultFrames)
      Fail(session, fmt::format("the {} screen is still up {} frames after it came",
                                won ? "win" : "lose", kStuckResultFrames));
    wonShown_ = won;
    lostShown_ = lost;
  }

  // The win screen's next button, or the lose screen's retry button, after a player's pause.
  // False when neither screen waits for a press.
  bool PressResultButton(app::GameSession& session, Bot& bot) {
    const UIManager* ui = UIManager::Instance();
    if (!ui) return false;
    const Button* button = nullptr;
    if (Shown(ui->UIWin())) button = ui->UIWin()->btnNext.get();
    if (Shown(ui->UILose())) button = ui->UILose()->btnRetry.get();
    if (!button || !button->IsInteractable()) return false;
    if (bot.random().Range(0, 30) != 0) return true;  // still reading the screen
    bot.Press(session, *button);
    ++(Shown(ui->UIWin()) ? nextPresses_ : retryPresses_);
    return true;
  }

  void Note(int level) {
    visits_.push_back({sessions_ - 1, level, LiveAllocations(), LiveHeapBytes()});
    if (options_.verbose)
      std::printf("soak: session %d, level %d: %lld blocks, %lld bytes\n", sessions_ - 1, level,
                  static_cast<long long>(visits_.back().blocks),
                  static_cast<long long>(visits_.back().bytes));
  }

  static int32_t SavedIndex(app::GameSession& session) {
    const KeyValueStore* store = StoreSystem::Of(session.world());
    return store
               ? static_cast<int32_t>(store->GetInt(curveshot::saved_keys::kCurrentIndexLevel, -1))
               : -1;
  }

  void CheckSavedIndex(app::GameSession& session, std::string_view after) {
    const int32_t saved = SavedIndex(session);
    const GameManager* manager = GameManager::Instance();
    if (saved < 0 || saved >= levels_)
      Fail(session, fmt::format("after {} the saved level index is {}, outside 0..{}", after, saved,
                                levels_ - 1));
    else if (manager && saved != manager->CurrentIndexLevel())
      Fail(session, fmt::format("after {} the saved level index is {}, the level on screen {}",
                                after, saved, manager->CurrentIndexLevel()));
  }

  void CheckLogs(app::GameSession& session) {
    for (const LogLine& line : capture_.lines())
      if (line.level == LogLevel::kError && !ExpectedError(line.message))
        Fail(session, "error line: " + line.message);
    // Cleared every frame, so that the capture holds no more heap from one visit to the next.
    capture_.Clear();
  }

  void Fail(app::GameSession& session, const std::string& what) {
    // A flood of one fault (an error line every frame) would bury the rest.
    if (failures_.size() >= 50) return;
    failures_.push_back(
        fmt::format("session {} frame {}: {}", sessions_ - 1, session.frame(), what));
  }

  Options options_;
  LogCapture capture_;
  std::string dataDir_;
  std::chrono::steady_clock::time_point started_;
  std::vector<Visit> visits_;
  std::vector<LevelTally> tallies_;
  std::vector<std::string> failures_;
  int64_t frames_ = 0;
  int levels_ = 0;
  int sessions_ = 0;
  bool wonShown_ = false, lostShown_ = false;
  int resultFrames_ = 0;  // frames the win or lose screen has been up
  int nextPresses_ = 0, retryPresses_ = 0;
};

// The balance per level. A level's notes of one session are compared with a baseline visit:
// the second (the first warms caches) or, with more visits, the middle one. Pools that fill up
// on demand (tween slots keep the path buffers they were given, say) make the early visits of a
// long session creep up and then level off; a leak keeps growing, so the second half of the
// visits shows it. Prints one line per level and adds a failure per visit beyond the slack.
void ReportBalance(Soak& soak, int64_t slack) {
  std::printf(
      "soak: heap at each level visit (%s), against the session's second visit and, for "
      "the check, against its middle one\n",
      LiveAllocationsCounted());
  for (int level = 0; level < soak.levels() && level < static_cast<int>(soak.tallies().size());
       ++level) {
    int visits = 0, compared = 0;
    int64_t sinceSecond = INT64_MIN, sinceMiddle = INT64_MIN, bytesSinceSecond = INT64_MIN;
    for (int s = 0; s < soak.sessions(); ++s) {
      std::vector<const Visit*> notes;
      for (const Visit& v : soak.visits())
        if (v.session == s && v.level == level) notes.push_back(&v);
      visits += static_cast<int>(notes.size());
      if (notes.size() < 3) continue;
      const size_t middle = std::max<size_t>(1, (notes.size() - 1) / 2);
      for (size_t i = 2; i < notes.size(); ++i) {
        sinceSecond = std::max(sinceSecond, notes[i]->blocks - notes[1]->blocks);
        bytesSinceSecond = std::max(bytesSinceSecond, notes[i]->bytes - notes[1]->bytes);
      }
      for (size_t i = middle + 1; i < notes.size(); ++i) {
        ++compared;
        const int64_t growth = notes[i]->blocks - notes[middle]->blocks;
        sinceMiddle = std::max(sinceMiddle, growth);
        if (growth > slack)
          soak.failures().push_back(
              fmt::format("level {}: session {}, visit {} holds {} heap blocks more than visit {} "
                          "(slack {})",
                          level, s, i + 1, growth, middle + 1, slack));
      }
    }
    const LevelTally& tally = soak.tallies()[static_cast<size_t>(level)];
    std::printf("  level %d: %d visits (%d won, %d lost), ", level, tally.visits, tally.wins,
                tally.losses);
    if (compared == 0)
      std::printf("%d noted, too few in one session to compare\n", visits);
    else
      std::printf(
          "%d compared: at most %+lld blocks (%+lld bytes) over the second visit, "
          "%+lld blocks over the middle one\n",
          compared, static_cast<long long>(sinceSecond), static_cast<long long>(bytesSinceSecond),
          static_cast<long long>(sinceMiddle));
  }
}

}  // namespace
}  // namespace cs::soak

int main(int argc, char** argv) {
  cs::soak::Options options;
  CLI::App app{"Curveshot soak: a seeded bot plays every level and the game is watched"};
  auto* rounds = app.add_option("--rounds", options.rounds, "rounds over the start levels")
                     ->check(CLI::PositiveNumber);
  app.add_option("--minutes", options.minutes, "play rounds for this long instead")
      ->check(CLI::PositiveNumber)
      ->excludes(rounds);
  app.add_option("--frames", options.frames, "stop after this many frames in all")
      ->check(CLI::PositiveNumber);
  app.add_option("--seed", options.seed, "seed of the bot and of the game");
  // The last one given counts, so that a wrapper's default can be overridden after it.
  app.add_option("--session-frames", options.sessionFrames, "frames of each session (2000)")
      ->take_last()
      ->check(CLI::PositiveNumber);
  app.add_option("--slack", options.slack,
                 "heap blocks a visit may hold beyond the session's middle visit of its level")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--start", options.starts,
                 "levels the sessions start at, in turn (default: every level)")
      ->delimiter(',')
      ->check(CLI::NonNegativeNumber);
  app.add_flag("--verbose", options.verbose, "print each heap note as it is taken");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  cs::soak::Soak soak(options);
  const auto started = std::chrono::steady_clock::now();
  const bool started_ok = soak.Run();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("soak: %lld frames in %d sessions over %d levels, seed %llu, %.1f s\n",
              static_cast<long long>(soak.framesPlayed()), soak.sessions(), soak.levels(),
              static_cast<unsigned long long>(options.seed), seconds);
  std::printf("soak: the win screen's next button pressed %d times, the lose screen's retry %d\n",
              soak.nextPresses(), soak.retryPresses());
  cs::soak::ReportBalance(soak, options.slack);
  for (const std::string& f : soak.failures())
    std::printf("soak: FAILED: %s\n", f.c_str());
  if (!started_ok && soak.sessions() == 0) return 2;
  return soak.failures().empty() ? 0 : 1;
}
