#include "engine/store/store_database.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/store_quarantine.h"

namespace cs::store_detail {

namespace fs = std::filesystem;

namespace {

// Long enough to ride out another connection's checkpoint, short enough that a second copy
// of the program holding the file cannot freeze start-up.
constexpr int kBusyTimeoutMs = 100;
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;

struct Problem {
  StoreError error = StoreError::kNone;
  std::string reason;  // completes "'<path>' ..."
};

struct Attempt {
  sqlite3* db = nullptr;  // set when the file is good
  Problem problem;
  bool transient = false;  // the file may be fine: never move it aside for this
};

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Codes that describe the file itself. Anything else (busy, out of memory, an I/O error of
// the device) says nothing about the file, and moving the player's progress aside for it
// would lose that progress for no reason.
bool IsBadFile(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_FORMAT:
      return true;
    default:
      return false;
  }
}

std::string Message(sqlite3* db, int rc) {
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Runs `sql` and collects the first column of every row as text.
int QueryTexts(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
  rows.clear();
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    rows.emplace_back(text ? text : "");
    rc = SQLITE_OK;
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  sqlite3_finalize(statement);
  return rc;
}

// The columns of key_value as kSchemaSql creates them, in TableColumns' notation.
constexpr std::string_view kSchemaColumns = "(key TEXT NOT NULL PRIMARY KEY, value NOT NULL)";

// key_value's columns from PRAGMA table_info, as "(name [type] [NOT NULL] [PRIMARY KEY], ...)".
// The upsert needs the key to be the whole primary key, and both columns keep NULL out.
int TableColumns(sqlite3* db, std::string& out) {
  out = "(";
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(key_value)", -1, &statement, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
    if (out.size() > 1) out += ", ";
    out += name ? name : "";
    if (type && *type) fmt::format_to(std::back_inserter(out), " {}", type);
    if (sqlite3_column_int(statement, 3)) out += " NOT NULL";
    // pk is the column's place in the primary key (1, 2, ...); 0 when it is not part of it.
    if (const int pk = sqlite3_column_int(statement, 5); pk == 1)
      out += " PRIMARY KEY";
    else if (pk > 1)
      fmt::format_to(std::back_inserter(out), " PRIMARY KEY #{}", pk);
    rc = SQLITE_OK;
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  sqlite3_finalize(statement);
  out += ')';
  return rc;
}

Attempt Failed(sqlite3* db, int rc) {
  Attempt a;
  a.transient = !IsBadFile(rc);
  a.problem = {StoreError::kCorrupt, "cannot be read: " + Message(db, rc)};
  sqlite3_close(db);
  return a;
}

Attempt Rejected(sqlite3* db, StoreError error, std::string reason) {
  sqlite3_close(db);
  Attempt a;
  a.problem = {error, std::move(reason)};
  return a;
}

// quick_check rather than integrity_check: it still reads every page and catches torn or
// truncated files, but skips the index cross-checks, which keeps start-up cheap.
Attempt Check(sqlite3* db) {
  std::vector<std::string> rows;
  if (int rc = QueryTexts(db, "PRAGMA quick_check", rows); rc != SQLITE_OK) return Failed(db, rc);
  if (rows.size() != 1 || rows[0] != "ok") {
    const std::string first = rows.empty() ? "no result" : rows[0];
    return Rejected(db, StoreError::kCorrupt, "failed its check (" + first + ")");
  }
  if (int rc = QueryTexts(db, "PRAGMA user_version", rows); rc != SQLITE_OK) return Failed(db, rc);
  const std::string version = rows.empty() ? "?" : rows[0];
  // Type and name: a view, index or trigger called key_value would pass a check of names alone,
  // and then every write would fail while the file is never moved aside.
  if (int rc =
          QueryTexts(db, "SELECT type || ' ' || name FROM sqlite_master ORDER BY name, type", rows);
      rc != SQLITE_OK)
    return Failed(db, rc);
  const bool ourTables = rows == std::vector<std::string>{"table key_value"};
  if (version != std::to_string(KeyValueStore::kSchemaVersion) || !ourTables) {
    return Rejected(db, StoreError::kForeignSchema,
                    fmt::format("is not this game's store (schema version {}, objects [{}])",
                                version, fmt::join(rows, ", ")));
  }
  // A table of the right name but other columns would fail every statement later on.
  std::string columns;
  if (int rc = TableColumns(db, columns); rc != SQLITE_OK) return Failed(db, rc);
  if (columns != kSchemaColumns)
    return Rejected(db, StoreError::kForeignSchema,
                    "is not this game's store (key_value has columns " + columns + ")");
  Attempt good;
  good.db = db;
  return good;
}

#if defined(__EMSCRIPTEN__)
// In the browser the file lives in memory and the page copies it to IndexedDB after each
// commit. A write-ahead log keeps its index in memory shared between connections, which a page
// cannot share (another tab is another process); with a rollback journal the database file is
// whole after every commit, so each copy synced is a complete committed store on its own.
constexpr std::string_view kJournalMode = "delete";
#else
constexpr std::string_view kJournalMode = "wal";
#endif

void Configure(sqlite3* db, const fs::path& path) {
  std::vector<std::string> rows;
  const std::string pragma = fmt::format("PRAGMA journal_mode={}", kJournalMode);
  const int rc = QueryTexts(db, pragma.c_str(), rows);
  if (kJournalMode == "wal" && (rc != SQLITE_OK || rows.empty() || rows[0] != "wal")) {
    log::Warn("Store: '{}' cannot use a write-ahead log ({}); writes use a rollback journal",
              path.string(), rc != SQLITE_OK ? Message(db, rc) : "journal mode stays " + rows[0]);
  }
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
}

Attempt OpenExisting(const fs::path& path, const char* vfs) {
  std::error_code ec;
  // SQLite would take an empty file for a new database; the store never leaves one (fresh
  // files are built aside and renamed into place), so an empty one is damage.
  if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0)
    return Rejected(nullptr, StoreError::kCorrupt, "is empty");
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, kOpenFlags, vfs);
  if (rc != SQLITE_OK) return Failed(db, rc);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // If the file turns out bad, closing must not fold its log into it: both go aside as found.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  Attempt a = Check(db);
  if (a.db) {
    sqlite3_db_config(a.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    Configure(a.db, path);
  }
  return a;
}

// Builds the database under a temporary name and renames it into place, so that a crash
// half-way leaves either no database or a complete one, never an empty file.
bool CreateFresh(const fs::path& path, const char* vfs, std::string& error) {
  const fs::path temp = WithSuffix(path, ".new");
  std::error_code ec;
  fs::remove(temp, ec);
  fs::remove(WithSuffix(temp, "-journal"), ec);

  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(temp.c_str(), &db, kOpenFlags | SQLITE_OPEN_CREATE, vfs);
  if (rc == SQLITE_OK) {
    const std::string sql =
        fmt::format("PRAGMA synchronous=FULL; BEGIN; {}; PRAGMA user_version={}; COMMIT;",
                    kSchemaSql, KeyValueStore::kSchemaVersion);
    rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) error = Message(db, rc);
  if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) {
    rc = SQLITE_ERROR;
    error = "cannot close the new file";
  }
  if (rc == SQLITE_OK) fs::rename(temp, path, ec);
  if (rc == SQLITE_OK && ec) error = ec.message();
  if (rc != SQLITE_OK || ec) {
    fs::remove(temp, ec);
    return false;
  }
  SyncDirectory(path.parent_path());
  return true;
}

sqlite3* OpenInMemory() {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, kOpenFlags | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
      sqlite3_exec(db, kSchemaSql, nullptr, nullptr, nullptr) == SQLITE_OK) {
    return db;
  }
  sqlite3_close(db);
  return nullptr;
}

