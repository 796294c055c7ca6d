#pragma once
// Whole-file reads for data files (templates, clips, controllers, scene lists).

#include <string>

namespace cs {

/// Appends the bytes of `path` to `text`. On failure returns false and says why in `reason`
/// (the system's words: "No such file or directory").
bool ReadTextFile(const std::string& path, std::string& text, std::string& reason);

}  // namespace cs
