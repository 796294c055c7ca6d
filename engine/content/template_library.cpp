/*
 * Turns JSON files into inactive prototype trees in a private World and keeps one Template per
 * normalized path. LoadInternal parses a file, builds its objects through BuildRoots, BuildNode
 * and ApplyNodeKeys, and then binds the references collected on the way in ResolveRefs. It calls
 * itself for nested templates and for template fields, with loading_ as the stack of files under
 * construction. Problems go to one shared error vector, and a file is good if that vector did not
 * grow during its build. Prefetch may run first to parse files on other threads; the object trees
 * themselves are built on the thread that calls Load.
 */
#include "engine/content/template_library.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "engine/content/instantiate.h"
#include "engine/core/field_json.h"
#include "engine/core/text_file.h"

namespace cs {

// Lives on the stack of one LoadInternal call and is passed by reference. `context` keeps a
// pointer to `refs`, so a copied or moved Build would still collect references into the old one.
struct TemplateLibrary::Build {
  Template* target;
  std::string file;
  std::vector<std::string>* errors;
  std::vector<PendingRef> refs;
  FieldReadContext context;
  SceneObject* scope = nullptr;  // where reference paths start
};

namespace {

// Compared for equality, so a file with a higher or lower version is an error too.
constexpr int kFormatVersion = 1;

// "a/./b.json" → "a/b.json"; false for paths that leave the content folder.
bool NormalizeContentPath(const std::string& path, std::string& out) {
  // Normalizing first brings inner steps to the front: "a/../b.json" becomes "b.json" and passes,
  // while "a/../../b.json" becomes "../b.json" and is refused. The result is also the key for
  // templates_, loading_ and the prefetched files, so different spellings of a path share one
  // Template.
  const std::filesystem::path p = std::filesystem::path(path).lexically_normal();
  out = p.generic_string();
  return !path.empty() && !p.is_absolute() && out.rfind("..", 0) != 0;
}

// `out` is written after all three numbers have been read, so a bad array leaves it unchanged.
bool ReadVec3(const nlohmann::json& j, Vec3& out) {
  if (!j.is_array() || j.size() != 3) return false;
  Vec3 v;
  for (int i = 0; i < 3; ++i)
    if (!JsonToFloat(j[static_cast<size_t>(i)], v[i])) return false;
  out = v;
  return true;
}

Component* FindComponent(SceneObject& o, std::string_view key) {
  // "Type" is the first component of that type, "Type#2" the third.
  size_t index = 0;
  std::string_view type = key;
  if (const size_t hash = key.find('#'); hash != std::string_view::npos) {
    type = key.substr(0, hash);
    index = static_cast<size_t>(std::atoi(std::string(key.substr(hash + 1)).c_str()));
  }
  for (size_t i = 0; i < o.componentCount(); ++i) {
    Component* c = o.component(i);
    // The countdown moves on type matches alone, thanks to the short circuit. For "Type#2" the
    // index is 2, 1 and then 0 at the first, second and third match, and the third is returned.
    if (c && c->typeName() == type && index-- == 0) return c;
  }
  return nullptr;
}

// Objects between `o` and its file's holder (the holder is the only object without a
// parent in the library's world), counting `o`; 0 for the holder.
int DepthBelowHolder(const SceneObject& o) {
  int depth = 0;
  for (const SceneObject* p = &o; p->parent(); p = p->parent())
    ++depth;
  return depth;
}

// Levels of the tree under `root`, counting it; walked with its own stack.
int SubtreeHeight(const SceneObject& root) {
  int height = 0;
  std::vector<std::pair<const SceneObject*, int>> stack{{&root, 1}};
  while (!stack.empty()) {
    auto [o, level] = stack.back();
    stack.pop_back();
    height = std::max(height, level);
    for (size_t i = 0; i < o->childCount(); ++i)
      stack.push_back({o->child(i), level + 1});
  }
  return height;
}

}  // namespace

TemplateLibrary::TemplateLibrary(const ComponentRegistry& registry, std::string contentDir)
    : registry_(registry), contentDir_(std::move(contentDir)) {}

// The empty `from` marks a request from outside, so errors about the path itself name the path
// instead of a referring file. Dropping the prefetcher joins its threads, so the return may wait
// for files they are still parsing.
const Template* TemplateLibrary::Load(const std::string& path, std::vector<std::string>& errors) {
  const Template* t = LoadInternal(path, errors, "", "");
  // What the build did not use is not kept: a later Load reads the files as they are then.
  prefetch_.reset();
  return t;
}

// Files parsed ahead by a few threads while the build runs: the build takes a file when it gets
// to it, waits for one being parsed, and parses one not started yet itself.
struct TemplateLibrary::Prefetcher {
  struct File {
    std::string path;  // as the build names it: relative to the content folder
    enum class State { kWaiting, kParsing, kDone } state = State::kWaiting;
    std::optional<nlohmann::json> doc;  // kDone and parsed
  };
  // `dir`, the length of `files` and the paths are fixed before the threads start and read without
  // the lock. The states, the documents and `next` are guarded by `mutex`.
  std::string dir;
  std::vector<File> files;  // biggest first, so that no thread ends on a long one
  std::mutex mutex;
  std::condition_variable done;
  size_t next = 0;
  // std::thread rather than jthread: the page's standard library has no jthread (and the page
  // never prefetches).
  std::vector<std::thread> pool;

