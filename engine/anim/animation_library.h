#pragma once
// The animation assets of a content folder, loaded once and cached by name:
//   controllers  <contentDir>/animators/<name>.json
//   clips        <contentDir>/clips/<name>.json
//
// - The program sets the folder once at start, before the first scene is loaded:
//     AnimationLibrary::Shared().SetContentDir(contentDir);   // the same folder as templates
//   and may call LoadAll() right after to refuse broken content before playing. Until it is
//   set the folder is "content" (relative to the working directory).
// - A problem of a file is logged once, as an error line "ANIM: <file>: /pointer: message",
//   when the file is first loaded, and the asset is still usable: a controller that cannot be
//   read has no states (its animators do nothing), a clip with bad keys plays the good ones.
// - Assets are immutable and shared: animators hold shared pointers, so SetContentDir or
//   Clear (which drop the cache) never pull an asset from under a live animator.
// - Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"

namespace cs {

class AnimationLibrary {
 public:
  explicit AnimationLibrary(std::string contentDir = "content");
  AnimationLibrary(const AnimationLibrary&) = delete;
  AnimationLibrary& operator=(const AnimationLibrary&) = delete;

  /// The library every Animator loads from.
  static AnimationLibrary& Shared();

  /// Where assets are read from; a different folder drops the cache.
  void SetContentDir(std::string contentDir);
  const std::string& contentDir() const { return contentDir_; }

  /// The controller of that name; never null (see the fallbacks above).
  std::shared_ptr<const AnimatorController> Controller(std::string_view name);
  /// The clip of that name, or nullptr when there is no such file (its controller reports it).
  std::shared_ptr<const AnimationClip> Clip(std::string_view name);
  /// The 1-second clip without keys that stands in for a missing one.
  static std::shared_ptr<const AnimationClip> EmptyClip();

  /// Loads every controller and clip file of the folder; returns every problem met so far.
  const std::vector<std::string>& LoadAll();
  /// Adds (or replaces) an asset from JSON text rather than a file, for tests and tools;
  /// `path` names it in messages. Returns the problems of that text.
  std::vector<std::string> AddClip(const std::string& name, std::string_view json,
                                   const std::string& path);
  std::vector<std::string> AddController(const std::string& name, std::string_view json,
                                         const std::string& path);
  /// Forgets every asset and problem.
  void Clear();

  /// Every problem reported since the last Clear (or folder change), in order.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  std::string AssetPath(const char* folder, std::string_view name) const;
  // Parses `text` (or reports `readError`) and logs what went wrong.
  std::shared_ptr<const AnimationClip> MakeClip(const std::string& name, std::string_view text,
                                                const std::string& path,
                                                std::vector<std::string>& errors);
  std::shared_ptr<const AnimatorController> MakeController(const std::string& name,
                                                           std::string_view text,
                                                           const std::string& path,
                                                           std::vector<std::string>& errors);
  void Report(const std::vector<std::string>& errors, size_t from);

  std::string contentDir_;
  std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers_;
  std::vector<std::string> problems_;
};

}  // namespace cs
