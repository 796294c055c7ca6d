// How the cost of a stage grows with its enemies: 0, 10, 50, 100 and 200 enemies of the shipped
// template (navigation agent, kinematic body, three hit zones on animated bones) running at the
// player across a long floor, nobody touching the screen. Each frame window starts once every
// path is planned and ends before the first of them is near the player, so it is the steady
// state of a chase.
//
// Figures: "time/enemy" per run is the frame time over the enemy count (seconds, SI prefix); the
// summary gives the marginal cost per enemy, (frame(N) - frame(0)) / N, and its ratio at 200
// against 10, all measured in this run. Goal: at most 1.25.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/game_session.h"
#include "bench/alloc_counter.h"
#include "bench/run_summary.h"
#include "engine/nav/navigation_agent.h"
#include "engine/nav/navigation_surface.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_controller.h"

namespace cs::bench {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kEnemyCounts[] = {0, 10, 50, 100, 200};
constexpr int kPerRow = 10;
constexpr float kSpacing = 2.0f;    // between neighbours in a row and between rows [Units: m]
constexpr float kFrontRow = 18.0f;  // stage-local distance of the first row [Units: m]
constexpr int kWarmUpFrames = 120;  // every path planned, everybody up to speed
constexpr int kWindowFrames = 600;  // ten seconds of running; the front row stays 10 m off

// The busy stage's level with `count` runners in rows of ten behind each other on a floor long
// enough for all of them, and without its swinging ball (a kill is an event, not the steady
// state of a chase).
json ChaseLevel(const json& busy, int count) {
  json level = busy;
  json& stage = level["root"]["children"][1]["children"][0];
  for (json& child : stage["children"]) {
    const std::string name = child.value("name", "");
    if (name == "Floor") {
      const float back = kFrontRow + kSpacing * static_cast<float>(count / kPerRow + 2);
      const float front = -10.0f;
      child["position"] = {0, 0, (front + back) / 2};
      child["scale"] = {2.2, 1, (back - front) / 10};
      child["components"][1]["fields"]["maxAgents"] = std::max(32, count);
    } else if (name == "Enemies") {
      const json runner = child["children"][0];
      child["children"] = json::array();
      for (int i = 0; i < count; ++i) {
        json r = runner;
        r["name"] = "Runner " + std::to_string(i);
        r["position"] = {-9.0f + kSpacing * static_cast<float>(i % kPerRow), 0,
                         kFrontRow + kSpacing * static_cast<float>(i / kPerRow)};
        child["children"].push_back(std::move(r));
      }
    } else if (name == "Obstacles") {
      child["children"] = json::array();
    }
  }
  return level;
}

// A temporary folder of this process: two runs side by side must not rebuild each other's.
fs::path TempDir(const std::string& name) {
  return fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
}

// The shipped content with one chase level per enemy count, in a temporary folder.
const std::string& ChaseContent() {
  static const std::string dir = [] {
    const fs::path out = TempDir("curveshot-enemy-scaling-content");
    fs::remove_all(out);
    fs::copy(app::DefaultContentDir(), out, fs::copy_options::recursive);
    const fs::path tests = fs::path(CURVESHOT_SOURCE_DIR) / "tests/content/game_levels";
    fs::copy(tests / "levels_test", out / "levels_test", fs::copy_options::recursive);
    std::ifstream in(tests / "levels_test/busy_stage.json");
    const json busy = json::parse(in);
    for (int n : kEnemyCounts)
      std::ofstream(out / "levels_test" / ("chase_" + std::to_string(n) + ".json"))
          << ChaseLevel(busy, n).dump(1);
    return out.string();
  }();
  return dir;
}

std::unique_ptr<app::GameSession> StartedChase(int count) {
  const fs::path data = TempDir("curveshot-enemy-scaling");
  fs::create_directories(data);
  app::GameSession::Config config;
  config.dataDir = data.string();
  config.contentDir = ChaseContent();
  config.levels = {"levels_test/chase_" + std::to_string(count) + ".json"};
  std::vector<std::string> errors;
  auto session = app::GameSession::Start(config, errors);
  if (!session) std::abort();
  session->Frame();
  session->Down(0.5f, 0.45f);  // the tap that starts the level
  session->Frame();
  session->Up();
  session->Frames(kWarmUpFrames);
  return session;
}

// Enemies on the navigation mesh and following a path: all of them, or the chase is not what
// is measured.
int RunningEnemies(World& world) {
  std::vector<NavigationAgent*> agents;
  for (size_t i = 0; i < world.rootCount(); ++i)
    world.root(i)->GetComponentsInChildren(agents);
  int running = 0;
  for (const NavigationAgent* a : agents)
    running += a->hasPath() && glm::length(a->velocity()) > 0.5f;
  return running;
}

void BM_ChasingEnemies(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto session = StartedChase(count);
  if (curveshot::GameManager::Instance()->CurrentLevel()->GetEStatusLevel() !=
          curveshot::EStatusLevel::DOING ||
      RunningEnemies(session->world()) != count) {
    state.SkipWithError("the chase did not come up with every enemy running");
    return;
  }
  uint64_t allocations = 0;
  for (auto _ : state) {
    const uint64_t before = AllocationCount();
    session->Frame();
    allocations += AllocationCount() - before;
  }
  if (RunningEnemies(session->world()) != count) {
    state.SkipWithError("an enemy stopped running inside the window");
    return;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
  if (count > 0)
    state.counters["time/enemy"] =
        benchmark::Counter(static_cast<double>(count) * frames,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChasingEnemies)
    ->ArgName("enemies")
    ->Arg(0)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Iterations(kWindowFrames)
    // Each repetition plays the same window of a fresh level; the summary takes the medians.
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void Summarise(const RunTimes& t, std::ostream& out) {
  const std::string base = "BM_ChasingEnemies/enemies:";
  if (!t.Has(base + "0")) {
    out << "marginal cost per enemy: needs the run with 0 enemies\n";
    return;
  }
  const double empty = t.Seconds(base + "0");
  double at10 = 0;
  out << "marginal cost per enemy, (frame(N) - frame(0)) / N, frame(0) = " << std::fixed
      << std::setprecision(1) << empty * 1e6 << " us:\n";
  for (int n : kEnemyCounts) {
    if (n == 0 || !t.Has(base + std::to_string(n))) continue;
    const double perEnemy = (t.Seconds(base + std::to_string(n)) - empty) / n;
    if (n == 10) at10 = perEnemy;
    out << "  " << std::setw(3) << n << " enemies: " << std::setprecision(2) << perEnemy * 1e6
        << " us";
    if (at10 > 0) out << "  (" << std::setprecision(2) << perEnemy / at10 << "x of 10)";
    out << '\n';
  }
}

}  // namespace
}  // namespace cs::bench

int main(int argc, char** argv) {
  return cs::bench::RunWithSummary(argc, argv, cs::bench::Summarise);
}
