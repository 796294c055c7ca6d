#pragma once
// Private to engine/store. Moving a bad database out of the way without ever deleting it.
//
// A database and its write-ahead log are one unit: the log holds committed pages the main file
// does not have yet, and SQLite applies whatever log sits next to a database when it opens it.
// So the log always travels with its database, and a fresh database never starts next to a
// stale log.

#include <cstdint>
#include <filesystem>
#include <string>

namespace cs::store_detail {

/// Companion files SQLite keeps next to a database, which must move with it.
inline constexpr const char* kMovedCompanions[] = {"-wal", "-journal"};
/// The shared-memory index of the log. It holds no data of its own (SQLite rebuilds it from
/// the log), so it is removed, not moved.
inline constexpr const char* kShmSuffix = "-shm";

struct QuarantineResult {
  bool ok = false;
  std::string movedTo;   ///< the new name of the database, or of its log when only that existed
  std::string movedLog;  ///< the new name of the database's log when both moved, else ""
  std::string error;     ///< why nothing was moved, when !ok
};

/// Renames `db` (if present) and its companions to `<db>.corrupt-<unixTime>`, or to
/// `<db>.corrupt-<unixTime>.<n>` (n = 2, 3, ...) when an earlier file already has that name.
/// All or nothing: when a companion cannot be moved the database is put back and nothing is
/// left half-moved. Syncs the directory so the renames survive a power cut.
QuarantineResult MoveAside(const std::filesystem::path& db, int64_t unixTime);

/// fsync of a directory, so that files created or renamed in it are durable. Best effort.
void SyncDirectory(const std::filesystem::path& dir);

/// `path` with `suffix` appended to its file name ("curveshot.db" + "-wal").
std::filesystem::path WithSuffix(const std::filesystem::path& path, const std::string& suffix);

}  // namespace cs::store_detail