  // Problems are reduced to nullopt without a message, because the build reads such a file again
  // and words the error itself.
  static std::optional<nlohmann::json> Parse(const std::string& full) {
    std::string text, reason;
    if (!ReadTextFile(full, text, reason)) return std::nullopt;
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
  }
  void Work() {
    std::unique_lock lock(mutex);
    while (next < files.size()) {
      // The reference stays valid while the lock is released, since `files` does not change size
      // once the threads run.
      File& f = files[next++];
      if (f.state != File::State::kWaiting) continue;
      // Claiming the file under the lock keeps the build from parsing it too. The lock is then
      // released for the slow part, so that other threads can claim files and Take can look things
      // up.
      f.state = File::State::kParsing;
      lock.unlock();
      std::optional<nlohmann::json> doc = Parse((std::filesystem::path(dir) / f.path).string());
      lock.lock();
      f.doc = std::move(doc);
      f.state = File::State::kDone;
      done.notify_all();
    }
  }
  // The parsed document of `path`, or nullopt when it is not one of the files or did not parse
  // (the caller then reads it and reports what is wrong).
  std::optional<nlohmann::json> Take(const std::string& path) {
    std::unique_lock lock(mutex);
    auto it =
        std::find_if(files.begin(), files.end(), [&](const File& f) { return f.path == path; });
    if (it == files.end()) return std::nullopt;
    if (it->state == File::State::kWaiting) {
      // The claim makes a worker that reaches this entry skip it. The document goes straight to
      // the caller and is not stored in the entry.
      it->state = File::State::kParsing;
      lock.unlock();
      std::optional<nlohmann::json> doc = Parse((std::filesystem::path(dir) / path).string());
      lock.lock();
      it->state = File::State::kDone;
      return doc;
    }
    done.wait(lock, [&] { return it->state == File::State::kDone; });
    // The document is moved out, so a second Take of the same path gives nullopt and its caller
    // would read the file.
    return std::exchange(it->doc, std::nullopt);
  }
  ~Prefetcher() {
    {
      std::lock_guard lock(mutex);
      // The lock must be released before the joins below: a worker needs it to store its last
      // result and leave the loop.
      next = files.size();  // the threads stop after the file they are on
    }
    for (std::thread& t : pool)
      t.join();
  }
};

// Defined here because destroying prefetch_ needs the complete Prefetcher, which the header only
// declares.
TemplateLibrary::~TemplateLibrary() = default;

// With zero threads the files are still listed, and Take parses them on the calling thread. If the
// directory walk fails part way, the files it missed are read by the build in the ordinary way.
void TemplateLibrary::Prefetch(int threads) {
  namespace fs = std::filesystem;
  auto p = std::make_unique<Prefetcher>();
  p->dir = contentDir_;
  std::vector<std::pair<uintmax_t, std::string>> bySize;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(contentDir_, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code sizeError;
    if (it->path().extension() != ".json" || !it->is_regular_file(sizeError)) continue;
    const uintmax_t size = it->file_size(sizeError);
    // The relative path with forward slashes has the form NormalizeContentPath produces, which is
    // what Take compares against. A file whose size cannot be read counts as 0 and sorts to the
    // end.
    bySize.emplace_back(sizeError ? 0 : size,
                        it->path().lexically_relative(contentDir_).generic_string());
  }
  std::sort(bySize.begin(), bySize.end(), std::greater<>());
  for (auto& [size, path] : bySize)
    p->files.push_back({std::move(path), Prefetcher::File::State::kWaiting, std::nullopt});
  // The threads get the raw pointer because `p` is moved into prefetch_ below; the Prefetcher
  // itself stays at its address. They start after `files` is complete.
  for (int k = 0; k < threads; ++k)
    p->pool.emplace_back([raw = p.get()] { raw->Work(); });
  prefetch_ = std::move(p);
}

Template* TemplateLibrary::LoadInternal(const std::string& path, std::vector<std::string>& errors,
                                        const std::string& from, const std::string& fromPointer) {
  // Blames the place that asked for the file: "<from>: <pointer>: message" for a nested request,
  // "<path>: message" for a direct one.
  auto refer = [&](const std::string& message) {
    errors.push_back((from.empty() ? path : from + ": " + fromPointer) + ": " + message);
  };
  std::string file;
  if (!NormalizeContentPath(path, file)) {
    refer("template path '" + path + "' must stay inside the content folder");
    return nullptr;
  }
  // Must come before the lookup in templates_, where a file under construction is already listed
  // and would be handed out half built. With a, b and c in loading_, a request for b reports "b ->
  // c -> b".
  for (size_t i = 0; i < loading_.size(); ++i) {
    if (loading_[i] != file) continue;
    std::string chain;
    for (size_t k = i; k < loading_.size(); ++k)
      chain += loading_[k] + " -> ";
    refer("cycle of nested templates: " + chain + file);
    return nullptr;
  }
  if (auto it = templates_.find(file); it != templates_.end()) {
    // A template that refers to itself (a spawner of its own kind) gets itself, unfinished;
    // one that failed earlier has reported its problems already.
    Template* known = it->second.get();
    return !known->done_ || known->ok_ ? known : nullptr;
  }

  auto owned = std::make_unique<Template>();
  Template* t = owned.get();
  t->path_ = file;
  // Registered before the build, so that a self-reference finds it and a failed file is not built
  // again. The map owns the Template through a pointer, so `t` stays valid while nested loads add
  // entries.
  templates_[file] = std::move(owned);

  const size_t errorsBefore = errors.size();
  // Sets done_ on every way out, the early returns included. A failed file left with done_ false
  // would look like one still building, and the lookup above would return it as usable.
  struct MarkDone {
    Template* t;
    ~MarkDone() { t->done_ = true; }
  } markDone{t};
  Build b{t, file, &errors, {}, {file, &errors, nullptr}, nullptr};
  b.context.refs = &b.refs;

  nlohmann::json doc;
  // Nullopt also covers files that were not prefetched or did not parse; reading them here is what
  // produces the error message.
  if (std::optional<nlohmann::json> pre = prefetch_ ? prefetch_->Take(file) : std::nullopt) {
    doc = std::move(*pre);
  } else {
    std::string text, reason;
    if (!ReadTextFile((std::filesystem::path(contentDir_) / file).string(), text, reason)) {
      errors.push_back(file + ": /: cannot read: " + reason);
      return nullptr;
    }
    try {
      doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
      // parse_error, and out_of_range for numbers beyond a double (1e999).
      errors.push_back(file + ": /: not valid JSON: " + e.what());
      return nullptr;
    }
  }
  // Checked before the build, which recurses along the nesting of the document.
  if (std::string at; !JsonDepthWithin(doc, kMaxJsonDepth, at)) {
    errors.push_back(file + ": " + at + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                     " levels");
    return nullptr;
  }
  if (!doc.is_object()) {
    errors.push_back(file + ": /: expected an object with \"version\" and \"root\" or \"objects\"");
    return nullptr;
  }

  // This file is not on the stack yet, so with a limit of 32 the 32nd file of a chain sees 31
  // entries and passes, and the 33rd is refused.
  if (loading_.size() >= static_cast<size_t>(kMaxTemplateChain)) {
    refer("templates nest more than " + std::to_string(kMaxTemplateChain) +
          " files deep; flatten the chain");
    return nullptr;
  }
  t->holder_ = world_.CreateObject(file);
  // Set before any child exists, so the objects built below it are never active in the hierarchy.
  t->holder_->SetActive(false);
  loading_.push_back(file);
  // A wrong version does not stop the build, so the other problems of the file are reported in the
  // same run.
  if (!doc.contains("version") || doc["version"] != kFormatVersion)
    b.context.Error("/version", "expected \"version\": " + std::to_string(kFormatVersion));
  // NOTE: every value is type-checked before it is read, so nothing below should throw; the
  // catch is the last line of defence that turns a missed case into an error, not an abort.
  try {
    BuildRoots(b, doc);
  } catch (const nlohmann::json::exception& e) {
    b.context.Error("/", std::string("unreadable value: ") + e.what());
  }
  // Reached after a caught exception too, which keeps the stack balanced. It must precede
  // ResolveRefs: with the file still listed, a template field naming its own file would be
  // reported as a cycle.
  loading_.pop_back();
  // The holder counts as a level in SubtreeHeight, so a lone root gives 2 - 1 = 1. Set before
  // ResolveRefs, because a file loaded from there may nest this one and check its height.
  t->height_ = SubtreeHeight(*t->holder_) - 1;
  // An empty "objects" array ends up here as well. The error count is checked so that a root that
  // failed to build is not reported a second time as missing.
  if (t->holder_->childCount() == 0 && errors.size() == errorsBefore)
    b.context.Error("/", "expected \"root\" (a template) or \"objects\" (a scene)");

  // In a scene the search starts at the holder, so the first name of a path is a top-level object;
  // in a template it starts at the root, which makes "." the root itself.
  b.scope = t->isScene_ || t->holder_->childCount() == 0 ? t->holder_ : t->holder_->child(0);
  // Waits for the finished tree, since a reference may name an object that is built after the
  // component holding it.
  ResolveRefs(b);
  if (!t->isScene_ && t->holder_->childCount() > 1)
    b.context.Error("/root", "a template has exactly one root");
  // The vector is shared with nested loads, so a problem in a file first loaded from here fails
  // this one too.
  t->ok_ = errors.size() == errorsBefore;
  return t->ok_ ? t : nullptr;
}

void TemplateLibrary::BuildRoots(Build& b, const nlohmann::json& doc) {
  Template* t = b.target;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& key = it.key();
    if (key == "version") continue;
    if (key == "root") {
      BuildNode(b, it.value(), t->holder_, "/root");
    } else if (key == "objects" && it.value().is_array()) {
      t->isScene_ = true;
      for (size_t i = 0; i < it.value().size(); ++i)
        BuildNode(b, it.value()[i], t->holder_, "/objects/" + std::to_string(i));
    } else {
      b.context.Error("/" + JsonPointerKey(key), key == "objects" ? "expected an array of objects"
                                                                  : "unknown key '" + key + "'");
    }
  }
}

