/*
 * Exercises the key-value store against real SQLite files in temporary directories. Tests about
 * persistence write through one store, let its scope end to close it, and read the values back
 * through a second store opened on the same directory. Others stay within one store to check how
 * the type of a stored value decides what a read returns and what is logged. Opening reports its
 * outcome as an error code, a message and a store, and the last test shows that an error can still
 * come with a store that works.
 */
#include "engine/store/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "store_test_files.h"

namespace cs {
namespace {

using test::TempDir;

TEST(KeyValueStore, ValuesSurviveCloseAndReopen) {
  TempDir dir;
  {
    StoreResult opened = KeyValueStore::Open(dir.path());
    ASSERT_EQ(opened.error, StoreError::kNone) << opened.message;
    KeyValueStore& store = *opened.store;
    EXPECT_TRUE(store.SetInt("coins", 5));
    EXPECT_TRUE(store.SetInt("coins", -7));
    EXPECT_EQ(store.GetInt("coins", 0), -7);  // read-your-writes, overwrite included
    // The smallest 64-bit integer would come back changed if a value passed through a narrower
    // type or a double-checked sign flip on its way to disk.
    EXPECT_TRUE(store.SetInt("lowest", INT64_MIN));
    EXPECT_TRUE(store.SetString("name", "disc"));
    EXPECT_TRUE(store.SetString("gone", "soon"));
    EXPECT_TRUE(store.DeleteKey("gone"));
    EXPECT_FALSE(store.HasKey("gone"));
    // Deleting a key that does not exist counts as success, so callers need no HasKey check first.
    EXPECT_TRUE(store.DeleteKey("never there"));
  }
  // A clean close folds the log into the database: one file holds everything.
  EXPECT_FALSE(std::filesystem::exists(dir.File("curveshot.db-wal")));
  // The block above has ended, so its store is gone and these reads can only be answered from the
  // file.
  StoreResult reopened = KeyValueStore::Open(dir.path());
  ASSERT_EQ(reopened.error, StoreError::kNone) << reopened.message;
  const KeyValueStore& store = *reopened.store;
  EXPECT_TRUE(store.persistent());
  EXPECT_EQ(store.GetInt("coins", 0), -7);
  EXPECT_EQ(store.GetInt("lowest", 0), INT64_MIN);
  EXPECT_EQ(store.GetString("name", ""), "disc");
  EXPECT_TRUE(store.HasKey("name"));
  EXPECT_FALSE(store.HasKey("gone"));
  EXPECT_EQ(store.GetString("gone", "default"), "default");
  EXPECT_EQ(store.GetInt("missing", 42), 42);
}

// Every one of these would break, or worse run, a statement built by pasting text into SQL.
TEST(KeyValueStore, AnyTextIsAKeyOrValue) {
  // The empty string is tried as both key and value. The last entry passes its length, 3 + 1 + 6 =
  // 10 bytes, because building it from the bare literal would stop at the NUL.
  const std::vector<std::string> texts = {
      "it's",
      "\"double\" and 'single'",
      "'); DROP TABLE key_value; --",
      "?1 ?2 :name @x $y",
      "ключ",
      "🎯 disc",
      "",
      "tab\tnew\nline",
      std::string("nul\0inside", 10),
  };
  TempDir dir;
  {
    StoreResult opened = KeyValueStore::Open(dir.path());
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_TRUE(opened.store->SetString(texts[i], texts[i]));
      // The suffix gives the integer a key of its own; under the same key it would replace the
      // string just written. Nine texts thus make 18 entries.
      EXPECT_TRUE(opened.store->SetInt(texts[i] + "#n", static_cast<int64_t>(i)));
    }
  }
  StoreResult reopened = KeyValueStore::Open(dir.path());
  ASSERT_EQ(reopened.error, StoreError::kNone) << reopened.message;
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    // The default "?" is not one of the texts, so a lost entry can't pass for a stored one, not
    // even for the empty string.
    EXPECT_EQ(reopened.store->GetString(texts[i], "?"), texts[i]);
    EXPECT_EQ(reopened.store->GetInt(texts[i] + "#n", -1), static_cast<int64_t>(i));
  }
  EXPECT_FALSE(reopened.store->HasKey("nul"));  // the whole key counts, not up to the NUL
}

