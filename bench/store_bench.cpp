// Cost of the persistent store: one committed, synced write (the budget is 1 ms, and writes
// happen only between moments of play) and one read, against a bare write+fdatasync of one
// page to a plain file, the floor any durable write pays on this disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/store/key_value_store.h"

namespace cs {
namespace {

class BenchDir {
 public:
  BenchDir() {
    std::string pattern = std::filesystem::temp_directory_path() / "curveshot-bench-XXXXXX";
    path_ = mkdtemp(pattern.data()) ? pattern : "curveshot-bench";
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void BM_FileSyncBaseline(benchmark::State& state) {
  BenchDir dir;
  const std::string file = dir.path() + "/page";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0644);
  char page[4096] = {};
  for (auto _ : state) {
    page[0]++;
    if (::pwrite(fd, page, sizeof page, 0) != static_cast<ssize_t>(sizeof page) ||
        ::fdatasync(fd) != 0) {
      state.SkipWithError("write failed");
      break;
    }
  }
  ::close(fd);
}
BENCHMARK(BM_FileSyncBaseline)->Unit(benchmark::kMicrosecond);

void BM_StoreSetInt(benchmark::State& state) {
  BenchDir dir;
  StoreResult opened = KeyValueStore::Open(dir.path());
  int64_t value = 0;
  for (auto _ : state) {
    if (!opened.store->SetInt("levels.unlocked", ++value)) {
      state.SkipWithError("write failed");
      break;
    }
  }
}
BENCHMARK(BM_StoreSetInt)->Unit(benchmark::kMicrosecond);

// A saved-game record as JSON is a few hundred bytes.
void BM_StoreSetString(benchmark::State& state) {
  BenchDir dir;
  StoreResult opened = KeyValueStore::Open(dir.path());
  std::string save(400, 'x');
  for (auto _ : state) {
    ++save[0];
    if (!opened.store->SetString("save", save)) {
      state.SkipWithError("write failed");
      break;
    }
  }
}
BENCHMARK(BM_StoreSetString)->Unit(benchmark::kMicrosecond);

// Reads of a store holding a realistic number of keys.
void BM_StoreGetInt(benchmark::State& state) {
  BenchDir dir;
  StoreResult opened = KeyValueStore::Open(dir.path());
  for (int i = 0; i < 100; ++i)
    opened.store->SetInt("key" + std::to_string(i), i);
  int64_t sum = 0;
  for (auto _ : state)
    sum += opened.store->GetInt("key42", 0);
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_StoreGetInt)->Unit(benchmark::kMicrosecond);

void BM_StoreOpen(benchmark::State& state) {
  BenchDir dir;
  {
    StoreResult opened = KeyValueStore::Open(dir.path());
    for (int i = 0; i < 100; ++i)
      opened.store->SetInt("key" + std::to_string(i), i);
  }
  for (auto _ : state) {
    StoreResult opened = KeyValueStore::Open(dir.path());
    benchmark::DoNotOptimize(opened.store.get());
  }
}
BENCHMARK(BM_StoreOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cs
