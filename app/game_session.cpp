#include "app/game_session.h"

#include <charconv>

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
  if (!config.scriptPath.empty()) {
    session->script_.reset(std::fopen(config.scriptPath.c_str(), "wb"));
    if (!session->script_) {
      errors.push_back(config.scriptPath + ": cannot write the session's script");
      return nullptr;
    }
  }
  return session;
}

GameSession::~GameSession() {
  if (!world_) return;
  Quit();
  world_->DestroyAll();
}

void GameSession::Script(const char* command, const Vec2* fraction) {
  if (!script_) return;
  // The touch applies at the start of the next frame, whose index is the frames run so far.
  std::fprintf(script_.get(), "%lld %s", static_cast<long long>(frame_), command);
  if (fraction) {
    // Shortest round-trip text: the replay reads back the very same floats.
    char x[32], y[32];
    *std::to_chars(x, x + sizeof x - 1, fraction->x).ptr = '\0';
    *std::to_chars(y, y + sizeof y - 1, fraction->y).ptr = '\0';
    std::fprintf(script_.get(), " %s %s", x, y);
  }
  std::fputc('\n', script_.get());
}

void GameSession::Down(float x, float y) {
  const Vec2 f(x, y);
  Script("down", &f);
  pending_.push_back({0, f * world_->input().screenSize()});
}

void GameSession::Move(float x, float y) {
  const Vec2 f(x, y);
  Script("move", &f);
  pending_.push_back({1, f * world_->input().screenSize()});
}

void GameSession::Up() {
  Script("up", nullptr);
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
