#pragma once
// Keeps the program's outputs off the game's own files and off each other. A trace, dump,
// recording, stats or screenshot opened over `curveshot.db` (or the log, journal or
// shared-memory index beside it) would empty the player's progress the moment it is opened;
// over the analytics log it would replace the event history, inside the shader cache a
// compiled program; two outputs on one file interleave into neither. Such paths are refused
// before anything is opened.

#include <span>
#include <string>
#include <string_view>

namespace cs::app {

struct OutputPath {
  std::string_view option;  ///< "--trace", for the message
  std::string_view path;    ///< as given; "" = not asked for, skipped
};

/// Where the program keeps compiled shader programs, inside the data directory.
inline constexpr std::string_view kShaderCacheDirName = "shader-cache";

/// "" when no path in `outputs` reaches one of the game's files in `dataDir` (the save's
/// files, the analytics log, anything in the shader cache) and no two reach the same file;
/// otherwise one line naming the option, the path as given and what it reaches:
///   "--trace 'data/./curveshot.db' is the save database '/home/p/data/curveshot.db'; choose
///   another file"
///   "--dump 'same.x' is the file of --trace 'same.x': the two would overwrite each other;
///   choose another file"
/// Two paths reach the same file when they resolve alike (relative or absolute, ".", "..",
/// symlinks followed, a dangling one included since opening it would create its target), or,
/// when both exist, when they are the same file on disk (a hard link). Several outputs may share
/// a device or a pipe (/dev/null, /dev/stdout). Call it after the data directory exists, so that
/// symlinks in its own path resolve too.
std::string CheckOutputPaths(std::span<const OutputPath> outputs, const std::string& dataDir);

}  // namespace cs::app
