#include "engine/render/distance_fog.h"

#include <algorithm>

namespace cs {

float DistanceFog::Amount(float distance) const {
  const float start = std::max(startDistance, 0.0f);
  // The renderer passes the same range to its shaders.
  const float range = std::max(endDistance - start, 1e-4f);
  return std::clamp((distance - start) / range, 0.0f, 1.0f);
}

}  // namespace cs
