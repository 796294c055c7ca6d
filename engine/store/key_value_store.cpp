/*
 * Runs the store's reads and writes over one SQLite connection. Open takes the connection from
 * OpenDatabase, prepares three statements on it and hands both to the new store. The setters and
 * DeleteKey bind their arguments and pass the statement to RunWrite; the getters and HasKey go
 * through Find, which sorts the result by its SQLite column type. The statements are shared
 * between calls, so each use ends with Finish before the next one binds.
 */
#include "engine/store/key_value_store.h"

#include <sqlite3.h>

#include <cassert>

#include "engine/core/log.h"
#include "engine/platform/data_dir_sync.h"
#include "engine/store/store_database.h"

namespace cs {

// Prepared once and reused: a write is then one bind, one step and one reset, with no SQL
// parsing. Keys and values are always bound, never spliced into the SQL text.
struct KeyValueStore::Statements {
  // Each is null when there is no database or its SQL could not be prepared; RunWrite and Find
  // test for that.
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* erase = nullptr;

  ~Statements() {
    // Finalizing a null statement does nothing, so a partly prepared set needs no checks here.
    sqlite3_finalize(set);
    sqlite3_finalize(get);
    sqlite3_finalize(erase);
  }
};

namespace {

// `excluded` is the row the INSERT tried to add. The value column has no declared type, so SQLite
// keeps the type that was bound: the text "12" stays text and the integer 12 stays an integer,
// which Find relies on.
constexpr const char* kSetSql =
    "INSERT INTO key_value (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kGetSql = "SELECT value FROM key_value WHERE key = ?1";
constexpr const char* kDeleteSql = "DELETE FROM key_value WHERE key = ?1";

// Gives null both without a database (silently) and when preparing fails (logged). The persistent
// flag tells SQLite that the statement will be kept for long.
sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  if (!db) return nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
      SQLITE_OK) {
    log::Error("Store: cannot prepare '{}': {}", sql, sqlite3_errmsg(db));
  }
  return statement;
}

// NOTE: SQLITE_STATIC: the text must stay alive until the statement is reset, which every
// caller does before returning. An empty string_view may carry a null pointer, which SQLite
// would bind as NULL, not as "".
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // The length is passed explicitly because a string_view need not end in a zero byte.
  sqlite3_bind_text64(statement, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC,
                      SQLITE_UTF8);
}

// A reset alone keeps the bindings, which would still point at the caller's text after it is gone.
void Finish(sqlite3_stmt* statement) {
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
}

}  // namespace

