/*
 * Sorts Recast's messages by category, logging warnings and keeping the first error.
 */
#include "engine/nav/recast_log_context.h"

#include <string_view>

#include "engine/core/log.h"

namespace cs {

void RecastLogContext::doLog(const rcLogCategory category, const char* msg, const int len) {
  // A negative length would become a huge size_t, so it counts as empty.
  const std::string_view text(msg, len > 0 ? static_cast<size_t>(len) : 0);
  switch (category) {
    case RC_LOG_PROGRESS:
      break;
    case RC_LOG_WARNING:
      log::Warn("NAV: [{}] Recast: {}", owner_, text);
      break;
    case RC_LOG_ERROR:
      if (firstError_.empty()) firstError_ = text;
      break;
  }
}

}  // namespace cs
