/*
 * Loads clips and controllers by name on first request and keeps them in two maps. A lookup tries
 * the cache, then reads the file and hands its text to MakeClip or MakeController, which parse it,
 * fall back to an empty asset on failure, report the problems and store the result. Failures are
 * cached like successes, so a broken or absent file is tried once until Clear. The maps and the
 * problem list are shared by all these calls without locking.
 */
#include "engine/anim/animation_library.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/anim/anim_json.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"

namespace cs {

namespace {

// Names are plain file stems; anything that could climb out of the folder is refused.
bool IsSafeName(std::string_view name) {
  // The empty test must come first because front() needs a character. Two dots are refused
  // anywhere, so \"a..b\" fails too.
  return !name.empty() && name.find("..") == std::string_view::npos && name.front() != '/' &&
         name.find('\\') == std::string_view::npos;
}

}  // namespace

AnimationLibrary::AnimationLibrary(std::string contentDir) : contentDir_(std::move(contentDir)) {}

AnimationLibrary& AnimationLibrary::Shared() {
  static AnimationLibrary library;
  return library;
}

void AnimationLibrary::SetContentDir(std::string contentDir) {
  // Setting the same folder again keeps the cache. The comparison is textual, so \"content\" and
  // \"content/\" count as different folders.
  if (contentDir == contentDir_) return;
  contentDir_ = std::move(contentDir);
  Clear();
}

void AnimationLibrary::Clear() {
  clips_.clear();
  controllers_.clear();
  problems_.clear();
}

std::shared_ptr<const AnimationClip> AnimationLibrary::EmptyClip() {
  // Built on the first call and then shared by all callers; its one second is the default duration
  // of AnimationClip.
  static const std::shared_ptr<const AnimationClip> empty = [] {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "(empty)";
    return clip;
  }();
  return empty;
}

std::string AnimationLibrary::AssetPath(const char* folder, std::string_view name) const {
  return (std::filesystem::path(contentDir_) / folder / (std::string(name) + ".json"))
      .generic_string();
}

// `from` skips lines that were in the list before the current asset: with three old lines and two
// new ones it is 3, and only the last two are logged and stored.
void AnimationLibrary::Report(const std::vector<std::string>& errors, size_t from) {
  for (size_t i = from; i < errors.size(); ++i) {
    log::Error("ANIM: {}", errors[i]);
    problems_.push_back(errors[i]);
  }
}

std::shared_ptr<const AnimationClip> AnimationLibrary::MakeClip(const std::string& name,
                                                                std::string_view text,
                                                                const std::string& path,
                                                                std::vector<std::string>& errors) {
  const size_t first = errors.size();
  // The false argument makes a syntax error return a discarded value instead of throwing. Reading
  // a value as the wrong type can still throw later, which is why ParseClip is called inside a
  // try.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  std::shared_ptr<AnimationClip> clip;
  if (j.is_discarded()) {
    errors.push_back(path + ": /: not valid JSON; the clip animates nothing");
    clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->path = path;
  } else {
    try {
      clip = std::make_shared<AnimationClip>(ParseClip(j, name, path, errors));
    } catch (const nlohmann::json::exception& e) {
      // A value of a type the parser did not expect: report it rather than end the program.
      errors.push_back(path + ": /: unreadable value (" + e.what() + "); the clip animates nothing");
      clip = std::make_shared<AnimationClip>();
      clip->name = name;
      clip->path = path;
    }
  }
  Report(errors, first);
  // A failed parse is stored as well, so later lookups get this object instead of parsing again.
  // An earlier clip of that name is replaced for new lookups, while holders of the old pointer
  // keep theirs.
  clips_[name] = clip;
  return clip;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::MakeController(
    const std::string& name, std::string_view text, const std::string& path,
    std::vector<std::string>& errors) {
  const size_t first = errors.size();
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  std::shared_ptr<AnimatorController> controller;
  if (j.is_discarded()) {
    errors.push_back(path + ": /: not valid JSON; its animators do nothing");
    controller = std::make_shared<AnimatorController>();
    controller->name = name;
    controller->path = path;
  } else {
    // Clips this controller loads report their own problems (through Clip) as they load; only
    // the controller's own lines are reported here.
    std::vector<std::string> own;
    // Lines already in `own` survive an exception; only the controller is replaced by an empty
    // one. They join `errors` before Report runs, so the log and the caller both see them.
    try {
      controller =
          std::make_shared<AnimatorController>(ParseController(j, name, path, *this, own));
    } catch (const nlohmann::json::exception& e) {
      own.push_back(path + ": /: unreadable value (" + e.what() + "); its animators do nothing");
      controller = std::make_shared<AnimatorController>();
      controller->name = name;
      controller->path = path;
    }
    errors.insert(errors.end(), own.begin(), own.end());
  }
  Report(errors, first);
  controllers_[name] = controller;
  return controller;
}

std::shared_ptr<const AnimationClip> AnimationLibrary::Clip(std::string_view name) {
  // A hit may hold nullptr, which records that the name was refused or its file could not be read.
  if (const auto it = clips_.find(name); it != clips_.end()) return it->second;
  const std::string key(name);
  if (!IsSafeName(name)) {
    clips_[key] = nullptr;
    return nullptr;
  }
  const std::string path = AssetPath("clips", name);
  std::string text, reason;
  std::error_code ec;
  // With an error_code the check returns false instead of throwing, so a directory of that name or
  // an unreachable path counts as no clip.
  if (!std::filesystem::is_regular_file(path, ec) || !ReadTextFile(path, text, reason)) {
    clips_[key] = nullptr;  // the state naming it reports it, once per controller
    return nullptr;
  }
  // The list can be dropped on return because MakeClip has already logged its lines and added them
  // to problems_.
  std::vector<std::string> errors;
  return MakeClip(key, text, path, errors);
}

std::shared_ptr<const AnimatorController> AnimationLibrary::Controller(std::string_view name) {
  if (const auto it = controllers_.find(name); it != controllers_.end()) return it->second;
  const std::string key(name);
  // A refused name stands in for the path in the message only; no file is opened for it, and
  // `reason` stays empty, which selects the \"not a controller name\" text.
  const std::string path = IsSafeName(name) ? AssetPath("animators", name) : key;
  std::string text, reason;
  std::vector<std::string> errors;
  if (!IsSafeName(name) || !ReadTextFile(path, text, reason)) {
    errors.push_back(path + ": /: cannot read the controller (" +
                     (reason.empty() ? std::string("not a controller name") : reason) +
                     "); its animators do nothing");
    // Unlike Clip, a failure here gives an asset without states, so callers need no null check.
    // Caching it means the error is reported once.
    auto empty = std::make_shared<AnimatorController>();
    empty->name = key;
    empty->path = path;
    Report(errors, 0);
    controllers_[key] = empty;
    return empty;
  }
  return MakeController(key, text, path, errors);
}

const std::vector<std::string>& AnimationLibrary::LoadAll() {
  namespace fs = std::filesystem;
  // Clips first, so that their problems are listed before the controllers that use them.
  for (const char* folder : {"clips", "animators"}) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened sets `ec` and yields no names. Names are collected and sorted
    // before loading because directory order is unspecified, which keeps the order of problems
    // repeatable.
    for (fs::directory_iterator it(fs::path(contentDir_) / folder, ec), end; !ec && it != end;
         it.increment(ec))
      if (it->path().extension() == ".json") names.push_back(it->path().stem().string());
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
      // The first letter tells \"clips\" from \"animators\"; another folder starting with c would
      // need a different test.
      if (folder[0] == 'c')
        Clip(n);
      else
        Controller(n);
    }
  }
  return problems_;
}

// The problems returned are also logged and kept in problems_. An existing asset of that name is
// replaced in the cache only.
std::vector<std::string> AnimationLibrary::AddClip(const std::string& name, std::string_view json,
                                                   const std::string& path) {
  std::vector<std::string> errors;
  MakeClip(name, json, path, errors);
  return errors;
}

std::vector<std::string> AnimationLibrary::AddController(const std::string& name,
                                                         std::string_view json,
                                                         const std::string& path) {
  std::vector<std::string> errors;
  MakeController(name, json, path, errors);
  return errors;
}

}  // namespace cs
