#pragma once
// Whole-file reads for everything the program reads from disk: content (templates, clips,
// controllers, materials, fonts, sprite sheets, the scene list), input scripts, watched files.
//
// Contract
// - Only a regular file is read. A FIFO, a device (a link to /dev/zero), a socket or a
//   directory is refused without waiting: the open never blocks (a FIFO with no writer would
//   hang start-up) and nothing is read from it.
// - A file larger than `maxBytes` is refused before its bytes are read, and again if it grows
//   past the limit while being read; memory stays bounded by the limit.
// - Failures are values: false, with `reason` in words ready to follow "<path>: cannot read: "
//   ("No such file or directory", "a pipe, not a regular file", "larger than 16 MiB, the limit
//   of a content file").

#include <cstdint>
#include <string>
#include <string_view>

namespace cs {

/// The limit of one content file (a level, a template, a clip, a font): the largest shipped is
/// under 1 MiB.
inline constexpr uint64_t kMaxContentFileBytes = 16u << 20;

/// Appends the bytes of `path` to `text` (see the contract above). `what` names the kind of
/// file in the size refusal ("a content file", "an input script").
bool ReadTextFile(const std::string& path, std::string& text, std::string& reason,
                  uint64_t maxBytes = kMaxContentFileBytes,
                  std::string_view what = "a content file");

}  // namespace cs