// Returns nullptr after reporting a problem; the callers ignore the result, because the error
// alone makes the file fail and the siblings should still be checked.
SceneObject* TemplateLibrary::BuildNode(Build& b, const nlohmann::json& node, SceneObject* parent,
                                        const std::string& pointer) {
  if (!node.is_object()) {
    b.context.Error(pointer, "expected an object");
    return nullptr;
  }
  // Derived from the parent chain instead of a counter passed down, so it is also right for
  // children that an override adds deep inside a nested copy. A root has depth 1.
  const int depth = DepthBelowHolder(*parent) + 1;
  if (depth > kMaxObjectDepth) {
    b.context.Error(pointer,
                    "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels here");
    return nullptr;
  }
  if (auto it = node.find("template"); it != node.end()) {
    if (!it->is_string()) {
      b.context.Error(pointer + "/template", "expected a template path");
      return nullptr;
    }
    const std::string path = it->get<std::string>();
    const Template* nested = LoadInternal(path, *b.errors, b.file, pointer + "/template");
    if (!nested) {
      // Needed even though the nested load reports its own problems: a file that failed in an
      // earlier load adds no message now, and without this one the current file would pass as
      // good.
      b.context.Error(pointer + "/template", "nested template '" + path + "' did not load");
      return nullptr;
    }
    if (nested->isScene() || nested->rootCount() != 1) {
      b.context.Error(pointer + "/template", "'" + path + "' is a scene, not a template");
      return nullptr;
    }
    // The nested root takes this node's own level, hence the - 1. At depth 63 a template of height
    // 2 reaches 62 + 2 = 64 and fits; height 3 would reach 65.
    if (depth - 1 + nested->height() > kMaxObjectDepth) {
      b.context.Error(pointer + "/template", "'" + path +
                                                 "' placed here nests objects deeper than " +
                                                 std::to_string(kMaxObjectDepth) + " levels");
      return nullptr;
    }
    // The changes below go to this copy, so the prototype stays as its file describes it for other
    // users.
    SceneObject* o = Instantiate(world_, nested->root(), parent);
    ApplyNodeKeys(b, node, *o, pointer, true);
    return o;
  }
  SceneObject* o = world_.CreateObject("Object", parent);
  ApplyNodeKeys(b, node, *o, pointer, false);
  return o;
}

