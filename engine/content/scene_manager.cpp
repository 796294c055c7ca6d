/*
 * Reads the list of scene paths and replaces the running scene in a World, either within one call
 * or one step per render phase. Both routes take a prototype from the TemplateLibrary, copy its
 * inactive holder into the world as a staging object, and end in Swap, which clears the old roots,
 * unpacks the copy and wakes it. A load failure is found before Swap, so the running scene is then
 * left alone. An asynchronous load advances in OnPhase, not in the call that starts it.
 */
#include "engine/content/scene_manager.h"

#include <filesystem>

#include "engine/content/instantiate.h"
#include "engine/core/field_json.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"

namespace cs {

// Paths are appended as they are found, so `scenes` may hold entries even when the result is
// false. Go by the return value, not by the size of the list.
bool ReadSceneList(const std::string& contentDir, std::vector<std::string>& scenes,
                   std::vector<std::string>& errors) {
  const std::string file = "scenes.json";
  const std::string shown = (std::filesystem::path(contentDir) / file).string();
  std::string text, reason;
  if (!ReadTextFile(shown, text, reason)) {
    errors.push_back(shown + ": /: cannot read the scene list: " + reason);
    return false;
  }
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // parse_error, and out_of_range for numbers beyond a double (1e999).
    errors.push_back(shown + ": /: not valid JSON: " + e.what());
    return false;
  }
  if (!doc.is_object()) {
    errors.push_back(shown + ": /: expected {\"version\": 1, \"scenes\": [...]}");
    return false;
  }
  // The result compares error counts, so messages the caller had already collected do not make
  // this file fail.
  const size_t before = errors.size();
  const auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer() || *version != 1)
    errors.push_back(shown + ": /version: expected \"version\": 1");
  const auto list = doc.find("scenes");
  if (list == doc.end() || !list->is_array() || list->empty()) {
    errors.push_back(shown + ": /scenes: expected a non-empty array of scene paths");
    return false;
  }
  for (size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& s = (*list)[i];
    if (!s.is_string()) {
      errors.push_back(shown + ": /scenes/" + std::to_string(i) + ": expected a path");
      continue;
    }
    scenes.push_back(s.get<std::string>());
  }
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "version" && it.key() != "scenes")
      errors.push_back(shown + ": /" + JsonPointerKey(it.key()) + ": unknown key '" + it.key() +
                       "'");
  return errors.size() == before;
}

SceneManager::SceneManager(TemplateLibrary& library, std::vector<std::string> scenes)
    : library_(library), scenes_(std::move(scenes)) {}

bool SceneManager::LoadScene(World& world, int index, std::vector<std::string>& errors) {
  if (index < 0 || static_cast<size_t>(index) >= scenes_.size()) {
    errors.push_back("scenes.json: no scene " + std::to_string(index) + " (there are " +
                     std::to_string(scenes_.size()) + ")");
    return false;
  }
  const Template* scene = library_.Load(scenes_[static_cast<size_t>(index)], errors);
  if (!scene) return false;
  SceneObject* staged = Instantiate(world, scene->holder(), nullptr);
  staged->SetPersistent(true);  // survives its own swap until unpacked
  Swap(world, staged, index);
  return true;
}

// The index is not checked here: a bad one is reported by the next render phase, through failed().
const SceneLoad& SceneManager::LoadSceneAsync(int index) {
  pending_ = std::make_unique<SceneLoad>();
  pending_->index_ = index;
  return *pending_;
}

// The members that are already set tell which step is due: without scene_ the file is loaded,
// without staging_ the copy is made, otherwise the swap runs. A good load takes three render
// phases, with progress 1/3, 2/3 and 1. A finished load stays in pending_, so the reference handed
// out can still be read.
void SceneManager::OnPhase(World& world, FramePhase phase) {
  if (phase != FramePhase::kRender || !pending_ || pending_->done_) return;
  SceneLoad& load = *pending_;
  if (!load.scene_) {
    std::vector<std::string> errors;
    const bool known = load.index_ >= 0 && static_cast<size_t>(load.index_) < scenes_.size();
    load.scene_ =
        known ? library_.Load(scenes_[static_cast<size_t>(load.index_)], errors) : nullptr;
    if (!load.scene_) {
      for (const std::string& e : errors)
        log::Error("{}", e);
      log::Error("SceneManager: scene {} cannot load; staying on the current scene", load.index_);
      load.failed_ = load.done_ = true;
      return;
    }
    load.progress_ = 1.0f / 3.0f;
    return;
  }
  if (!load.staging_) {
    SceneObject* staged = Instantiate(world, load.scene_->holder(), nullptr);
    // The copy waits in the world until a later phase, and a LoadScene in between would otherwise
    // destroy it with the old roots.
    staged->SetPersistent(true);
    load.staging_ = staged;
    load.progress_ = 2.0f / 3.0f;
    return;
  }
  Swap(world, load.staging_.get(), load.index_);
  load.progress_ = 1;
  load.done_ = true;
}

void SceneManager::Swap(World& world, SceneObject* staged, int index) {
  world.DestroyNonPersistent();
  // Unpack everything asleep, then wake the roots in file order.
  std::vector<std::pair<Ref<SceneObject>, bool>> roots;
  // Detaching takes the root out of `staged`, so child(0) is the next one in file order. The flag
  // is saved and cleared before the detach: the inactive parent was what kept the root asleep, and
  // an active root would wake while its siblings are still packed.
  while (staged->childCount() > 0) {
    SceneObject* root = staged->child(0);
    roots.emplace_back(root, root->activeSelf());
    root->SetActive(false);
    root->SetParent(nullptr, false);
  }
  world.DestroyNow(staged);
  // A hook run by waking one root may destroy a later one; its Ref then tests false and it is
  // skipped.
  for (auto& [root, active] : roots)
    if (root) root->SetActive(active);
  current_ = index;
}

}  // namespace cs
