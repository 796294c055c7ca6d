/*
 * Builds a headless world from a Config and steps it frame by frame on a fixed clock. Start loads
 * the content, adds the systems, loads scene 0 and only then applies the level list, the onLoaded
 * hook and the recorder. Touch calls queue until the next Frame, which feeds them to the input
 * before running the world. The frame counter ties both together: it is the index under which the
 * recorder logs a touch and of the frame that will apply it.
 */
#include "app/game_session.h"

#include "engine/audio/audio_system.h"
#include "engine/content/scene_manager.h"
#include "engine/core/time.h"
#include "game/flow/game_manager.h"

namespace cs::app {

const char* DefaultContentDir() {
  return CURVESHOT_DEFAULT_CONTENT;
}

std::unique_ptr<GameSession> GameSession::Start(const Config& config,
                                                std::vector<std::string>& errors) {
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<GameSession> session(new GameSession());
  const std::string dir = config.contentDir.empty() ? DefaultContentDir() : config.contentDir;
  if (!session->content_.Load(dir, errors)) return nullptr;
  session->world_ = std::make_unique<World>(config.seed);
  World& world = *session->world_;
  world.input().SetScreenSize(config.screen);
  GameSystemsConfig systemsConfig;
  systemsConfig.dataDir = config.dataDir;
  systemsConfig.headless = true;
  systemsConfig.store = config.store;
  GameSystems systems = AddGameSystems(world, session->content_, systemsConfig);
  // The caller's list may already hold entries, so failure is judged by growth, not by the list
  // being non-empty.
  const size_t before = errors.size();
  systems.scenes->LoadScene(world, 0, errors);
  if (errors.size() != before) return nullptr;
  if (!config.levels.empty()) {
    // Looked up only after scene 0 has loaded, as the manager is expected to come from that scene.
    curveshot::GameManager* manager = curveshot::GameManager::Instance();
    if (!manager) {
      errors.push_back(session->content_.sceneList.front() + ": no GameManager to give levels to");
      return nullptr;
    }
    manager->m_Levels.clear();
    for (const std::string& path : config.levels)
      manager->m_Levels.push_back({path, session->content_.library->Load(path, errors)});
    // Checked after the whole loop, so one failed Start reports the errors of all the listed
    // levels.
    if (errors.size() != before) return nullptr;
  }
  if (config.onLoaded) config.onLoaded(world);
  // Frame clears the queue but keeps its capacity, so up to eight touches per frame need no
  // allocation.
  session->pending_.reserve(8);
  if (!config.scriptPath.empty()) {
    InputRecorder::Result opened = InputRecorder::Open(config.scriptPath);
    if (!opened.ok()) {
      errors.push_back(opened.error);
      return nullptr;
    }
    session->recorder_ = std::move(opened.recorder);
  }
  return session;
}

GameSession::~GameSession() {
  // The world is null when Start gave up on the content. A Start that fails later also ends here,
  // and its quit hooks do run.
  if (!world_) return;
  Quit();
  world_->DestroyAll();
}

// While recording, the touch is given at the position its replay will read back (the recorder
// writes fractions with 6 decimals), so the script replays this very session. The touch
// applies at the start of the next frame, whose index is the frames run so far.
void GameSession::Down(float x, float y) {
  const Vec2 screen = world_->input().screenSize();
  // Fractions become pixels: (0.5, 0.6) on a 540 x 960 screen is (270, 576).
  Vec2 px = Vec2(x, y) * screen;
  if (recorder_.isOpen()) px = recorder_.Down(frame_, px, screen);
  pending_.push_back({0, px});
}

void GameSession::Move(float x, float y) {
  const Vec2 screen = world_->input().screenSize();
  Vec2 px = Vec2(x, y) * screen;
  if (recorder_.isOpen()) px = recorder_.Move(frame_, px, screen);
  pending_.push_back({1, px});
}

void GameSession::Up() {
  recorder_.Up(frame_);
  // The position is a filler; Frame puts the lift at the input's current position.
  pending_.push_back({2, Vec2(0)});
}

void GameSession::Frame() {
  World& world = *world_;
  // Resumes before any touch is applied, the same order as FrameLoop::Step.
  if (resumeNextFrame_) {
    resumeNextFrame_ = false;
    world.RunPauseHooks(false);
  }
  Input& input = world.input();
  input.BeginFrame();
  // Applied in the order queued, so a Move and an Up given before the same frame lift at the moved
  // position.
  for (const PendingTouch& t : pending_) {
    if (t.kind == 0) input.TouchDown(0, t.px);
    if (t.kind == 1) input.TouchMove(0, t.px);
    // A lift happens where the finger last was.
    if (t.kind == 2) input.TouchUp(0, input.position());
  }
  pending_.clear();
  world.RunFrame(Time::kFixedDelta);
  ++frame_;
}

void GameSession::Frames(int count) {
  for (int i = 0; i < count; ++i)
    Frame();
}

void GameSession::Background() {
  recorder_.Background(frame_);
  // The pause hooks run inside this call, while the resume hooks wait for the next Frame; if none
  // follows, they do not run.
  world_->RunPauseHooks(true);
  resumeNextFrame_ = true;
}

void GameSession::Quit() {
  if (quit_) return;
  // Set before the hooks run, so the destructor's call, or one made from within a hook, does not
  // run them again.
  quit_ = true;
  world_->RunQuitHooks();
}

}  // namespace cs::app
