#include "app/save_file_guard.h"

#include <filesystem>
#include <system_error>

#include "engine/store/key_value_store.h"

namespace cs::app {
namespace {

namespace fs = std::filesystem;

// Linux gives up on a chain of more links than this (ELOOP); so do we.
constexpr int kMaxLinkHops = 40;

// The file that opening `path` for writing would reach. Symlinks at the end of the path are
// followed by hand, because weakly_canonical stops at one whose target does not exist yet;
// the rest of the path resolves through weakly_canonical (realpath for the part that exists).
fs::path WriteTarget(const fs::path& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  if (ec) p = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  const fs::path resolved = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : resolved;
}

struct StoreFile {
  const char* suffix;
  const char* what;
};

constexpr StoreFile kStoreFiles[] = {
    {"", "the save database"},
    {"-wal", "the save database's write-ahead log"},
    {"-shm", "the save database's shared-memory index"},
    {"-journal", "the save database's journal"},
};

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;  // false (with ec set) unless both exist
}

}  // namespace

std::string CheckOutputsAvoidSave(std::span<const OutputPath> outputs, const std::string& dataDir) {
  const fs::path db = WriteTarget(fs::path(dataDir) / KeyValueStore::kFileName);
  for (const OutputPath& output : outputs) {
    if (output.path.empty()) continue;
    const fs::path given(output.path);
    const fs::path target = WriteTarget(given);
    for (const StoreFile& file : kStoreFiles) {
      fs::path protectedFile = db;
      protectedFile += file.suffix;
      if (target == protectedFile || SameFile(given, protectedFile)) {
        return std::string(output.option) + " '" + std::string(output.path) + "' is " + file.what +
               " '" + protectedFile.string() + "'; choose another file";
      }
    }
  }
  return {};
}

}  // namespace cs::app