OpenedDatabase Unavailable(const fs::path& path, const std::string& reason,
                           const std::string& movedTo) {
  OpenedDatabase out;
  out.db = OpenInMemory();
  out.path = ":memory:";
  out.error = StoreError::kUnavailable;
  out.movedTo = movedTo;
  out.message = fmt::format(
      "Store: cannot use '{}' ({}){}; this session's progress will not be saved", path.string(),
      reason, movedTo.empty() ? "" : "; the old file is at '" + movedTo + "'");
  return out;
}

int64_t Now(const StoreOptions& options) {
  return options.unixTime ? options.unixTime() : static_cast<int64_t>(std::time(nullptr));
}

// A log or journal whose database is gone. SQLite would replay it into the fresh database that
// takes the name (or silently delete it), so it goes aside first like any bad file.
Problem OrphanedCompanion(const fs::path& path) {
  for (const char* suffix : kMovedCompanions) {
    if (Exists(WithSuffix(path, suffix))) {
      return {StoreError::kOrphanWal, fmt::format("is missing but its log '{}' is there",
                                                  WithSuffix(path, suffix).string())};
    }
  }
  return {};
}

}  // namespace

OpenedDatabase OpenDatabase(const std::string& dataDir, const StoreOptions& options) {
  const char* vfs = options.vfsName.empty() ? nullptr : options.vfsName.c_str();
  const fs::path path = fs::path(dataDir) / KeyValueStore::kFileName;
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) return Unavailable(path, "cannot create the data directory: " + ec.message(), "");

  Problem problem;
  if (Exists(path)) {
    Attempt existing = OpenExisting(path, vfs);
    if (existing.db) return {existing.db, path.string(), StoreError::kNone, "", ""};
    if (existing.transient) return Unavailable(path, existing.problem.reason, "");
    problem = existing.problem;
  } else {
    problem = OrphanedCompanion(path);
  }

  OpenedDatabase out;
  std::string movedLog;
  if (problem.error != StoreError::kNone) {
    const QuarantineResult aside = MoveAside(path, Now(options));
    if (!aside.ok) return Unavailable(path, problem.reason + ", and " + aside.error, "");
    out.movedTo = aside.movedTo;
    if (!aside.movedLog.empty()) movedLog = " (its log to '" + aside.movedLog + "')";
  }
  std::string error;
  if (!CreateFresh(path, vfs, error))
    return Unavailable(path, "cannot create a fresh database: " + error, out.movedTo);
  Attempt fresh = OpenExisting(path, vfs);
  if (!fresh.db)
    return Unavailable(path, "the fresh database " + fresh.problem.reason, out.movedTo);

  out.db = fresh.db;
  out.path = path.string();
  out.error = problem.error;
  if (problem.error != StoreError::kNone) {
    out.message =
        fmt::format("Store: '{}' {}; moved it to '{}'{} and started a fresh store from defaults",
                    path.string(), problem.reason, out.movedTo, movedLog);
  }
  return out;
}

}  // namespace cs::store_detail
