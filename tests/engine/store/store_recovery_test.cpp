// Opening a store over every kind of bad file: the store must open, start from defaults, say
// what happened in one error line, and keep the bad file, byte for byte, under a new name.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "store_test_files.h"

namespace cs {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The time becomes part of the name a bad file is moved to, so pinning it makes that name
// predictable. The tests spell out "corrupt-1700000000" and must change along with this value.
constexpr int64_t kPinnedTime = 1700000000;
const StoreOptions kPinnedClock{.vfsName = "", .unixTime = [] { return kPinnedTime; }};

// Returns void because ASSERT_EQ needs that. A failed assertion leaves only this function; the
// caller carries on.
void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
}

// A database written directly through SQLite, not through the store.
void MakeDatabase(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  Exec(db, sql);
  sqlite3_close(db);
}

// The write-ahead log of a database at the moment its writes are committed but not yet
// checkpointed: what a crash leaves behind.
std::string CommittedLog(const std::string& path, const std::string& sql) {
  // EXPECT_EQ is used here because ASSERT_EQ cannot appear in a function that returns a value.
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // With automatic checkpoints off, the committed pages stay in the log and are not copied into
  // the database.
  Exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; " + sql);
  // The log has to be read while the connection is open: closing the last connection checkpoints
  // the log and deletes it.
  std::string log = ReadBytes(path + "-wal");
  sqlite3_close(db);
  EXPECT_FALSE(log.empty());
  return log;
}

// Cases build on this table and add one thing to be refused, such as a trigger or user_version 2.
const char* kOurSchema =
    "CREATE TABLE key_value (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;";

// The standard fixes the output of mt19937, so a seed gives the same bytes on each run and a
// failure can be repeated.
std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes)
    c = static_cast<char>(rng());
  return bytes;
}

// A healthy store holding coins = 7 (and, with `filler`, enough keys to span many pages).
void MakeStore(const TempDir& dir, int filler = 0) {
  StoreResult opened = KeyValueStore::Open(dir.path());
  ASSERT_EQ(opened.error, StoreError::kNone) << opened.message;
  ASSERT_TRUE(opened.store->SetInt("coins", 7));
  // With filler = 300 the values alone take 300 * 200 = 60000 bytes, many times SQLite's default
  // page size of 4096.
  for (int i = 0; i < filler; ++i)
    ASSERT_TRUE(opened.store->SetString("filler" + std::to_string(i), std::string(200, 'f')));
}

// One way to break a data directory, and the error that Open must report for it.
struct BadFileCase {
  const char* name;
  std::function<void(const TempDir&)> make;  // leaves curveshot.db and/or its log broken
  StoreError expected;
};

