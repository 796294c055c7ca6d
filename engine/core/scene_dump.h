#pragma once
// One JSON line describing the whole scene at a frame: every object (path, activity, world
// placement) with each component's described fields and live state. Written by `--dump`.

#include <string>

namespace cs {

class World;

/// The dump of `world` as one line of JSON (no trailing newline).
std::string DumpScene(World& world);

}  // namespace cs
