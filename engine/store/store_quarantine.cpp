/*
 * Moves a database and its companion files to a name that nothing else occupies, as one group. The
 * name is chosen first, then the renames are planned, then carried out in order, with the finished
 * ones reversed if one fails. The shared-memory index is removed and the directory synced only
 * once every rename has succeeded.
 */
#include "engine/store/store_quarantine.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>
#include <vector>

namespace cs::store_detail {

namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& p) {
  std::error_code ec;
  // symlink_status: a dangling link still occupies the name.
  return fs::exists(fs::symlink_status(p, ec));
}

bool NameIsFree(const fs::path& base) {
  if (Exists(base)) return false;
  // A free database name is not enough: rename replaces an existing target, so a moved log could
  // overwrite one kept from earlier.
  for (const char* suffix : kMovedCompanions)
    if (Exists(WithSuffix(base, suffix))) return false;
  return true;
}

// The first free name, so a second bad file in the same second never replaces the first.
fs::path FreeAsideName(const fs::path& db, int64_t unixTime) {
  const fs::path base = WithSuffix(db, ".corrupt-" + std::to_string(unixTime));
  if (NameIsFree(base)) return base;
  for (int n = 2;; ++n) {
    const fs::path candidate = WithSuffix(base, "." + std::to_string(n));
    if (NameIsFree(candidate)) return candidate;
  }
}

struct Move {
  fs::path from, to;
};

void Undo(const std::vector<Move>& done) {
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    std::error_code ec;
    fs::rename(it->to, it->from, ec);
  }
}

}  // namespace

fs::path WithSuffix(const fs::path& path, const std::string& suffix) {
  fs::path out = path;
  out += suffix;
  return out;
}

void SyncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

QuarantineResult MoveAside(const fs::path& db, int64_t unixTime) {
  const fs::path aside = FreeAsideName(db, unixTime);
  std::vector<Move> planned;
  // The database is planned first, so done.front() is the database whenever it existed; the result
  // fields below rely on this order.
  if (Exists(db)) planned.push_back({db, aside});
  for (const char* suffix : kMovedCompanions) {
    const fs::path companion = WithSuffix(db, suffix);
    if (Exists(companion)) planned.push_back({companion, WithSuffix(aside, suffix)});
  }

  QuarantineResult result;
  std::vector<Move> done;
  for (const Move& move : planned) {
    std::error_code ec;
    fs::rename(move.from, move.to, ec);
    if (ec) {
      Undo(done);
      result.error = "cannot rename '" + move.from.string() + "': " + ec.message();
      return result;
    }
    done.push_back(move);
  }
  std::error_code ignored;
  // On a failed rename the function has already returned, so the index stays beside the files that
  // were put back.
  fs::remove(WithSuffix(db, kShmSuffix), ignored);
  SyncDirectory(db.parent_path());

  result.ok = true;
  if (!done.empty()) result.movedTo = done.front().to.string();
  // When only a log was present, movedTo already names it and movedLog stays empty.
  if (done.size() > 1 && done.front().from == db && done[1].from == WithSuffix(db, "-wal"))
    result.movedLog = done[1].to.string();
  return result;
}

}  // namespace cs::store_detail
