#pragma once
// Private to engine/store. Finds the store's database file, checks it, and replaces a bad one
// (see KeyValueStore::Open for the contract this implements).

#include <string>

#include "engine/store/key_value_store.h"

struct sqlite3;

namespace cs::store_detail {

/// The one table. Values are typed by SQLite itself (no column affinity), so an integer stays
/// an integer and a string stays a string; the CHECK keeps anything else out.
inline constexpr const char* kSchemaSql =
    "CREATE TABLE key_value ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  value NOT NULL CHECK (typeof(value) IN ('integer', 'text'))"
    ") WITHOUT ROWID";

struct OpenedDatabase {
  sqlite3* db = nullptr;  ///< the caller closes it; null only if even memory ran out
  std::string path;       ///< the file, or ":memory:" for kUnavailable
  StoreError error = StoreError::kNone;
  std::string message;  ///< the error line to log; "" for kNone
  std::string movedTo;
};

/// Opens `<dataDir>/curveshot.db` in WAL mode (a rollback journal in the browser) with
/// synchronous=FULL, recovering as the store's contract says. Only warnings are logged here; the
/// caller logs `message`.
OpenedDatabase OpenDatabase(const std::string& dataDir, const StoreOptions& options);

}  // namespace cs::store_detail
