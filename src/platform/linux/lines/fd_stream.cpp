#include "platform/linux/lines/fd_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tw {

int64_t mono_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string errno_text(std::string_view what, int err) {
  std::string s(what);
  s += ": ";
  s += std::strerror(err);
  return s;
}

void FdStream::reset(int fd) {
  if (fd_ >= 0) {
    flush_now();  // what was queued still goes, as far as the descriptor takes it
    ::close(fd_);
  }
  fd_ = fd;
  out_.clear();
  empty_read_ms_ = kNoEmptyRead;
  now_ms_ = mono_ms();
  err_ = 0;
  socket_ = false;
  if (fd_ < 0) return;
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  struct stat st{};
  socket_ = ::fstat(fd_, &st) == 0 && S_ISSOCK(st.st_mode);
}

ssize_t FdStream::read_some(std::span<uint8_t> buf) {
  if (fd_ < 0) return -1;
  if (empty_read_ms_ == now_ms_) return 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buf.data(), buf.size());
    if (n > 0) {
      empty_read_ms_ = kNoEmptyRead;  // more may follow at once
      return n;
    }
    if (n == 0) {
      err_ = 0;
      return -1;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      empty_read_ms_ = now_ms_;
      return 0;
    }
    err_ = errno;
    return -1;
  }
}

size_t FdStream::send(std::string_view bytes) {
  const size_t n = std::min(bytes.size(), room());
  if (out_.empty() && n > 0) queued_ms_ = now_ms_;
  out_.append(bytes.substr(0, n));
  if (out_.size() >= kWriteBlock && !pushed_back_) flush_now();
  return n;
}

bool FdStream::flush() { return out_.empty() || !due() || flush_now(); }

bool FdStream::flush_now() {
  pushed_back_ = false;
  while (!out_.empty() && fd_ >= 0) {
    // A peer that went away must not end the program with SIGPIPE.
    const ssize_t n = socket_ ? ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL)
                              : ::write(fd_, out_.data(), out_.size());
    if (n > 0) {
      out_.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      queued_ms_ = now_ms_;
      pushed_back_ = true;
      return true;
    }
    err_ = n < 0 ? errno : EIO;
    return false;
  }
  return true;
}

void FdStream::wait_writable(int ms) {
  if (fd_ < 0 || out_.empty()) return;
  if (flush_now() && out_.empty()) return;
  pollfd p{fd_, POLLOUT, 0};
  ::poll(&p, 1, ms);
  flush_now();
}

}  // namespace tw
