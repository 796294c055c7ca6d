// A process killed at any moment must leave a database that passes integrity_check and holds
// every write that was acknowledged, plus at most the one in flight.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "engine/store/key_value_store.h"
#include "store_test_files.h"

namespace cs {
namespace {

constexpr int kKeys = 4;

std::string KeyName(int k) {
  return "counter" + std::to_string(k);
}

// The writer's writes form one sequence: write w sets counter (w % kKeys) to w / kKeys + 1.
// So after the first n writes counter k holds n / kKeys + (k < n % kKeys ? 1 : 0), and any
// other set of values means a write was lost, reordered or torn.
int64_t ExpectedValue(int64_t n, int k) {
  return n / kKeys + (k < n % kKeys ? 1 : 0);
}

// Runs in the forked child until it is killed; reports each committed write through `ack`.
[[noreturn]] void RunWriter(const std::string& dir, int ack) {
  StoreResult opened = KeyValueStore::Open(dir);
  if (!opened.ok()) _exit(2);
  int64_t n = 0;
  for (int k = 0; k < kKeys; ++k)
    n += opened.store->GetInt(KeyName(k), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const int k = static_cast<int>(n % kKeys);
    if (!opened.store->SetInt(KeyName(k), n / kKeys + 1)) _exit(3);
    ++n;
    if (write(ack, &n, sizeof n) != sizeof n) _exit(4);
  }
  _exit(5);  // the parent should have killed us long ago
}

std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    result = sqlite3_step(statement) == SQLITE_ROW
                 ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                 : sqlite3_errmsg(db);
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return result;
}

TEST(StoreDurability, KilledWritersLoseNoAcknowledgedWrite) {
  test::TempDir dir;
  std::mt19937 rng(20261222);
  std::uniform_int_distribution<int> delayMs(0, 120);
  int64_t committed = 0;  // writes the database held at the last check

  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ack[2];
    ASSERT_EQ(pipe(ack), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ack[0]);
      RunWriter(dir.path(), ack[1]);
    }
    close(ack[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer exited by itself with " << WEXITSTATUS(status);

    int64_t acknowledged = committed;
    for (int64_t n; read(ack[0], &n, sizeof n) == sizeof n;)
      acknowledged = n;
    close(ack[0]);

    ASSERT_EQ(IntegrityCheck(dir.File("curveshot.db")), "ok");
    StoreResult opened = KeyValueStore::Open(dir.path());
    ASSERT_EQ(opened.error, StoreError::kNone) << opened.message;
    int64_t n = 0;
    for (int k = 0; k < kKeys; ++k)
      n += opened.store->GetInt(KeyName(k), 0);
    EXPECT_GE(n, acknowledged);
    EXPECT_LE(n, acknowledged + 1);  // the write in flight, committed but not yet reported
    for (int k = 0; k < kKeys; ++k)
      EXPECT_EQ(opened.store->GetInt(KeyName(k), 0), ExpectedValue(n, k)) << KeyName(k);
    committed = n;
  }
  EXPECT_GT(committed, 0) << "no round got to write anything";
}

}  // namespace
}  // namespace cs
