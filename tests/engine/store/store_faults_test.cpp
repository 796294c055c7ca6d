// Writes that fail underneath SQLite (disk full, I/O errors, a read-only file), injected
// through a VFS shim: the store must report and log each failure, keep the old value
// readable, and leave a database that reopens cleanly with the old or the new value.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "failing_vfs.h"
#include "store_test_files.h"

namespace cs {
namespace {

using test::FailingVfs;
using test::Fault;
using test::FaultOp;
using test::TempDir;

const StoreOptions kOnFailingVfs{.vfsName = test::kFailingVfsName, .unixTime = nullptr};

StoreResult OpenOnFailingVfs(const TempDir& dir) {
  FailingVfs::Get();  // registers it
  return KeyValueStore::Open(dir.path(), kOnFailingVfs);
}

struct FaultCase {
  const char* name;
  FaultOp op;
  int code;
};

// One write of a value that spans several pages does several writes and syncs; each of them
// is failed in turn, from the first until one past the last.
TEST(StoreFaults, EveryFailedWriteOrSyncKeepsTheOldValue) {
  const std::vector<FaultCase> cases = {
      {"I/O error on write", FaultOp::kWrite, SQLITE_IOERR_WRITE},
      {"disk full", FaultOp::kWrite, SQLITE_FULL},
      {"I/O error on sync", FaultOp::kSync, SQLITE_IOERR_FSYNC},
  };
  const std::string oldValue(6000, 'o');
  const std::string newValue(9000, 'n');

  for (const FaultCase& c : cases) {
    int failures = 0;
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(c.name) + ", call " + std::to_string(nth));
      ASSERT_LT(nth, 100) << "the fault never stopped firing";
      TempDir dir;
      bool failed = false;
      {
        StoreResult opened = OpenOnFailingVfs(dir);
        ASSERT_EQ(opened.error, StoreError::kNone) << opened.message;
        KeyValueStore& store = *opened.store;
        ASSERT_TRUE(store.SetString("save", oldValue));

        LogCapture capture;
        FailingVfs::Get().Arm({.op = c.op, .nth = nth, .code = c.code, .sticky = false});
        const bool written = store.SetString("save", newValue);
        const int calls =
            c.op == FaultOp::kWrite ? FailingVfs::Get().writes() : FailingVfs::Get().syncs();
        FailingVfs::Get().Disarm();
        failed = calls >= nth;
        if (!failed) {
          EXPECT_TRUE(written);  // every call of this write already had its turn to fail
          break;
        }
        ++failures;
        EXPECT_FALSE(written);
        EXPECT_TRUE(capture.Contains(LogLevel::kError, "Store: write of 'save' failed"));
        EXPECT_EQ(store.GetString("save", ""), oldValue);
        EXPECT_TRUE(store.SetInt("after", nth));  // the store carries on
      }
      StoreResult reopened = KeyValueStore::Open(dir.path());
      EXPECT_EQ(reopened.error, StoreError::kNone) << reopened.message;
      const std::string found = reopened.store->GetString("save", "");
      EXPECT_TRUE(found == oldValue || found == newValue) << found.substr(0, 40);
      EXPECT_EQ(reopened.store->GetInt("after", 0), nth);
    }
    EXPECT_GE(failures, 1) << c.name;
  }
}

TEST(StoreFaults, ADiskThatStaysFullFailsEveryWriteAndLosesNothing) {
  TempDir dir;
  {
    StoreResult opened = OpenOnFailingVfs(dir);
    KeyValueStore& store = *opened.store;
    ASSERT_TRUE(store.SetInt("coins", 1));
    ASSERT_TRUE(store.SetString("name", "ada"));

    LogCapture capture;
    FailingVfs::Get().Arm({.op = FaultOp::kWrite, .nth = 1, .code = SQLITE_FULL, .sticky = true});
    EXPECT_FALSE(store.SetInt("coins", 2));
    EXPECT_FALSE(store.SetInt("coins", 3));
    EXPECT_FALSE(store.SetString("name", "bob"));
    EXPECT_FALSE(store.DeleteKey("name"));
    EXPECT_EQ(store.GetInt("coins", 0), 1);
    EXPECT_EQ(store.GetString("name", ""), "ada");
    EXPECT_TRUE(capture.Contains(LogLevel::kError, "Store: write of 'coins' failed"));
    EXPECT_TRUE(capture.Contains(LogLevel::kError, "Store: write of 'name' failed"));
    // The store closes while the disk is still full.
  }
  FailingVfs::Get().Disarm();
  StoreResult reopened = KeyValueStore::Open(dir.path());
  EXPECT_EQ(reopened.error, StoreError::kNone) << reopened.message;
  EXPECT_EQ(reopened.store->GetInt("coins", 0), 1);
  EXPECT_EQ(reopened.store->GetString("name", ""), "ada");
}

TEST(StoreFaults, AReadOnlyDatabaseReadsButRefusesWrites) {
  TempDir dir;
  ASSERT_TRUE(KeyValueStore::Open(dir.path()).store->SetInt("coins", 3));

  FailingVfs::Get().SetReadOnly(true);
  {
    LogCapture capture;
    StoreResult opened = OpenOnFailingVfs(dir);
    EXPECT_EQ(opened.error, StoreError::kNone) << opened.message;
    KeyValueStore& store = *opened.store;
    EXPECT_EQ(store.GetInt("coins", 0), 3);
    EXPECT_FALSE(store.SetInt("coins", 4));
    EXPECT_TRUE(capture.Contains(LogLevel::kError, "Store: write of 'coins' failed"));
    EXPECT_EQ(store.GetInt("coins", 0), 3);
  }
  FailingVfs::Get().SetReadOnly(false);
  EXPECT_TRUE(test::NamesStartingWith(dir.path(), "curveshot.db.corrupt").empty());
  EXPECT_EQ(KeyValueStore::Open(dir.path()).store->GetInt("coins", 0), 3);
}

}  // namespace
}  // namespace cs
