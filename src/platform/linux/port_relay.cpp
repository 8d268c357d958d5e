#include "platform/linux/port_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <utility>

#include "platform/linux/sigpipe_guard.h"

namespace tw {

namespace {

short poll_once(int fd, short events) {
  if (fd < 0) return 0;
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, 0) > 0 ? p.revents : 0;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Appends everything fd gives without blocking.
void read_all(int fd, std::string& out) {
  std::array<char, PortRelay::kHeld> buf;
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n > 0) out.append(buf.data(), static_cast<size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
}

}  // namespace

PortRelay::~PortRelay() {
  remove_fifos();
  close_fd(master_);
}

// Raw both ways: a transfer program's bytes pass unchanged (most set the
// modes themselves as well).
bool PortRelay::make_raw(const std::string& name) {
  const int slave = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (slave < 0) return false;
  termios t{};
  if (::tcgetattr(slave, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
  }
  ::close(slave);
  return true;
}

bool PortRelay::make_pty() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  const char* name = master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0 ? ::ptsname(master_) : nullptr;
  if (!name || !make_raw(name)) {
    close_fd(master_);
    return false;
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  tty_path_ = name;
  return true;
}

bool PortRelay::make_fifos() {
  std::error_code ec;
  std::string dir = (std::filesystem::temp_directory_path(ec) / "tarnwick-line-XXXXXX").string();
  if (ec || !::mkdtemp(dir.data())) return false;
  const std::string in = dir + "/in";
  const std::string out = dir + "/out";
  dir_ = dir;
  if (::mkfifo(in.c_str(), 0600) == 0) in_path_ = in;
  if (::mkfifo(out.c_str(), 0600) == 0) out_path_ = out;
  if (!out_path_.empty()) {
    out_r_ = ::open(out.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (out_r_ >= 0) out_w_ = ::open(out.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (out_w_ < 0) out_path_.clear();
  }
  return !in_path_.empty() && !out_path_.empty();
}

// What a child wrote that the line has not taken yet is kept for it.
void PortRelay::remove_fifos() {
  close_fd(in_w_);
  if (out_r_ >= 0) read_all(out_r_, to_line_);
  close_fd(out_r_);
  close_fd(out_w_);
  if (dir_.empty()) return;
  ::unlink((dir_ + "/in").c_str());
  ::unlink((dir_ + "/out").c_str());
  ::rmdir(dir_.c_str());
  dir_.clear();
  in_path_.clear();
  out_path_.clear();
}

// The FIFOs are made for each child and removed after it, so that nothing
// is left of them between children, nor when the program ends by a signal
// between them.
ChildPaths PortRelay::start_child() {
  if (master_ < 0) make_pty();
  else make_raw(tty_path_);
  remove_fifos();
  make_fifos();
  child_ = true;
  way_ = Way::None;
  return {tty_path_, in_path_, out_path_};
}

// Somebody has the pseudo-terminal open (with nobody on it the master reads
// as hung up).
bool PortRelay::tty_held() const {
  if (master_ < 0) return false;
  pollfd p{master_, POLLIN, 0};
  return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

// Which way the child reads the host's bytes from now. A FIFO opened for
// writing without blocking succeeds only while it has a reader, and it
// reads as broken once that reader is gone.
PortRelay::Way PortRelay::way_held() {
  if (in_w_ >= 0) {
    if (!(poll_once(in_w_, POLLOUT) & POLLERR)) return Way::Fifo;
  } else if (child_ && !in_path_.empty()) {
    in_w_ = ::open(in_path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (in_w_ >= 0) return Way::Fifo;
  }
  return tty_held() ? Way::Tty : Way::None;
}

bool PortRelay::has_output() {
  return !to_line_.empty() || (poll_once(master_, POLLIN) & POLLIN) || (poll_once(out_r_, POLLIN) & POLLIN);
}

bool PortRelay::in_use() { return (child_ && way_held() != Way::None) || has_output(); }

// The host's bytes that wait unread in a way, taken out of it. A FIFO keeps
// them while the relay holds its writing end, and lets go of them once no
// end of it is open.
std::string PortRelay::pull_back(Way way) {
  std::string back;
  const std::string& path = way == Way::Fifo ? in_path_ : tty_path_;
  if (way == Way::None || path.empty()) return back;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    read_all(fd, back);
    ::close(fd);
  }
  if (way == Way::Fifo) close_fd(in_w_);
  return back;
}

bool PortRelay::fill_to_line() {
  if (!to_line_.empty()) return false;
  std::array<char, kHeld> buf;
  for (const int fd : {master_, out_r_}) {
    if (fd < 0) continue;
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n > 0) {
      to_line_.assign(buf.data(), static_cast<size_t>(n));
      return true;
    }
  }
  return false;
}

bool PortRelay::write_to_child(Line& line) {
  const Way way = way_held();
  if (way != way_) {
    to_child_.insert(0, pull_back(way_));
    way_ = way;
  }
  if (way_ == Way::None) return false;
  if (to_child_.empty()) {
    std::array<uint8_t, kHeld> buf;
    const size_t n = line.read(buf);
    to_child_.assign(reinterpret_cast<const char*>(buf.data()), n);
  }
  if (to_child_.empty()) return false;
  ssize_t w;
  if (way_ == Way::Fifo) {
    const SigpipeGuard guard;  // a reader that has just gone is seen at the next turn
    w = ::write(in_w_, to_child_.data(), to_child_.size());
  } else {
    w = ::write(master_, to_child_.data(), to_child_.size());
  }
  if (w <= 0) return false;
  to_child_.erase(0, static_cast<size_t>(w));
  return true;
}

bool PortRelay::pump(Line& line) {
  bool moved = fill_to_line();
  if (!to_line_.empty()) {
    const size_t w = line.write(std::span(reinterpret_cast<const uint8_t*>(to_line_.data()), to_line_.size()));
    to_line_.erase(0, w);
    moved |= w > 0;
  }
  if (child_) moved |= write_to_child(line);
  return moved;
}

void PortRelay::add_wait_fds(std::vector<int>& fds, const Line& line) {
  if (tty_held()) fds.push_back(master_);
  if (out_r_ >= 0) fds.push_back(out_r_);
  if (child_ && way_ != Way::None && to_child_.empty() && line.poll_fd() >= 0) fds.push_back(line.poll_fd());
}

std::string PortRelay::take_back() {
  to_child_.insert(0, pull_back(way_));
  way_ = Way::None;
  if (!child_) remove_fifos();
  return std::exchange(to_child_, {});
}

}  // namespace tw