TEST(StoreRecovery, BadFilesAreMovedAsideAndPlayStartsFromDefaults) {
  const std::vector<BadFileCase> cases = {
      {"empty file", [](const TempDir& d) { WriteBytes(d.File("curveshot.db"), ""); },
       StoreError::kCorrupt},
      {"random bytes",
       [](const TempDir& d) { WriteBytes(d.File("curveshot.db"), RandomBytes(16384, 1)); },
       StoreError::kCorrupt},
      {"random bytes behind a SQLite header",
       [](const TempDir& d) {
         // The explicit length 16 keeps the NUL that ends SQLite's magic string. The file
         // therefore passes a check of those first bytes, and only what follows is nonsense.
         WriteBytes(d.File("curveshot.db"),
                    std::string("SQLite format 3\0", 16) + RandomBytes(8192, 2));
       },
       StoreError::kCorrupt},
      {"database cut in half",
       [](const TempDir& d) {
         // MakeStore has closed its store by the time it returns, so the file is complete before
         // it is cut. The header page survives, but pages it refers to are gone.
         MakeStore(d, 300);
         fs::resize_file(d.File("curveshot.db"), fs::file_size(d.File("curveshot.db")) / 2);
       },
       StoreError::kCorrupt},
      {"directory in its place",
       [](const TempDir& d) { fs::create_directory(d.File("curveshot.db")); },
       StoreError::kCorrupt},
      {"another program's database",
       [](const TempDir& d) {
         // A perfectly sound database, so an integrity check alone would accept it; only its
         // schema shows that it belongs to something else.
         MakeDatabase(d.File("curveshot.db"),
                      "CREATE TABLE scores (player TEXT, points INTEGER);"
                      "INSERT INTO scores VALUES ('ada', 3);");
       },
       StoreError::kForeignSchema},
      // Right name, wrong object: each would pass a check of names, then fail every write.
      {"a view named key_value",
       [](const TempDir& d) {
         // Reads from this view would even work and give coins = 7, but a view cannot be inserted
         // into.
         MakeDatabase(d.File("curveshot.db"),
                      "CREATE VIEW key_value AS SELECT 'coins' AS key, 7 AS value;"
                      "PRAGMA user_version = 1;");
       },
       StoreError::kForeignSchema},
      {"a key_value table without its primary key",
       [](const TempDir& d) {
         // Without the primary key nothing stops a second row for 'coins', so a key would no
         // longer have one value.
         MakeDatabase(d.File("curveshot.db"),
                      "CREATE TABLE key_value (key TEXT NOT NULL, value NOT NULL);"
                      "INSERT INTO key_value VALUES ('coins', 7); PRAGMA user_version = 1;");
       },
       StoreError::kForeignSchema},
      {"a key_value table with other columns",
       [](const TempDir& d) {
         // The owner column is NOT NULL and has no default, so an insert that gives only key and
         // value fails.
         MakeDatabase(d.File("curveshot.db"),
                      "CREATE TABLE key_value (key TEXT PRIMARY KEY NOT NULL, value NOT NULL, "
                      "owner TEXT NOT NULL) WITHOUT ROWID;"
                      "INSERT INTO key_value VALUES ('coins', 7, 'ada'); PRAGMA user_version = 1;");
       },
       StoreError::kForeignSchema},
      {"our table with a trigger on it",
       [](const TempDir& d) {
         // The trigger has the same name as the table, so a schema lookup by name alone finds two
         // objects. It aborts each insert, although the table itself has the right columns.
         MakeDatabase(d.File("curveshot.db"),
                      std::string(kOurSchema) +
                          "CREATE TRIGGER key_value AFTER INSERT ON key_value BEGIN "
                          "SELECT RAISE(ABORT, 'no'); END; PRAGMA user_version = 1;");
       },
       StoreError::kForeignSchema},
      {"a newer schema version",
       [](const TempDir& d) {
         MakeDatabase(d.File("curveshot.db"), std::string(kOurSchema) + "PRAGMA user_version = 2;" +
                                                  "INSERT INTO key_value VALUES ('coins', 7);");
       },
       StoreError::kForeignSchema},
      {"log without its database",
       [](const TempDir& d) {
         // The log is made in a subdirectory so that only the log, without x.db, ends up where the
         // store looks.
         fs::create_directory(d.File("elsewhere"));
         WriteBytes(d.File("curveshot.db-wal"),
                    CommittedLog(d.File("elsewhere/x.db"),
                                 std::string(kOurSchema) + "PRAGMA user_version = 1;" +
                                     "INSERT INTO key_value VALUES ('coins', 7);"));
       },
       StoreError::kOrphanWal},
      {"log of another database",
       [](const TempDir& d) {
         // SQLite's log does not record which database it belongs to. This one has valid
         // checksums, so its pages are replayed over the healthy store and the scores table shows
         // up in place of key_value.
         MakeStore(d);
         fs::create_directory(d.File("elsewhere"));
         WriteBytes(d.File("curveshot.db-wal"),
                    CommittedLog(d.File("elsewhere/x.db"),
                                 "CREATE TABLE scores (player TEXT, points INTEGER);"
                                 "INSERT INTO scores VALUES ('ada', 3);"));
       },
       StoreError::kForeignSchema},
  };

  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make(dir);
    // The state is recorded before Open, which renames these files. dbIsFile is false both for the
    // directory case and for the log without a database, and neither has database bytes to
    // compare.
    const std::string db = dir.File("curveshot.db");
    const bool dbIsFile = fs::is_regular_file(db);
    const std::string oldDb = dbIsFile ? ReadBytes(db) : "";
    const bool hadLog = fs::exists(db + "-wal");
    const std::string oldLog = ReadBytes(db + "-wal");

    {
      LogCapture capture;
      StoreResult opened = KeyValueStore::Open(dir.path(), kPinnedClock);
      EXPECT_EQ(opened.error, c.expected) << opened.message;
      ASSERT_NE(opened.store, nullptr);
      EXPECT_TRUE(opened.store->persistent());
      // Several of the bad files hold coins = 7, so getting the default 42 shows that nothing was
      // carried over from them.
      EXPECT_EQ(opened.store->GetInt("coins", 42), 42);
      EXPECT_TRUE(capture.Contains(LogLevel::kError, "moved it to '" + opened.movedTo + "'"))
          << opened.message;

      const std::string aside = dir.File("curveshot.db.corrupt-1700000000");
      // With an orphaned log there is no database to move, so movedTo names the log:
      // "curveshot.db.corrupt-1700000000-wal". In the other cases it names the database, even if a
      // log moved with it.
      EXPECT_EQ(opened.movedTo, c.expected == StoreError::kOrphanWal ? aside + "-wal" : aside);
      if (dbIsFile) {
        // Equal bytes also mean that no checkpoint ran before the move. For the log of another
        // database, one would have written foreign pages into this file.
        EXPECT_TRUE(ReadBytes(aside) == oldDb) << "the moved database is not the original";
      } else if (c.expected != StoreError::kOrphanWal) {
        EXPECT_TRUE(fs::exists(aside));
      }
      if (hadLog) {
        // SQLite finds a log by adding "-wal" to the database name, so the moved pair still
        // belongs together under the new name.
        EXPECT_TRUE(ReadBytes(aside + "-wal") == oldLog) << "the moved log is not the original";
      }
      EXPECT_TRUE(opened.store->SetInt("coins", 1));
    }
    // The fresh database is a real one, with no stale log left to replay into it.
    StoreResult reopened = KeyValueStore::Open(dir.path(), kPinnedClock);
    EXPECT_EQ(reopened.error, StoreError::kNone) << reopened.message;
    EXPECT_EQ(reopened.store->GetInt("coins", 0), 1);
  }
}

