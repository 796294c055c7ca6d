#pragma once
// Templates (prefabs) and scenes from JSON files under the content folder.
//
// File shapes (see content/README.md):
//   template: {"version": 1, "root": NODE}
//   scene:    {"version": 1, "objects": [NODE, ...]}
//   NODE:     {"name", "tag", "active", "position", "rotation" (Euler degrees), "scale",
//              "components": [{"type", "enabled", "fields": {...}}], "children": [NODE...]}
//          or {"template": "path.json", <the same keys as overrides of its root>,
//              "overrides": {"Path/In/It": {<node keys>, "components": {"Type": {...}}}}}
//
// - Each file is loaded once into an inactive prototype tree; instantiating copies it.
// - References in a file are paths of names from its root ("." is the root itself; in a scene,
//   paths start at a top-level object). A component reference names the object; its first
//   component of the field's type is taken.
// - Loading never throws and never stops at the first problem: every problem of a file is
//   reported as "file: /json/pointer: message", and a file with problems yields no template.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/field_json.h"
#include "engine/core/world.h"

namespace cs {

class TemplateLibrary;

/// A loaded template or scene: its prototype objects, never active.
class Template {
 public:
  const std::string& path() const { return path_; }
  /// The single root of a template (for a scene: the first top-level object).
  const SceneObject& root() const { return *holder_->child(0); }
  size_t rootCount() const { return holder_->childCount(); }
  const SceneObject& root(size_t i) const { return *holder_->child(i); }
  bool isScene() const { return isScene_; }
  /// The inactive object whose children are the roots (a scene is copied through it, so that
  /// references between its top-level objects stay inside the copy).
  const SceneObject& holder() const { return *holder_; }
  /// Levels of objects below the holder: 1 for a lone root, 2 when it has children…
  int height() const { return height_; }

 private:
  friend class TemplateLibrary;
  std::string path_;
  int height_ = 0;
  SceneObject* holder_ = nullptr;  // inactive object in the library's world, parent of the roots
  bool isScene_ = false;
  bool done_ = false;  // built (a reference to a template still building gets it unfinished)
  bool ok_ = false;
};

class TemplateLibrary {
 public:
  /// Deepest object tree a file may build, its nested templates' objects included: a level
  /// nests stages, their actors and the bones of their rigs, far below this.
  static constexpr int kMaxObjectDepth = 64;
  /// Longest chain of templates nesting templates (a file that nests one that nests one…).
  static constexpr int kMaxTemplateChain = 32;

  /// `contentDir` is where relative template paths start.
  TemplateLibrary(const ComponentRegistry& registry, std::string contentDir);
  ~TemplateLibrary();

  const std::string& contentDir() const { return contentDir_; }

  /// Loads `path` (relative to the content folder) and everything it needs, once. On failure
  /// returns nullptr and appends every problem (of this file and those it needs) to `errors`.
  const Template* Load(const std::string& path, std::vector<std::string>& errors);
  /// Hands the prototypes' world to the calling thread: a library loaded on a worker thread is
  /// used on the main thread once the worker has been joined (World::AdoptCallingThread).
  void AdoptCallingThread() { world_.AdoptCallingThread(); }
  /// Starts reading and parsing every .json file below the content folder on `threads`
  /// threads, for the next Load to build from while the rest are still being parsed. A file
  /// that does not read or parse is read again by the Load that needs it and reported exactly
  /// as without this; what that Load does not use is dropped when it returns.
  void Prefetch(int threads);

 private:
  struct Build;  // state of one file's build

  Template* LoadInternal(const std::string& path, std::vector<std::string>& errors,
                         const std::string& from, const std::string& fromPointer);
  void BuildRoots(Build& b, const nlohmann::json& doc);
  SceneObject* BuildNode(Build& b, const nlohmann::json& node, SceneObject* parent,
                         const std::string& pointer);
  void ApplyNodeKeys(Build& b, const nlohmann::json& node, SceneObject& o,
                     const std::string& pointer, bool nested);
  void AddComponents(Build& b, const nlohmann::json& list, SceneObject& o,
                     const std::string& pointer);
  void ApplyOverrides(Build& b, const nlohmann::json& overrides, SceneObject& o,
                      const std::string& pointer);
  void ResolveRefs(Build& b);

  const ComponentRegistry& registry_;
  std::string contentDir_;
  World world_;  // prototypes live here, under inactive holders; it never runs a frame
  std::map<std::string, std::unique_ptr<Template>> templates_;
  std::vector<std::string> loading_;  // files being built, outermost first (cycle check)
  struct Prefetcher;
  std::unique_ptr<Prefetcher> prefetch_;  // files being parsed ahead for the running Load
};

}  // namespace cs