const char* StoreErrorName(StoreError error) {
  switch (error) {
    case StoreError::kNone:
      return "none";
    case StoreError::kCorrupt:
      return "corrupt";
    case StoreError::kForeignSchema:
      return "foreign schema";
    case StoreError::kOrphanWal:
      return "orphan wal";
    case StoreError::kUnavailable:
      return "unavailable";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

StoreResult KeyValueStore::Open(const std::string& dataDir, const StoreOptions& options) {
  store_detail::OpenedDatabase opened = store_detail::OpenDatabase(dataDir, options);
  auto statements = std::make_unique<Statements>();
  // With a null connection all three stay null and the store is still built: writes then return
  // false and reads give the fallback.
  statements->set = Prepare(opened.db, kSetSql);
  statements->get = Prepare(opened.db, kGetSql);
  statements->erase = Prepare(opened.db, kDeleteSql);

  StoreResult result;
  // The constructor is private, so std::make_unique could not call it.
  result.store.reset(new KeyValueStore(opened.db, opened.path, std::move(statements)));
  result.error = opened.error;
  result.message = std::move(opened.message);
  result.movedTo = std::move(opened.movedTo);
  if (!result.message.empty()) log::Error(result.message);
  return result;
}

KeyValueStore::KeyValueStore(sqlite3* db, std::string path, std::unique_ptr<Statements> statements)
    : db_(db),
      path_(std::move(path)),
      statements_(std::move(statements)),
      owner_(std::this_thread::get_id()) {}

KeyValueStore::~KeyValueStore() {
  CheckThread();
  statements_.reset();  // a connection with live statements refuses to close
  // Closing checkpoints the log into the database and removes it.
  if (db_ && sqlite3_close(db_) != SQLITE_OK)
    log::Error("Store: closing '{}' failed: {}", path_, sqlite3_errmsg(db_));
}

void KeyValueStore::CheckThread() const {
  assert(std::this_thread::get_id() == owner_ &&
         "KeyValueStore used off the thread that opened it - hand the value to the main thread");
}

// Expects the parameters to be bound already; `key` is used here only for the log.
bool KeyValueStore::RunWrite(sqlite3_stmt* statement, std::string_view key) {
  if (!statement) {
    log::Error("Store: write of '{}' failed: the store has no database", key);
    return false;
  }
  // None of the write statements returns rows, so SQLITE_DONE is the one success code. Deleting a
  // key that is not there also ends in it.
  const int rc = sqlite3_step(statement);
  // An autocommit statement that fails is rolled back by SQLite, so the old value stays.
  if (rc != SQLITE_DONE) log::Error("Store: write of '{}' failed: {}", key, sqlite3_errmsg(db_));
  Finish(statement);
  if (rc == SQLITE_DONE) SyncDataDir();  // the browser's copy in IndexedDB follows each commit
  return rc == SQLITE_DONE;
}

bool KeyValueStore::SetInt(std::string_view key, int64_t value) {
  CheckThread();
  sqlite3_stmt* s = statements_->set;
  if (s) {
    BindText(s, 1, key);
    // Binding as an integer sets the stored type that Find later reports as kInt.
    sqlite3_bind_int64(s, 2, value);
  }
  return RunWrite(s, key);
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
  CheckThread();
  sqlite3_stmt* s = statements_->set;
  if (s) {
    BindText(s, 1, key);
    BindText(s, 2, value);
  }
  return RunWrite(s, key);
}

bool KeyValueStore::DeleteKey(std::string_view key) {
  CheckThread();
  sqlite3_stmt* s = statements_->erase;
  if (s) BindText(s, 1, key);
  return RunWrite(s, key);
}

// An output is written only when its type matches, and a null pointer means the caller does not
// need it.
KeyValueStore::Lookup KeyValueStore::Find(std::string_view key, int64_t* intValue,
                                          std::string* stringValue, const char** otherType) const {
  CheckThread();
  sqlite3_stmt* s = statements_->get;
  if (!s) {
    log::Error("Store: read of '{}' failed: the store has no database; using the default", key);
    return Lookup::kFailed;
  }
  BindText(s, 1, key);
  // One step is enough: the key is the primary key, so there is at most one row.
  const int rc = sqlite3_step(s);
  Lookup found = Lookup::kMissing;
  if (rc == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_INTEGER) {
    found = Lookup::kInt;
    if (intValue) *intValue = sqlite3_column_int64(s, 0);
  } else if (rc == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_TEXT) {
    found = Lookup::kOther;
    if (otherType) {
      *otherType = sqlite3_column_type(s, 0) == SQLITE_FLOAT ? "a real number" : "a blob";
    }
  } else if (rc == SQLITE_ROW) {
    found = Lookup::kString;
    if (stringValue) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      // The byte count is asked for after the text, so it measures the UTF-8 form, and it keeps
      // zero bytes inside the value. The copy must happen before Finish, as the reset ends the
      // life of SQLite's pointer.
      stringValue->assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    }
  } else if (rc != SQLITE_DONE) {
    // SQLITE_DONE without a row means a missing key, so only other codes count as a failed read.
    found = Lookup::kFailed;
    log::Error("Store: read of '{}' failed: {}; using the default", key, sqlite3_errmsg(db_));
  }
  Finish(s);
  return found;
}

int64_t KeyValueStore::GetInt(std::string_view key, int64_t fallback) const {
  int64_t value = fallback;
  const char* other = "";
  const Lookup found = Find(key, &value, nullptr, &other);
  if (found == Lookup::kString)
    log::Warn("Store: '{}' holds a string, not an integer; using the default", key);
  if (found == Lookup::kOther)
    log::Warn("Store: '{}' holds {}, not an integer; using the default", key, other);
  // A missing key falls back silently, and a failed read was already logged by Find. After
  // SetString("a", "12"), GetInt("a", 1) warns and returns 1.
  return found == Lookup::kInt ? value : fallback;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
  std::string value;
  const char* other = "";
  const Lookup found = Find(key, nullptr, &value, &other);
  if (found == Lookup::kInt)
    log::Warn("Store: '{}' holds an integer, not a string; using the default", key);
  if (found == Lookup::kOther)
    log::Warn("Store: '{}' holds {}, not a string; using the default", key, other);
  // Decided by the lookup result, not by the text: a stored empty string is returned as "", not
  // replaced by the fallback.
  return found == Lookup::kString ? value : std::string(fallback);
}

bool KeyValueStore::HasKey(std::string_view key) const {
  const Lookup found = Find(key, nullptr, nullptr);
  // A value of a foreign type counts as present, although both getters return their fallback for
  // it.
  return found == Lookup::kInt || found == Lookup::kString || found == Lookup::kOther;
}

}  // namespace cs