// `nested` selects the accepted keys: a plain node lists new components in an array, while a copy
// from a template changes existing ones by name. ApplyOverrides passes true for its targets as
// well.
void TemplateLibrary::ApplyNodeKeys(Build& b, const nlohmann::json& node, SceneObject& o,
                                    const std::string& pointer, bool nested) {
  // nlohmann::json iterates object keys in sorted order, not file order. On a nested node
  // "addComponents" and "children" therefore come before "components" and "overrides", which can
  // then reach what the same node has just added.
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    const std::string at = pointer + "/" + JsonPointerKey(key);
    Vec3 vec;
    if (key == "name" || key == "tag") {
      if (!v.is_string()) {
        b.context.Error(at, "expected a string");
        continue;
      }
      key == "name" ? o.SetName(v.get<std::string>()) : o.SetTag(v.get<std::string>());
    } else if (key == "active") {
      if (!v.is_boolean())
        b.context.Error(at, "expected true or false");
      else
        o.SetActive(v.get<bool>());
    } else if (key == "position" || key == "rotation" || key == "scale") {
      if (!ReadVec3(v, vec)) {
        b.context.Error(at, "expected [x, y, z]");
        continue;
      }
      Transform& t = o.transform();
      if (key == "position")
        t.SetLocalPosition(vec);
      else if (key == "rotation")
        t.SetLocalEulerAngles(vec);
      else
        t.SetLocalScale(vec);
    } else if (key == "children") {
      if (!v.is_array()) {
        b.context.Error(at, "expected an array of objects");
        continue;
      }
      for (size_t i = 0; i < v.size(); ++i)
        BuildNode(b, v[i], &o, at + "/" + std::to_string(i));
    } else if (key == "components" && !nested) {
      AddComponents(b, v, o, at);
    } else if (key == "overrides" && nested) {
      ApplyOverrides(b, v, o, at);
    } else if (key == "template" && nested) {
      continue;
    } else if (key == "components" && nested) {
      // Overrides reach a nested template's components through "overrides".
      ApplyOverrides(b, nlohmann::json{{".", {{"components", v}}}}, o, pointer);
    } else if (key == "addComponents" && nested) {
      // A placed rig or model often needs a driver the shared template does not carry.
      AddComponents(b, v, o, at);
    } else {
      b.context.Error(at, "unknown key '" + key + "'");
    }
  }
}

