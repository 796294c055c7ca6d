/*
 * Brings a game session to a repeatable state by feeding it touches and stepping frames.
 * StartedLevel prepares folders named after the process id, starts the session and taps once;
 * StartedBusyStage builds on it with three throws and a held touch.
 */
#include "bench/started_session.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace cs::bench {
namespace {

namespace fs = std::filesystem;

fs::path ProcessFolder(const std::string& name) {
  return fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

std::string ContentWithTestLevels() {
  const fs::path dir = ProcessFolder("curveshot-bench-content");
  // Copying onto existing files would throw, so what an earlier call in this process left is
  // removed first.
  fs::remove_all(dir);
  fs::copy(app::DefaultContentDir(), dir, fs::copy_options::recursive);
  fs::copy(fs::path(CURVESHOT_SOURCE_DIR) / "tests/content/game_levels/levels_test",
           dir / "levels_test", fs::copy_options::recursive);
  return dir.string();
}

}  // namespace

std::unique_ptr<app::GameSession> StartedLevel(std::vector<std::string> levels) {
  const fs::path data = ProcessFolder("curveshot-bench-data");
  fs::create_directories(data);
  app::GameSession::Config config;
  config.dataDir = data.string();
  if (!levels.empty()) {
    config.contentDir = ContentWithTestLevels();
    config.levels = std::move(levels);
  }
  std::vector<std::string> errors;
  auto session = app::GameSession::Start(config, errors);
  // Aborting here means callers can use the returned session without a null check.
  if (!session) std::abort();
  session->Frame();
  session->Down(0.5f, 0.45f);
  session->Frame();
  session->Up();
  session->Frames(10);
  return session;
}

std::unique_ptr<app::GameSession> StartedBusyStage() {
  auto session = StartedLevel({"levels_test/busy_stage.json"});
  // Each throw steps 2 frames held and 40 after release, 126 frames for all three.
  for (float x : {0.35f, 0.5f, 0.65f}) {
    session->Down(x, 0.6f);
    session->Frames(2);
    session->Up();
    session->Frames(40);
  }
  session->Down(0.5f, 0.6f);
  session->Frames(30);
  return session;
}

}  // namespace cs::bench
