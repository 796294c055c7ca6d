// The game's own hot paths on the shipped content: a frame with the aim held (the curve redrawn
// and 15 dots moved), the aim curve's work alone, and creating a level with its spare copy.
// Baseline: the same world's frame with no touch, measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "bench/alloc_counter.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_controller.h"
#include "game/shooting/bezier_curve.h"
#include "game/shooting/player_controller.h"

namespace cs::bench {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<app::GameSession> StartedLevel() {
  const fs::path data = fs::temp_directory_path() / "curveshot-game-bench";
  fs::create_directories(data);
  app::GameSession::Config config;
  config.dataDir = data.string();
  std::vector<std::string> errors;
  auto session = app::GameSession::Start(config, errors);
  if (!session) std::abort();
  session->Frame();
  session->Down(0.5f, 0.45f);
  session->Frame();
  session->Up();
  session->Frames(10);
  return session;
}

curveshot::BezierCurve& Curve() {
  return *curveshot::GameManager::Instance()
              ->CurrentLevel()
              ->GetPlayerController()
              ->object()
              .GetComponent<curveshot::BezierCurve>();
}

void ReportAllocations(benchmark::State& state, uint64_t before) {
  state.counters["allocs/frame"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
}

// Baseline: the started level, nobody touching the screen.
void BM_FrameIdle(benchmark::State& state) {
  auto session = StartedLevel();
  const uint64_t before = AllocationCount();
  for (auto _ : state)
    session->Frame();
  ReportAllocations(state, before);
}
BENCHMARK(BM_FrameIdle)->Unit(benchmark::kMicrosecond);

// The same frame with the finger held and moving: time scale 0.5, the curve bent and redrawn.
void BM_FrameAimHeld(benchmark::State& state) {
  auto session = StartedLevel();
  session->Down(0.5f, 0.6f);
  session->Frames(3);
  const uint64_t before = AllocationCount();
  int i = 0;
  for (auto _ : state) {
    session->Move((++i & 1) ? 0.52f : 0.48f, 0.6f);
    session->Frame();
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_FrameAimHeld)->Unit(benchmark::kMicrosecond);

// The aim curve's own work of a held frame: 16 curve points for the path, 15 dots placed.
void BM_DrawPath(benchmark::State& state) {
  auto session = StartedLevel();
  curveshot::BezierCurve& curve = Curve();
  curve.DrawPath();
  const uint64_t before = AllocationCount();
  for (auto _ : state)
    curve.DrawPath();
  ReportAllocations(state, before);
}
BENCHMARK(BM_DrawPath)->Unit(benchmark::kMicrosecond);

// LoadLevelIndex: the live level replaced by a fresh copy of its template, plus the spare.
void BM_LevelCreationWithSpare(benchmark::State& state) {
  auto session = StartedLevel();
  curveshot::GameManager& manager = *curveshot::GameManager::Instance();
  for (auto _ : state)
    manager.LoadLevelIndex(0);
}
BENCHMARK(BM_LevelCreationWithSpare)->Unit(benchmark::kMillisecond);

// The same, and the level's first frame (each stage builds its navigation mesh there).
void BM_LevelCreationAndFirstFrame(benchmark::State& state) {
  auto session = StartedLevel();
  curveshot::GameManager& manager = *curveshot::GameManager::Instance();
  for (auto _ : state) {
    manager.LoadLevelIndex(0);
    session->Frame();
  }
}
BENCHMARK(BM_LevelCreationAndFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cs::bench