void TemplateLibrary::AddComponents(Build& b, const nlohmann::json& list, SceneObject& o,
                                    const std::string& pointer) {
  if (!list.is_array()) {
    b.context.Error(pointer, "expected an array of components");
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const nlohmann::json& entry = list[i];
    const std::string at = pointer + "/" + std::to_string(i);
    // The presence test must come first: operator[] on a const JSON object requires the key to
    // exist.
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
      b.context.Error(at, "expected {\"type\": \"ComponentName\", \"fields\": {...}}");
      continue;
    }
    const std::string type = entry["type"].get<std::string>();
    std::unique_ptr<Component> c = registry_.Create(type);
    if (!c) {
      b.context.Error(at + "/type", "unknown component type '" + type + "'");
      continue;
    }
    Component* added = o.AddComponent(std::move(c));
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      const std::string key = it.key();
      if (key == "type") continue;
      if (key == "enabled" && it.value().is_boolean()) {
        added->SetEnabled(it.value().get<bool>());
      } else if (key == "fields") {
        // Values are written into the attached component. References cannot be bound yet and are
        // collected through b.context into b.refs for ResolveRefs.
        FieldsFromJson(
            it.value(), [added](FieldVisitor& v) { added->DescribeFields(v); }, at + "/fields",
            b.context);
      } else {
        b.context.Error(at + "/" + JsonPointerKey(key),
                        key == "enabled" ? "expected true or false" : "unknown key '" + key + "'");
      }
    }
  }
}