TEST(KeyValueStore, ReadingTheOtherTypeWarnsAndGivesTheDefault) {
  TempDir dir;
  StoreResult opened = KeyValueStore::Open(dir.path());
  KeyValueStore& store = *opened.store;
  ASSERT_TRUE(store.SetInt("count", 3));
  ASSERT_TRUE(store.SetString("title", "12"));

  LogCapture capture;
  EXPECT_EQ(store.GetString("count", "fallback"), "fallback");
  EXPECT_TRUE(capture.Contains(LogLevel::kWarn, "'count' holds an integer, not a string"));
  EXPECT_EQ(store.GetInt("title", -1), -1);  // no conversion, even of digits
  EXPECT_TRUE(capture.Contains(LogLevel::kWarn, "'title' holds a string, not an integer"));
  EXPECT_TRUE(store.HasKey("count"));

  // A write of the other type replaces the value and its type.
  ASSERT_TRUE(store.SetString("count", "three"));
  EXPECT_EQ(store.GetString("count", ""), "three");
  // Getting the default 0 and not the earlier 3 shows that the old integer is not kept beside the
  // new string.
  EXPECT_EQ(store.GetInt("count", 0), 0);
}

// A database written by something else (the same table, without this store's check on the
// value's type) may hold types this store never writes.
TEST(KeyValueStore, AValueOfAForeignTypeIsNamedAndGivesTheDefault) {
  TempDir dir;
  sqlite3* db = nullptr;
  ASSERT_EQ(
      sqlite3_open((std::filesystem::path(dir.path()) / KeyValueStore::kFileName).c_str(), &db),
      SQLITE_OK);
  // The value column has no declared type, so SQLite applies no conversion and keeps 1.5 as a real
  // and x'00ff' as a blob. Setting user_version to the store's own schema version lets the file
  // open as a current one.
  ASSERT_EQ(
      sqlite3_exec(
          db,
          ("PRAGMA user_version=" + std::to_string(KeyValueStore::kSchemaVersion) +
           ";"
           "CREATE TABLE key_value (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
           "INSERT INTO key_value (key, value) VALUES ('real', 1.5), "
           "('blob', x'00ff')")
              .c_str(),
          nullptr, nullptr, nullptr),
      SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  StoreResult opened = KeyValueStore::Open(dir.path());
  ASSERT_EQ(opened.error, StoreError::kNone) << opened.message;
  KeyValueStore& store = *opened.store;
  struct Case {
    const char* key;
    const char* type;
  };
  for (const Case c : {Case{"real", "a real number"}, Case{"blob", "a blob"}}) {
    SCOPED_TRACE(c.key);
    // A fresh capture for each case keeps one key's warnings apart from the other's.
    LogCapture capture;
    EXPECT_EQ(store.GetString(c.key, "fallback"), "fallback");
    EXPECT_TRUE(capture.Contains(
        LogLevel::kWarn, "'" + std::string(c.key) + "' holds " + c.type + ", not a string"));
    EXPECT_EQ(store.GetInt(c.key, -1), -1);
    EXPECT_TRUE(capture.Contains(
        LogLevel::kWarn, "'" + std::string(c.key) + "' holds " + c.type + ", not an integer"));
    EXPECT_TRUE(store.HasKey(c.key));
  }
}

// A regular file stands where a parent directory is needed, so "plain_file/data" can't be created,
// whatever the user's permissions.
TEST(KeyValueStore, AnUnusableDataDirectoryKeepsValuesInMemory) {
  TempDir dir;
  test::WriteBytes(dir.File("plain_file"), "not a directory");
  const std::string dataDir = dir.File("plain_file/data");

  LogCapture capture;
  StoreResult opened = KeyValueStore::Open(dataDir);
  EXPECT_EQ(opened.error, StoreError::kUnavailable);
  EXPECT_TRUE(capture.Contains(LogLevel::kError, "cannot create the data directory"));
  EXPECT_NE(opened.message.find("curveshot.db"), std::string::npos) << opened.message;
  // The store is set despite the error, so a non-null pointer does not mean values will last;
  // persistent() tells the two apart.
  ASSERT_NE(opened.store, nullptr);
  EXPECT_FALSE(opened.store->persistent());
  EXPECT_TRUE(opened.store->SetInt("coins", 9));
  EXPECT_EQ(opened.store->GetInt("coins", 0), 9);
}

}  // namespace
}  // namespace cs
