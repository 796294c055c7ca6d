// The game's own hot paths: a frame with the aim held (the curve redrawn and 15 dots moved), the
// aim curve's work alone, a busy stage (10 enemies chasing on the navigation mesh, 3 discs in
// flight, the aim held, a swinging ball), and creating each shipped level with its spare and its
// first frame (every stage's navigation mesh). Baseline: the started first level's frame with no
// touch, measured in the same run.

#include <benchmark/benchmark.h>

#include "app/game_session.h"
#include "bench/alloc_counter.h"
#include "bench/started_session.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_controller.h"
#include "game/shooting/bezier_curve.h"
#include "game/shooting/player_controller.h"

namespace cs::bench {
namespace {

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

// Baseline: a started two-stage level with nobody on it, nobody touching the screen.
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

// Ten enemies running in, three slow discs in the air, the finger held and moving, the ball
// swinging: physics, navigation, animation, tweens and the game's components.
void BM_FrameBusyStage(benchmark::State& state) {
  auto session = StartedBusyStage();
  curveshot::LevelController& level = *curveshot::GameManager::Instance()->CurrentLevel();
  if (level.TrsBullet()->childCount() != 3 ||
      level.GetEStatusLevel() != curveshot::EStatusLevel::DOING) {
    state.SkipWithError("the busy stage did not come up with three discs in flight");
    return;
  }
  // Counted around the frames only: the benchmark's own bookkeeping at the loop's start and
  // end allocates too.
  uint64_t allocations = 0;
  int i = 0;
  for (auto _ : state) {
    session->Move((++i & 1) ? 0.52f : 0.48f, 0.6f);
    const uint64_t before = AllocationCount();
    session->Frame();
    allocations += AllocationCount() - before;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
// A fixed window in which all ten are still running in and no disc has reached one yet (a hit
// makes its blood effect and sound: an event, not the steady state).
BENCHMARK(BM_FrameBusyStage)->Unit(benchmark::kMicrosecond)->Iterations(800);

// LoadLevelIndex: the live level replaced by a fresh copy of its template, plus the spare.
void BM_LevelCreationWithSpare(benchmark::State& state) {
  auto session = StartedLevel({});
  curveshot::GameManager& manager = *curveshot::GameManager::Instance();
  for (auto _ : state)
    manager.LoadLevelIndex(0);
}
BENCHMARK(BM_LevelCreationWithSpare)->Unit(benchmark::kMillisecond);

// The same, and the level's first frame (each stage builds its navigation mesh there), for each
// shipped level.
void BM_LevelCreationAndFirstFrame(benchmark::State& state) {
  auto session = StartedLevel({});
  curveshot::GameManager& manager = *curveshot::GameManager::Instance();
  const int32_t index = static_cast<int32_t>(state.range(0));
  if (index >= static_cast<int32_t>(manager.m_Levels.size())) {
    state.SkipWithError("no such level");
    return;
  }
  for (auto _ : state) {
    manager.LoadLevelIndex(index);
    session->Frame();
  }
}
BENCHMARK(BM_LevelCreationAndFirstFrame)->Unit(benchmark::kMillisecond)->DenseRange(0, 7);

}  // namespace
}  // namespace cs::bench