void TemplateLibrary::ApplyOverrides(Build& b, const nlohmann::json& overrides, SceneObject& o,
                                     const std::string& pointer) {
  if (!overrides.is_object()) {
    b.context.Error(pointer, "expected an object of \"path\": {changes}");
    return;
  }
  // A bad entry is reported and skipped, so the remaining overrides are still checked. With
  // {"Arm/Hand": {"active": false}} the object at that path below `o` is switched off.
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    const std::string at = pointer + "/" + JsonPointerKey(it.key());
    SceneObject* target = it.key() == "." ? &o : o.Find(it.key());
    if (!target) {
      b.context.Error(at, "no object '" + it.key() + "' in the nested template");
      continue;
    }
    if (!it.value().is_object()) {
      b.context.Error(at, "expected an object of changes");
      continue;
    }
    // A copy, because "components" is removed from it below and the document is const.
    nlohmann::json keys = it.value();
    if (auto comps = keys.find("components"); comps != keys.end()) {
      if (!comps->is_object()) {
        b.context.Error(at + "/components", "expected {\"ComponentName\": {fields}}");
      } else {
        for (auto c = comps->begin(); c != comps->end(); ++c) {
          const std::string cat = at + "/components/" + JsonPointerKey(c.key());
          Component* component = FindComponent(*target, c.key());
          if (!component) {
            b.context.Error(cat, "no component '" + c.key() + "' on '" + it.key() + "'");
            continue;
          }
          FieldsFromJson(
              c.value(), [component](FieldVisitor& v) { component->DescribeFields(v); }, cat,
              b.context);
        }
      }
      // ApplyNodeKeys would send a remaining "components" key back here as an override of ".",
      // without end. It is removed after a type error too.
      keys.erase("components");
    }
    ApplyNodeKeys(b, keys, *target, at, true);
  }
}

void TemplateLibrary::ResolveRefs(Build& b) {
  // A template loaded inside the loop has its own Build and its own refs, so this vector does not
  // grow while it is walked. Paths given in overrides also start at this file's scope, not at the
  // nested template's root.
  for (const PendingRef& ref : b.refs) {
    if (ref.field.kind == FieldKind::kTemplate) {
      TemplateRef& out = ref.field.as<TemplateRef>();
      out.path = ref.path;
      // May return a template whose build has not finished, such as this very file; the pointer
      // stays valid because templates_ owns the object.
      out.resolved = LoadInternal(ref.path, *b.errors, b.file, ref.pointer);
      if (!out.resolved) b.context.Error(ref.pointer, "cannot use template '" + ref.path + "'");
      continue;
    }
    SceneObject* target = ref.path == "." ? b.scope : b.scope->Find(ref.path);
    // In a scene "." leads to the holder, which is not one of the scene's objects and so cannot be
    // referred to.
    if (!target || target == b.target->holder_) {
      b.context.Error(ref.pointer, "dangling reference '" + ref.path + "': no such object");
      continue;
    }
    if (ref.field.kind == FieldKind::kObjectRef) {
      ref.field.as<RefBase>().Reset(target);
      continue;
    }
    Component* found = nullptr;
    // Stops at the first component the field accepts, so a later one of the same type on that
    // object cannot be chosen by a path.
    for (size_t i = 0; i < target->componentCount() && !found; ++i) {
      Component* c = target->component(i);
      if (c && ref.field.accepts(c)) found = c;
    }
    if (!found) {
      b.context.Error(ref.pointer,
                      "object '" + ref.path + "' has no " + std::string(ref.field.typeName));
      continue;
    }
    ref.field.as<RefBase>().Reset(found);
  }
}

}  // namespace cs
