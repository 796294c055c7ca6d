#pragma once
// Recast's build log, routed into the engine log (private to engine/nav).
//
// - Warnings go out at once as "NAV: [owner] Recast: …" warning lines.
// - Errors are held back: the caller adds the first one to its own failure line, so that one
//   failed build reads as one error line naming the surface and the cause.
// - Progress lines are dropped; a build that works is silent.

#include <Recast.h>

#include <string>

namespace cs {

class RecastLogContext final : public rcContext {
 public:
  /// `owner` names what is being built (an object path); it must outlive the context.
  explicit RecastLogContext(const std::string& owner) : rcContext(true), owner_(owner) {
    enableTimer(false);
  }

  /// The first error Recast reported since construction, or "".
  const std::string& firstError() const { return firstError_; }

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override;

 private:
  const std::string& owner_;
  std::string firstError_;
};

}  // namespace cs
