#pragma once
// Hot reload of the level being played (the program's --watch), for designers editing level
// files by hand.
//
// - Polls, between frames and every kPollInterval of the frame loop's unscaled time, the
//   modification time and size of the current level's file and of every file it names (nested
//   templates, template fields), transitively. A steady poll only stats files: no allocation.
// - A file counts as changed once a poll finds it different and the next poll finds it the same
//   (an editor's save may write in pieces), and only if its contents then differ from what the
//   watcher last saw.
// - A change reloads the level in a library of its own, so every file of it is read again; the
//   startup library's parsed copies are never reused. If it loads and passes the level checks
//   (game/devtools/level_validator.h, app/victory_view_check.h), the game scene starts again at
//   that level from the new template, as a fresh start of it would be (HUD on the main menu,
//   time scale 1); window, audio and the saved progress stay.
// - If not, the old level plays on, one error line names the file and the problem, and a
//   banner at the top of the screen shows it until a reload succeeds.
// - A level first played after its files changed (the game moved on to it) is reloaded too.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"

namespace cs {
class SceneManager;
class SceneObject;
class Template;
class TemplateLibrary;
class Text;
class World;
}  // namespace cs

namespace cs::app {

struct GameContent;

/// [Units: ns since the epoch] The clock that file modification times use.
/// NOTE: the precise clock, not the coarse one: kernels with fine-grained file times would
/// stamp a file written just before a coarse reading later than it (a spurious reload). The
/// price is a file saved within one clock tick after the reading that may go unnoticed.
int64_t FileClockNow();

class LevelWatcher {
 public:
  /// [Units: s] Time between polls. [Default: 0.25]
  static constexpr double kPollInterval = 0.25;

  /// `contentReadAt`: FileClockNow() taken before `content` was loaded; files changed since then
  /// are not what the startup library holds. Both references must outlive the watcher.
  LevelWatcher(GameContent& content, SceneManager& scenes, int64_t contentReadAt);
  ~LevelWatcher();
  LevelWatcher(const LevelWatcher&) = delete;
  LevelWatcher& operator=(const LevelWatcher&) = delete;

  /// Call between frames (before the frame runs) with the delta the frame loop steps by.
  void Update(World& world, double deltaSeconds);

 private:
  struct FileState {
    int64_t mtime = 0;  // [Units: ns]
    int64_t size = -1;  // -1: the file is missing
    bool operator==(const FileState&) const = default;
  };
  struct Contents {
    bool present = false;
    size_t hash = 0;
    bool operator==(const Contents&) const = default;
  };
  struct WatchedFile {
    std::string path;      // under the content folder
    std::string fullPath;  // as opened
    FileState seen;
    Contents contents;
    bool contentsKnown = true;  // false: changed before it was watched; reload once settled
    bool settling = false;      // changed at the last poll; waits for one that finds it the same
  };
  /// A level template built by a reload, and when its files were read.
  struct Reloaded {
    const Template* level = nullptr;
    int64_t readAt = 0;
  };

  /// WatchLevel's `loadedAt` for files the watcher has just seen loaded.
  static constexpr int64_t kJustRead = INT64_MAX;

  static Contents ReadContents(const std::string& fullPath);
  void Poll(World& world);
  /// Watches the files of level `index` as they are on disk now. `loadedAt`: when the template
  /// playing was read; files changed since then reload it once they settle.
  void WatchLevel(int32_t index, const std::string& levelPath, int64_t loadedAt);
  void Reload(World& world, int32_t index, std::string levelPath);
  bool Restart(World& world, int32_t index);
  void ShowProblem(World& world, const std::string& message);
  void HideProblem();

  GameContent& content_;
  SceneManager& scenes_;
  int64_t contentReadAt_ = 0;
  double sincePoll_ = 0;
  int32_t watchedIndex_ = -1;
  std::string watchedPath_;
  std::vector<WatchedFile> files_;
  bool reloadDue_ = false;
  // NOTE: reloads never free their libraries: components of the live scene (pools, spawners)
  // may hold templates of any of them. A designer's session makes a few dozen at most.
  std::vector<std::unique_ptr<TemplateLibrary>> libraries_;
  std::map<int32_t, Reloaded> reloaded_;  // level index → its latest good reload
  Ref<SceneObject> banner_;               // persistent, so a scene restart keeps it
  Ref<Text> bannerText_;
};

}  // namespace cs::app
