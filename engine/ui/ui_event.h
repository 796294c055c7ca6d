#pragma once
// A button's click and other UI notices are the engine's plain multicast callbacks.

#include "engine/core/multicast.h"

namespace cs {

using UiEvent = Multicast;

}  // namespace cs
