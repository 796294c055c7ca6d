// Heap balance of the real game over many replays and level changes, played headless
// in-process: the bytes allocated minus the bytes freed, noted at the same moment of every
// visit (after the swap behind the fader), as two figures: the whole heap (LiveHeapBytes:
// Bullet's, Recast's and SQLite's blocks too) and, outside the sanitizer build, the game's
// operator new blocks alone (LiveNewBytes), which are steadier and so catch smaller leaks.
//
// A level that keeps something per visit (a spare copy never freed, a cache keyed by the level,
// a pool that grows and never shrinks) rises on every visit. Capacities that only grow (a
// vector sized by the busiest moment so far) rise fast at first and then seldom: after the
// warm-up the later visits may go at most a little above the highest of the earlier ones.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "game/flow/game_manager.h"
#include "tests/soak/live_allocations.h"

namespace cs::soak {
namespace {

namespace fs = std::filesystem;
using curveshot::GameManager;

// A swap behind the fader: covered after 1 s, levels swapped, uncovered from 1.5 s to 2.5 s.
constexpr int kSwapFrames = 160;
// Above the allocator's rounding and the high-water creep of containers sized by play (a few
// KB over hundreds of visits); a leak of one scene object, body or string per visit crosses it
// within the later half of the visits.
constexpr int64_t kNewSlackBytes = 8 * 1024;
// The whole heap also holds the C libraries' pools and the worker threads' blocks, which step by
// tens of KB (now and then by 100 KB, late, over rounds of every level) as play and thread
// timing vary; these bounds still catch a leaked navmesh, a level copy or a body per visit.
constexpr int64_t kReplayHeapSlackBytes = 64 * 1024;
constexpr int64_t kRoundHeapSlackBytes = 256 * 1024;

struct Balance {
  std::vector<int64_t> heap;
  std::vector<int64_t> newBytes;
  void Note() {
    heap.push_back(LiveHeapBytes());
    newBytes.push_back(LiveNewBytes());
  }
};

// How far the later half of the visits after `warmUp` goes above the highest of the earlier
// half (never below 0).
int64_t LateGrowth(const std::vector<int64_t>& v, size_t warmUp) {
  const auto first = v.begin() + static_cast<std::ptrdiff_t>(warmUp);
  const auto middle = first + (v.end() - first) / 2;
  const int64_t early = *std::max_element(first, middle);
  const int64_t late = *std::max_element(middle, v.end());
  return std::max<int64_t>(0, late - early);
}

void ExpectFlat(const Balance& b, size_t warmUp, int64_t heapSlack, const char* visits) {
  ASSERT_GE(b.heap.size(), warmUp + 4) << "too few visits to judge";
  EXPECT_LE(LateGrowth(b.heap, warmUp), heapSlack)
      << "the whole heap climbs over the " << visits << ": " << b.heap[warmUp] << " B after the "
      << "warm-up, " << b.heap.back() << " B at the end (" << LiveAllocationsCounted() << ")";
  if (b.newBytes.back() == 0) return;  // sanitizer build: the heap figure is all there is
  EXPECT_LE(LateGrowth(b.newBytes, warmUp), kNewSlackBytes)
      << "operator new blocks climb over the " << visits << ": " << b.newBytes[warmUp]
      << " B after the warm-up, " << b.newBytes.back() << " B at the end";
}

class HeapBalance : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("curveshot-heap-balance-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    app::GameSession::Config config;
    config.dataDir = dir_.string();
    std::vector<std::string> errors;
    session_ = app::GameSession::Start(config, errors);
    ASSERT_NE(session_, nullptr) << (errors.empty() ? "" : errors.front());
    session_->Frame();  // the game manager creates the saved level (the first) and its spare
    manager_ = GameManager::Instance();
    ASSERT_NE(manager_, nullptr);
    ASSERT_FALSE(manager_->m_Levels.empty());
  }
  void TearDown() override {
    session_.reset();
    fs::remove_all(dir_);
  }

  // Starts the level with a tap and throws one disc at the middle of the screen, so that each
  // visit leaves the level played (a disc, its tweens and contacts) before it is replaced.
  void PlayABit() {
    session_->Down(0.5f, 0.45f);
    session_->Frames(2);
    session_->Up();
    session_->Frames(20);
    session_->Down(0.5f, 0.45f);
    session_->Frames(20);
    session_->Up();
    session_->Frames(60);
  }

  fs::path dir_;
  std::unique_ptr<app::GameSession> session_;
  GameManager* manager_ = nullptr;
};

TEST_F(HeapBalance, TwoHundredReplaysOfOneLevelKeepTheHeapFlat) {
  Balance balance;
  for (int replay = 0; replay < 200; ++replay) {
    PlayABit();
    manager_->LoadReplayLevel();
    session_->Frames(kSwapFrames);
    balance.Note();
  }
  EXPECT_EQ(manager_->CurrentIndexLevel(), 0) << "a replay moved on to another level";
  ExpectFlat(balance, 10, kReplayHeapSlackBytes, "replays");
}

TEST_F(HeapBalance, RoundsOfEveryLevelKeepTheHeapFlat) {
  const int levels = static_cast<int>(manager_->m_Levels.size());
  // Noted once a round, back at the first level; the first rounds warm every level's pools.
  constexpr int kRounds = 14;
  Balance balance;
  for (int round = 0; round < kRounds; ++round) {
    for (int l = 0; l < levels; ++l) {
      PlayABit();
      manager_->LoadNextLevelIndex();
      session_->Frames(kSwapFrames);
    }
    ASSERT_EQ(manager_->CurrentIndexLevel(), 0) << "after the last level comes the first";
    balance.Note();
  }
  ExpectFlat(balance, 5, kRoundHeapSlackBytes, "rounds of every level");
}

}  // namespace
}  // namespace cs::soak
