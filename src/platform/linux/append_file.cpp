#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/control_codes.h"

namespace tw {

bool AppendFile::open(const std::string& posix_path, bool text) {
  close();
  text_ = text;
  overwritten_ = -1;
  int fd = ::open(posix_path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) fd = ::open(posix_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  pos_ = static_cast<uint64_t>(st.st_size);
  // A final Ctrl-Z reads as the end of a text file: writing starts on it.
  char last = 0;
  if (text && pos_ > 0 && ::pread(fd_, &last, 1, static_cast<off_t>(pos_ - 1)) == 1 && last == kSub) {
    --pos_;
    overwritten_ = kSub;
  }
  return true;
}

void AppendFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

AppendFile::Result AppendFile::write(std::string_view bytes, size_t& written) {
  written = 0;
  if (!text_ || bytes.find('\n') == std::string_view::npos) return write_raw(bytes, written);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return write_raw(out, written);
}

AppendFile::Result AppendFile::write_raw(std::string_view bytes, size_t& written) {
  written = 0;
  if (fd_ < 0) return Result::kError;
  while (written < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + written, bytes.size() - written,
                               static_cast<off_t>(pos_));
    if (n > 0) {
      written += static_cast<size_t>(n);
      pos_ += static_cast<uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A full device, a quota or the process's file-size limit: no room.
    const bool full = n == 0 || errno == ENOSPC || errno == EFBIG || errno == EDQUOT;
    return full ? Result::kNoRoom : Result::kError;
  }
  return Result::kOk;
}

bool AppendFile::cut_to(uint64_t size) {
  if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0) return false;
  pos_ = size;
  return true;
}

}  // namespace tw
