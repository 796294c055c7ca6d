#pragma once
// Keeps the program's own outputs off the save. A trace, dump, recording or screenshot opened
// over `curveshot.db`, or over the log, journal or shared-memory index beside it, would empty
// the player's progress the moment it is opened, so such a path is refused before anything is.

#include <span>
#include <string>
#include <string_view>

namespace cs::app {

struct OutputPath {
  std::string_view option;  ///< "--trace", for the message
  std::string_view path;    ///< as given; "" = not asked for, skipped
};

/// "" when no path in `outputs` reaches one of the store's files in `dataDir`; otherwise one
/// line naming the option, the path as given and the file it reaches:
///   "--trace 'data/./curveshot.db' is the save database '/home/p/data/curveshot.db'; choose
///   another file"
/// Two paths reach the same file when they resolve alike (relative or absolute, ".", "..",
/// symlinks followed, a dangling one included since opening it would create its target), or,
/// when both exist, when they are the same file on disk (a hard link). Call it after the data
/// directory exists, so that symlinks in its own path resolve too.
std::string CheckOutputsAvoidSave(std::span<const OutputPath> outputs, const std::string& dataDir);

}  // namespace cs::app
