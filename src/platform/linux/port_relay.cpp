#include "platform/linux/port_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <span>

namespace tw {

// Raw both ways: a transfer program's bytes pass unchanged (most set the
// modes themselves as well).
bool PortRelay::make_raw(const char* name) {
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (slave < 0) return false;
  termios t{};
  if (::tcgetattr(slave, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
  }
  ::close(slave);
  return true;
}

// Asked for before each child: the modes a child before it left (or a
// killed one could not put back) are not the next one's.
const std::string& PortRelay::path() {
  if (master_ >= 0) {
    make_raw(path_.c_str());
    return path_;
  }
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  const char* name = master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0 ? ::ptsname(master_) : nullptr;
  if (!name || !make_raw(name)) {
    close();
    return path_;
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  path_ = name;
  return path_;
}

void PortRelay::close() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  path_.clear();
  to_child_.clear();
  to_line_.clear();
}

// With nobody on the other end the master reads as hung up.
bool PortRelay::child_side_open() const {
  pollfd p{master_, POLLIN, 0};
  return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

bool PortRelay::busy() {
  if (master_ < 0) return false;
  if (!to_line_.empty() || !to_child_.empty()) return true;
  if (child_side_open()) return true;
  // What the child wrote just before it closed the device is still readable.
  pollfd p{master_, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

bool PortRelay::pump(Line& line) {
  if (master_ < 0) return false;
  bool moved = false;
  std::array<uint8_t, kHeld> buf;
  if (to_line_.empty()) {
    const ssize_t n = ::read(master_, buf.data(), buf.size());
    if (n > 0) to_line_.assign(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
  }
  if (!to_line_.empty()) {
    const size_t w = line.write(std::span(reinterpret_cast<const uint8_t*>(to_line_.data()), to_line_.size()));
    to_line_.erase(0, w);
    moved |= w > 0;
  }
  if (to_child_.empty() && child_side_open()) {
    const size_t n = line.read(buf);
    if (n > 0) to_child_.assign(reinterpret_cast<const char*>(buf.data()), n);
  }
  if (!to_child_.empty()) {
    const ssize_t w = ::write(master_, to_child_.data(), to_child_.size());
    if (w > 0) {
      to_child_.erase(0, static_cast<size_t>(w));
      moved = true;
    } else if (w < 0 && errno == EIO) {
      to_child_.clear();  // the child has gone: nobody reads it now
    }
  }
  return moved;
}

}  // namespace tw
