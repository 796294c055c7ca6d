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
  const size_t before = errors.size();
  systems.scenes->LoadScene(world, 0, errors);
  if (errors.size() != before) return nullptr;
  if (!config.levels.empty()) {
    curveshot::GameManager* manager = curveshot::GameManager::Instance();
    if (!manager) {
      errors.push_back(session->content_.sceneList.front() + ": no GameManager to give levels to");
      return nullptr;
    }
    manager->m_Levels.clear();
    for (const std::string& path : config.levels)
      manager->m_Levels.push_back({path, session->content_.library->Load(path, errors)});
    if (errors.size() != before) return nullptr;
  }
  if (config.onLoaded) config.onLoaded(world);
  session->pending_.reserve(8);
  return session;
}

GameSession::~GameSession() {
  if (!world_) return;
  Quit();
  world_->DestroyAll();
}

void GameSession::Down(float x, float y) {
  pending_.push_back({0, Vec2(x, y) * world_->input().screenSize()});
}

void GameSession::Move(float x, float y) {
  pending_.push_back({1, Vec2(x, y) * world_->input().screenSize()});
}

void GameSession::Up() {
  pending_.push_back({2, Vec2(0)});
}

void GameSession::Frame() {
  World& world = *world_;
  if (resumeNextFrame_) {
    resumeNextFrame_ = false;
    world.RunPauseHooks(false);
  }
  Input& input = world.input();
  input.BeginFrame();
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
  world_->RunPauseHooks(true);
  resumeNextFrame_ = true;
}

void GameSession::Quit() {
  if (quit_) return;
  quit_ = true;
  world_->RunQuitHooks();
}

}  // namespace cs::app
