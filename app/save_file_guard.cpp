#include "app/save_file_guard.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/platform/local_analytics_backend.h"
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

// A device or a pipe (/dev/null, /dev/stdout) may take several outputs; a file may take one.
bool SharedWriteIsFine(const fs::path& target) {
  std::error_code ec;
  const fs::file_status status = fs::status(target, ec);
  return !ec && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

bool Inside(const fs::path& file, const fs::path& dir) {
  const auto [d, f] = std::mismatch(dir.begin(), dir.end(), file.begin(), file.end());
  return d == dir.end() && f != file.end();
}

// "" or what of the game's own files in the data directory `target` (or `given`) would overwrite.
std::string GameFileAt(const fs::path& given, const fs::path& target, const fs::path& dataDir,
                       fs::path& reached) {
  const fs::path db = dataDir / KeyValueStore::kFileName;
  for (const StoreFile& file : kStoreFiles) {
    reached = db;
    reached += file.suffix;
    if (target == reached || SameFile(given, reached)) return file.what;
  }
  reached = dataDir / LocalAnalyticsBackend::kFileName;
  if (target == reached || SameFile(given, reached)) return "the analytics event log";
  reached = dataDir / kShaderCacheDirName;
  if (target == reached || Inside(target, reached)) return "in the shader cache";
  return {};
}

}  // namespace

std::string CheckOutputPaths(std::span<const OutputPath> outputs, const std::string& dataDir) {
  const fs::path data = WriteTarget(dataDir);
  std::vector<fs::path> targets;
  for (const OutputPath& output : outputs) {
    targets.push_back(output.path.empty() ? fs::path() : WriteTarget(fs::path(output.path)));
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    const OutputPath& output = outputs[i];
    if (output.path.empty()) continue;
    const fs::path given(output.path);
    fs::path reached;
    const std::string what = GameFileAt(given, targets[i], data, reached);
    if (!what.empty()) {
      return std::string(output.option) + " '" + std::string(output.path) + "' is " + what + " '" +
             reached.string() + "'; choose another file";
    }
    for (size_t j = 0; j < i; ++j) {
      const OutputPath& earlier = outputs[j];
      if (earlier.path.empty() || SharedWriteIsFine(targets[i])) continue;
      if (targets[i] == targets[j] || SameFile(given, fs::path(earlier.path))) {
        return std::string(output.option) + " '" + std::string(output.path) + "' is the file of " +
               std::string(earlier.option) + " '" + std::string(earlier.path) +
               "': the two would overwrite each other; choose another file";
      }
    }
  }
  return {};
}

}  // namespace cs::app
