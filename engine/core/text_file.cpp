/*
 * Reads in binary mode, so line endings arrive unchanged, and appends chunks of up to 16384 bytes;
 * those read before an error stay in the caller's text.
 */
#include "engine/core/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cs {

bool ReadTextFile(const std::string& path, std::string& text, std::string& reason) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    reason = std::strerror(errno);
    return false;
  }
  char buffer[16384];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    text.append(buffer, n);
  const bool failed = std::ferror(f) != 0;
  if (failed) reason = std::strerror(errno);
  std::fclose(f);
  return !failed;
}

}  // namespace cs
