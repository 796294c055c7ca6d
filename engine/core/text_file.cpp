#include "engine/core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cs {
namespace {

const char* FileKind(mode_t mode) {
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

}  // namespace

bool ReadTextFile(const std::string& path, std::string& text, std::string& reason,
                  uint64_t maxBytes, std::string_view what) {
  const auto fail = [&](std::string why) {
    reason = std::move(why);
    return false;
  };
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(std::strerror(errno));
  const struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return fail(std::strerror(EISDIR));
  // A device may never end (/dev/zero) and a pipe cannot be sized up front.
  if (!S_ISREG(info.st_mode))
    return fail(std::string(FileKind(info.st_mode)) + ", not a regular file");
  const auto tooLarge = [&] {
    return fail("larger than " + std::to_string(maxBytes >> 20) + " MiB, the limit of " +
                std::string(what));
  };
  if (static_cast<uint64_t>(info.st_size) > maxBytes) return tooLarge();
  // The size is checked again as the bytes come in: the file may grow while it is read.
  const size_t start = text.size();
  text.reserve(start + static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::strerror(errno));
    if (n == 0) break;
    if (text.size() - start + static_cast<size_t>(n) > maxBytes) {
      text.resize(start);
      return tooLarge();
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace cs
