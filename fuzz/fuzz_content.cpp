#include "fuzz/fuzz_content.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/anim/animation_library.h"
#include "engine/content/builtin_components.h"
#include "engine/core/component_registry.h"
#include "game/game_components.h"

namespace cs::fuzz {

namespace fs = std::filesystem;

namespace {

std::string gRemoveAtExit;

void RemoveFolder() {
  std::error_code ignored;
  fs::remove_all(gRemoveAtExit, ignored);
}

}  // namespace

void QuietLogs() {
  // Loaders log a line per bad asset; thousands of runs a second would drown libFuzzer's own
  // report. Listeners (none here) would still see them.
  ::setenv("CURVESHOT_LOG_QUIET", "1", 1);
}

FuzzContent& FuzzContent::Get() {
  static FuzzContent content;
  return content;
}

FuzzContent::FuzzContent() {
  // One folder per process: libFuzzer's -jobs and -fork run several processes side by side.
  const fs::path dir = fs::temp_directory_path() / ("curveshot-fuzz-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const fs::directory_entry& entry : fs::directory_iterator(CURVESHOT_CONTENT_DIR))
    fs::create_symlink(fs::absolute(entry.path()), dir / entry.path().filename());
  dir_ = dir.string();
  gRemoveAtExit = dir_;
  std::atexit(RemoveFolder);
  AnimationLibrary::Shared().SetContentDir(dir_);
}

void FuzzContent::Write(const std::string& file, std::string_view text) const {
  const fs::path path = fs::path(dir_) / file;
  // A shipped entry of that name is a link into the source tree: never write through it.
  fs::remove(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) Fail("cannot write the input to " + path.string());
}

const ComponentRegistry& FuzzContent::registry() const {
  static const std::unique_ptr<ComponentRegistry> registry = [] {
    auto r = std::make_unique<ComponentRegistry>();
    RegisterEngineComponents(*r);
    curveshot::RegisterGameComponents(*r);
    return r;
  }();
  return *registry;
}

void Fail(std::string_view what) {
  std::fprintf(stderr, "fuzz: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace cs::fuzz