// The pinned clock gives all three files the same target name. The first gets it unchanged, and
// later ones get ".2" and ".3", so no earlier copy is overwritten.
TEST(StoreRecovery, ASecondBadFileInTheSameSecondKeepsTheFirst) {
  TempDir dir;
  const std::vector<std::string> contents = {"first broken file", "second broken file",
                                             "third broken file"};
  for (const std::string& bytes : contents) {
    WriteBytes(dir.File("curveshot.db"), bytes);
    StoreResult opened = KeyValueStore::Open(dir.path(), kPinnedClock);
    EXPECT_EQ(opened.error, StoreError::kCorrupt);
    // Closes the store before its file is removed, so that no open connection or log is left
    // beside the next broken file.
    opened.store.reset();
    fs::remove(dir.File("curveshot.db"));  // let the next broken file take its place
  }
  const std::string aside = dir.File("curveshot.db.corrupt-1700000000");
  EXPECT_EQ(ReadBytes(aside), contents[0]);
  EXPECT_EQ(ReadBytes(aside + ".2"), contents[1]);
  EXPECT_EQ(ReadBytes(aside + ".3"), contents[2]);
}

// SQLite ignores a log whose header does not check out, so the player's values stay.
TEST(StoreRecovery, AJunkLogBesideAGoodDatabaseIsHarmless) {
  TempDir dir;
  MakeStore(dir);
  // Random bytes lack the log's magic number and checksums, unlike the log of another database
  // above, which is valid and does get replayed.
  WriteBytes(dir.File("curveshot.db-wal"), RandomBytes(4096, 3));
  StoreResult opened = KeyValueStore::Open(dir.path(), kPinnedClock);
  EXPECT_EQ(opened.error, StoreError::kNone) << opened.message;
  EXPECT_EQ(opened.store->GetInt("coins", 0), 7);
  EXPECT_TRUE(test::NamesStartingWith(dir.path(), "curveshot.db.corrupt").empty());
}

// Busy is a moment, not a property of the file: the player's database must stay where it is.
TEST(StoreRecovery, ADatabaseHeldByAnotherProcessIsLeftInPlace) {
  TempDir dir;
  MakeStore(dir);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File("curveshot.db").c_str(), &holder), SQLITE_OK);
  // Both parts are needed. In write-ahead mode BEGIN EXCLUSIVE alone still lets others read; the
  // exclusive locking mode, set before the first access, shuts them out too.
  Exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");
  {
    LogCapture capture;
    StoreResult opened = KeyValueStore::Open(dir.path(), kPinnedClock);
    EXPECT_EQ(opened.error, StoreError::kUnavailable);
    EXPECT_TRUE(opened.movedTo.empty());
    EXPECT_TRUE(capture.Contains(LogLevel::kError, "cannot use"));
    EXPECT_TRUE(opened.store->SetInt("coins", 8));  // this session still plays, in memory
  }
  Exec(holder, "COMMIT;");
  // Exclusive locking mode keeps the file lock even after COMMIT, so the connection must be closed
  // before the store can open the database again.
  sqlite3_close(holder);
  EXPECT_TRUE(test::NamesStartingWith(dir.path(), "curveshot.db.corrupt").empty());
  StoreResult later = KeyValueStore::Open(dir.path(), kPinnedClock);
  EXPECT_EQ(later.error, StoreError::kNone) << later.message;
  // The 8 written during the blocked session lived in memory and is gone; the file still has the 7
  // from MakeStore.
  EXPECT_EQ(later.store->GetInt("coins", 0), 7);
}

}  // namespace
}  // namespace cs
