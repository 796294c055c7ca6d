#include "app/level_watcher.h"

#include <sys/stat.h>
#include <time.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/game_world.h"
#include "app/level_check.h"
#include "engine/content/scene_manager.h"
#include "engine/content/template_library.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/text_file.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/flow/game_manager.h"

namespace cs::app {
namespace {

// "a/./b.json" → "a/b.json"; false for paths that leave the content folder (the loader refuses
// those, so there is nothing to watch).
bool ContentPath(const std::string& path, std::string& out) {
  const std::filesystem::path p = std::filesystem::path(path).lexically_normal();
  out = p.generic_string();
  return !path.empty() && !p.is_absolute() && out.rfind("..", 0) != 0;
}

bool NamesJsonFile(std::string_view s) {
  return s.size() > 5 && s.substr(s.size() - 5) == ".json";
}

// Every string of `doc` that names a .json file: nested templates ("template") and template
// fields alike. Taking every such string costs at most a few extra stats.
void CollectJsonNames(const nlohmann::json& doc, std::vector<std::string>& out) {
  std::vector<const nlohmann::json*> stack{&doc};
  while (!stack.empty()) {
    const nlohmann::json* j = stack.back();
    stack.pop_back();
    if (j->is_string()) {
      const std::string& s = j->get_ref<const std::string&>();
      if (NamesJsonFile(s)) out.push_back(s);
    } else if (j->is_structured()) {
      for (const nlohmann::json& child : *j)
        stack.push_back(&child);
    }
  }
}

// `levelPath` and the files it names, transitively, as they are on disk now. A file that is
// missing or not JSON is kept (a designer may be about to fix it) but names nothing.
std::vector<std::string> LevelFiles(const std::string& contentDir, const std::string& levelPath) {
  std::vector<std::string> files;
  std::set<std::string> seen;
  std::deque<std::string> queue{levelPath};
  while (!queue.empty()) {
    std::string path;
    const bool inside = ContentPath(queue.front(), path);
    queue.pop_front();
    if (!inside || !seen.insert(path).second) continue;
    files.push_back(path);
    std::string text, reason;
    if (!ReadTextFile((std::filesystem::path(contentDir) / path).string(), text, reason)) continue;
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) continue;
    std::vector<std::string> names;
    CollectJsonNames(doc, names);
    queue.insert(queue.end(), names.begin(), names.end());
  }
  return files;
}

int64_t StatTime(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

int64_t FileClockNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return StatTime(now);
}

namespace {

// Stats only: this runs every poll of the steady state.
void ReadFileState(const std::string& fullPath, int64_t& mtime, int64_t& size) {
  struct stat st {};
  if (::stat(fullPath.c_str(), &st) != 0) {
    mtime = 0;
    size = -1;
    return;
  }
  mtime = StatTime(st.st_mtim);
  size = static_cast<int64_t>(st.st_size);
}

}  // namespace

// What a file holds, as far as telling a real change from a save of the same text goes.
LevelWatcher::Contents LevelWatcher::ReadContents(const std::string& fullPath) {
  Contents contents;
  std::string text, reason;
  contents.present = ReadTextFile(fullPath, text, reason);
  if (contents.present) contents.hash = std::hash<std::string>{}(text);
  return contents;
}

LevelWatcher::LevelWatcher(GameContent& content, SceneManager& scenes, int64_t contentReadAt)
    : content_(content), scenes_(scenes), contentReadAt_(contentReadAt) {}

LevelWatcher::~LevelWatcher() = default;

void LevelWatcher::Update(World& world, double deltaSeconds) {
  sincePoll_ += deltaSeconds;
  if (sincePoll_ < kPollInterval) return;
  // After a long frame (a debugger stop, a reload) poll once, not once per interval missed.
  sincePoll_ = sincePoll_ >= 2 * kPollInterval ? 0 : sincePoll_ - kPollInterval;
  Poll(world);
}

void LevelWatcher::Poll(World& world) {
  const curveshot::GameManager* game = curveshot::GameManager::Instance();
  if (!game || game->m_Levels.empty()) return;
  const int32_t index = game->CurrentIndexLevel();
  if (index < 0 || index >= static_cast<int32_t>(game->m_Levels.size())) return;
  if (index != watchedIndex_) {
    // The game moved on to another level (or this is the first poll): its template is the
    // startup library's unless a reload made a newer one.
    const auto it = reloaded_.find(index);
    WatchLevel(index, game->m_Levels[index].path,
               it == reloaded_.end() ? contentReadAt_ : it->second.readAt);
    return;  // a file changed before it was watched still settles first
  }
  bool settling = false;
  for (WatchedFile& f : files_) {
    FileState now;
    ReadFileState(f.fullPath, now.mtime, now.size);
    if (!(now == f.seen)) {
      f.seen = now;
      f.settling = settling = true;
      continue;
    }
    if (!f.settling) continue;
    f.settling = false;
    const Contents contents = ReadContents(f.fullPath);
    if (!f.contentsKnown || !(contents == f.contents)) reloadDue_ = true;
    f.contents = contents;
    f.contentsKnown = true;
  }
  // Reload only when no file of the level is still being written.
  if (reloadDue_ && !settling) Reload(world, index, watchedPath_);
}

void LevelWatcher::WatchLevel(int32_t index, const std::string& levelPath, int64_t loadedAt) {
  watchedIndex_ = index;
  watchedPath_ = levelPath;
  reloadDue_ = false;
  files_.clear();
  for (std::string& path : LevelFiles(content_.dir, levelPath)) {
    WatchedFile& f = files_.emplace_back();
    f.path = std::move(path);
    f.fullPath = (std::filesystem::path(content_.dir) / f.path).string();
    ReadFileState(f.fullPath, f.seen.mtime, f.seen.size);
    // Changed (or gone) since the template playing was read: what it holds is unknown.
    if (loadedAt != kJustRead && (f.seen.size < 0 || f.seen.mtime >= loadedAt)) {
      f.contentsKnown = false;
      f.settling = true;
      continue;
    }
    f.contents = ReadContents(f.fullPath);
  }
}

void LevelWatcher::Reload(World& world, int32_t index, std::string levelPath) {
  const int64_t readAt = FileClockNow();
  auto library = std::make_unique<TemplateLibrary>(content_.registry, content_.dir);
  std::vector<std::string> problems;
  const Template* level = library->Load(levelPath, problems);
  // The level checks of tools/validate_levels.
  if (level) problems = CheckLevel(content_, *level, levelPath);
  // What is on disk now is the baseline of the next change, whether it loaded or not.
  WatchLevel(index, levelPath, kJustRead);
  if (!problems.empty()) {
    std::string line = problems.front();
    if (problems.size() > 1) line += " (and " + std::to_string(problems.size() - 1) + " more)";
    log::Error("Hot reload: {} not reloaded, the level as it was plays on: {}", levelPath, line);
    ShowProblem(world, levelPath + " not reloaded:\n" + line);
    return;
  }
  reloaded_[index] = {level, readAt};
  libraries_.push_back(std::move(library));
  if (!Restart(world, index)) return;
  HideProblem();
  log::Info("Hot reload: {} reloaded; the level starts again", levelPath);
}

// The whole game scene starts again, so the HUD, the camera and the result screens are as a
// fresh start of the level has them; the level itself comes from the reloaded template.
bool LevelWatcher::Restart(World& world, int32_t index) {
  std::vector<std::string> errors;
  // The scene's template was loaded and checked at startup, so this cannot fail on content.
  if (!scenes_.LoadScene(world, scenes_.currentScene() < 0 ? 0 : scenes_.currentScene(), errors)) {
    log::Error("Hot reload: the game scene did not start again: {}",
               errors.empty() ? std::string("no reason given") : errors.front());
    return false;
  }
  curveshot::GameManager* game = curveshot::GameManager::Instance();
  if (!game) return false;
  // Every level reloaded so far plays its newest copy, whenever the game gets to it.
  for (const auto& [i, reloaded] : reloaded_)
    if (i < static_cast<int32_t>(game->m_Levels.size()))
      game->m_Levels[i].resolved = reloaded.level;
  game->OverrideStartLevel(index);
  world.time().SetTimeScale(1);
  return true;
}

// A dark strip across the top of the screen, above every other canvas; it takes no touches.
void LevelWatcher::ShowProblem(World& world, const std::string& message) {
  if (!banner_) {
    SceneObject* root = world.CreateObject("Hot Reload Problem");
    root->SetPersistent(true);
    root->AddComponent<Canvas>()->sortOrder = 1000;
    SceneObject* strip = world.CreateObject("Strip", root);
    RectTransform* rect = strip->AddComponent<RectTransform>();
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 1};
    rect->sizeDelta = {0, 360};
    UiImage* back = strip->AddComponent<UiImage>();
    back->color = {0.25f, 0, 0, 0.85f};
    back->raycastTarget = false;
    SceneObject* label = world.CreateObject("Message", strip);
    RectTransform* labelRect = label->AddComponent<RectTransform>();
    labelRect->anchorMin = {0, 0};
    labelRect->anchorMax = {1, 1};
    labelRect->sizeDelta = {-60, -40};
    Text* text = label->AddComponent<Text>();
    text->fontSize = 34;
    text->color = {1, 0.85f, 0.3f, 1};
    text->raycastTarget = false;
    banner_ = root;
    bannerText_ = text;
  }
  if (Text* text = bannerText_.get()) text->SetText(message);
  banner_->SetActive(true);
}

void LevelWatcher::HideProblem() {
  if (SceneObject* banner = banner_.get()) banner->SetActive(false);
}

}  // namespace cs::app
