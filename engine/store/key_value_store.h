#pragma once
// The persistent key-value store: integers and strings by key, in one SQLite database
// (`curveshot.db`) in the data directory. Saved progress and settings live here.
//
//   StoreResult opened = KeyValueStore::Open(dataDir);
//   KeyValueStore& store = *opened.store;     // always usable, even when opened.error is set
//   store.SetInt("levels.unlocked", 12);      // one committed, synced transaction
//   int64_t unlocked = store.GetInt("levels.unlocked", 1);
//
// Contract
// - Main thread only. The store holds one SQLite connection and its prepared statements;
//   calling it from another thread is a programming error (asserted in debug builds).
// - Durability: journal_mode=WAL, synchronous=FULL. Every Set/Delete is its own committed
//   transaction, synced before it returns, so it survives a killed process and a power cut.
//   In the browser build the journal is a rollback one and a commit is copied to IndexedDB
//   just after it returns (SyncDataDir; see store_database.cpp for why).
//   A write waits for the disk (0.1-0.2 ms on a desktop SSD, up to about a millisecond on a
//   phone): call it at a pause in play (end of a level, a settings screen), never inside a
//   frame of play.
// - Read-your-writes: a Get after a successful Set sees the new value.
// - Types are strict. A key holds either an integer or a string; a Set of the other type
//   replaces it. GetInt of a key that holds a string (and GetString of an integer) logs a
//   warning and returns the caller's default: a silent conversion would hide a key clash.
// - A failed write (disk full, read-only file, I/O error) returns false and logs
//   "Store: write of '<key>' failed: <reason>"; the previous value stays readable.
// - A failed read logs an error and returns the default. Nothing here throws or aborts.
// - Opening never loses the player's file. A database that is unreadable, corrupt or not
//   this store's is renamed to `curveshot.db.corrupt-<unix time>` (with `.2`, `.3`... when
//   that name is taken) together with its `-wal`, and a fresh store starts from defaults.
//   Open runs `PRAGMA quick_check`, which reads every page, so torn files are caught.
// - A database that is busy (another process holds it) or hit by a device I/O error is left
//   where it is: those say nothing about the file. The session then runs from memory
//   (StoreError::kUnavailable) and the next start tries the file again.
//   Known limit: a `-wal` copied from another copy of this same store cannot be told apart
//   from the database's own log and is applied.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

struct sqlite3;
struct sqlite3_stmt;

namespace cs {

class KeyValueStore;

/// What Open found. Anything but kNone is also logged as one error line (the message).
enum class StoreError {
  kNone,           ///< the existing database opened, or a first run created a fresh one
  kCorrupt,        ///< unreadable, not a SQLite file, or failed its check: moved aside
  kForeignSchema,  ///< a SQLite database but not this store's tables or version: moved aside
  kOrphanWal,      ///< a write-ahead log (or journal) with no database beside it: moved aside
  kUnavailable,    ///< no database could be used in the data directory (cannot create it,
                   ///< in use by another process, cannot be moved aside): values last only
                   ///< until the store is destroyed
};

/// "none", "corrupt", "foreign schema", "orphan wal" or "unavailable", for logs and tests.
const char* StoreErrorName(StoreError error);

struct StoreResult {
  std::unique_ptr<KeyValueStore> store;  ///< never null
  StoreError error = StoreError::kNone;
  std::string message;  ///< for people: what happened and where the old file went; "" if kNone
  std::string movedTo;  ///< where the old database (or orphaned log) went; "" if nothing moved
  bool ok() const { return error == StoreError::kNone; }
};

struct StoreOptions {
  /// Name of a registered sqlite3_vfs, for tests that inject I/O faults; "" = SQLite's default.
  std::string vfsName;
  /// Clock for the names of moved-aside files, in seconds since 1970; null = the system clock.
  int64_t (*unixTime)() = nullptr;
};

class KeyValueStore {
 public:
  /// The database's file name inside the data directory.
  static constexpr const char* kFileName = "curveshot.db";
  /// Stored in `PRAGMA user_version`; a database with another version is foreign.
  static constexpr int kSchemaVersion = 1;

  /// Opens `<dataDir>/curveshot.db`, creating the directory and the database when missing,
  /// and recovering from a bad file as described above. Takes a few milliseconds: call it at
  /// start-up, not during play.
  static StoreResult Open(const std::string& dataDir, const StoreOptions& options = {});

  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  /// False on failure (logged); the old value, if any, stays.
  bool SetInt(std::string_view key, int64_t value);
  bool SetString(std::string_view key, std::string_view value);
  /// Removes the key; true also when it was not there. False on failure (logged).
  bool DeleteKey(std::string_view key);

  /// The stored integer, or `fallback` when the key is missing, holds a string, or the read
  /// fails.
  int64_t GetInt(std::string_view key, int64_t fallback) const;
  /// The stored string, or `fallback` when the key is missing, holds an integer, or the read
  /// fails.
  std::string GetString(std::string_view key, std::string_view fallback) const;
  /// True if the key holds a value of either type (false when the read fails).
  bool HasKey(std::string_view key) const;

  /// The database file, or ":memory:" when the store could not use the data directory.
  const std::string& path() const { return path_; }
  /// False when values last only until the store is destroyed (StoreError::kUnavailable).
  bool persistent() const { return path_ != ":memory:"; }

 private:
  struct Statements;
  /// kOther: a value of a type this store never writes (a real number, a blob), from a
  /// database written by something else.
  enum class Lookup { kMissing, kInt, kString, kOther, kFailed };

  KeyValueStore(sqlite3* db, std::string path, std::unique_ptr<Statements> statements);
  Lookup Find(std::string_view key, int64_t* intValue, std::string* stringValue,
              const char** otherType = nullptr) const;
  bool RunWrite(sqlite3_stmt* statement, std::string_view key);
  void CheckThread() const;

  sqlite3* db_;
  std::string path_;
  std::unique_ptr<Statements> statements_;
  std::thread::id owner_;
};

}  // namespace cs
