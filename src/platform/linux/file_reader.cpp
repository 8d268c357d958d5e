#include "platform/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace tw {

namespace {

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

FileRead refused(FileRead::Result r, std::string_view name, std::string_view why) {
  FileRead out;
  out.result = r;
  out.note = std::string(name) + ": " + std::string(why);
  return out;
}

std::string too_large(size_t cap) { return "too large (at most " + std::to_string(cap) + " bytes), not read"; }

}  // namespace

FileRead read_input_file(const std::string& posix_path, std::string_view shown_name, size_t cap,
                         const std::function<bool()>& go_on) {
  // Non-blocking, so that a FIFO put in the file's place cannot hold the open.
  const FdCloser fd{::open(posix_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (fd.fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return refused(FileRead::kUnreadable, shown_name, "cannot be read");
  }
  struct stat st{};
  if (::fstat(fd.fd, &st) != 0) return refused(FileRead::kUnreadable, shown_name, "cannot be read");
  if (!S_ISREG(st.st_mode)) return refused(FileRead::kNotRegular, shown_name, "not a regular file, not read");
  if (static_cast<uint64_t>(st.st_size) > cap) return refused(FileRead::kTooLarge, shown_name, too_large(cap));
  FileRead out;
  // A file that says it is small may still grow while read (or be one of
  // the kernel's, which say 0): the cap holds whatever the size said.
  std::array<char, 8192> buf;
  size_t since_asked = 0;
  for (;;) {
    const ssize_t n = ::read(fd.fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return refused(FileRead::kUnreadable, shown_name, "cannot be read");
    if (n == 0) break;
    out.text.append(buf.data(), static_cast<size_t>(n));
    if (out.text.size() > cap) return refused(FileRead::kTooLarge, shown_name, too_large(cap));
    since_asked += static_cast<size_t>(n);
    if (since_asked >= kInputFileChunk) {
      since_asked = 0;
      if (go_on && !go_on()) return refused(FileRead::kStopped, shown_name, "reading stopped");
    }
  }
  out.result = FileRead::kRead;
  return out;
}

int open_regular_for_update(const std::string& posix_path) {
  const int fd = ::open(posix_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace tw
