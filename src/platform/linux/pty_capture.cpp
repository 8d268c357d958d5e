#include "platform/linux/pty_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

namespace tw {

namespace {
constexpr unsigned short kDefaultRows = 25;
constexpr unsigned short kDefaultCols = 80;

void write_all(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}
}  // namespace

bool PtyCapture::open(int user_fd, bool let_through, Sink sink) {
  close();
  let_through_ = let_through;
  sink_ = std::move(sink);
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return false;
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    close();
    return false;
  }
  const char* name = ::ptsname(master_);
  slave_ = name ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (slave_ < 0) {
    close();
    return false;
  }
  termios t{};
  winsize ws{kDefaultRows, kDefaultCols, 0, 0};
  if (user_fd >= 0 && ::isatty(user_fd)) {
    if (::tcgetattr(user_fd, &t) == 0) ::tcsetattr(slave_, TCSANOW, &t);
    winsize u{};
    if (::ioctl(user_fd, TIOCGWINSZ, &u) == 0 && u.ws_row > 0 && u.ws_col > 0) ws = u;
  }
  ::ioctl(slave_, TIOCSWINSZ, &ws);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  return true;
}

bool PtyCapture::open_console(unsigned short rows, unsigned short cols) {
  close();
  let_through_ = false;
  sink_ = nullptr;
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return false;
  const char* name = ::grantpt(master_) == 0 && ::unlockpt(master_) == 0 ? ::ptsname(master_) : nullptr;
  slave_ = name ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (slave_ < 0) {
    close();
    return false;
  }
  winsize ws{rows > 0 ? rows : kDefaultRows, cols > 0 ? cols : kDefaultCols, 0, 0};
  ::ioctl(slave_, TIOCSWINSZ, &ws);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  return true;
}

void PtyCapture::release_slave() {
  if (slave_ >= 0) ::close(slave_);
  slave_ = -1;
}

size_t PtyCapture::read_output(std::span<uint8_t> buf) {
  if (master_ < 0) return 0;
  ssize_t n;
  while ((n = ::read(master_, buf.data(), buf.size())) < 0 && errno == EINTR) {
  }
  return n > 0 ? static_cast<size_t>(n) : 0;
}

void PtyCapture::write_input(std::span<const uint8_t> bytes) {
  if (master_ >= 0) write_all(master_, bytes.data(), bytes.size());
}

void PtyCapture::close() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
  slave_ = master_ = -1;
}

void PtyCapture::attach_child() const {
  if (slave_ < 0) return;
  ::setsid();
  ::ioctl(slave_, TIOCSCTTY, 0);
  ::dup2(slave_, STDIN_FILENO);
  ::dup2(slave_, STDOUT_FILENO);
  ::dup2(slave_, STDERR_FILENO);
}

bool PtyCapture::copy_output(int user_out) {
  std::array<uint8_t, 4096> buf;
  const ssize_t n = ::read(master_, buf.data(), buf.size());
  if (n <= 0) return false;
  if (sink_)
    for (ssize_t i = 0; i < n; ++i) sink_(buf[static_cast<size_t>(i)]);
  if (mirror_)
    for (ssize_t i = 0; i < n; ++i) mirror_(buf[static_cast<size_t>(i)]);
  if (let_through_ && user_out >= 0) write_all(user_out, buf.data(), static_cast<size_t>(n));
  return true;
}

int PtyCapture::relay(int child, int user_in, int user_out,
                      const std::function<void(std::span<const int>)>& between) {
  if (master_ < 0) return -1;
  // Only the command keeps the slave open, so its end shows on the master.
  release_slave();
  termios saved{};
  const bool raw = user_in >= 0 && ::isatty(user_in) && ::tcgetattr(user_in, &saved) == 0;
  if (raw) {
    termios t = saved;
    ::cfmakeraw(&t);
    ::tcsetattr(user_in, TCSANOW, &t);
  }
  int status = -1;
  for (;;) {
    std::array<pollfd, 2> p{pollfd{master_, POLLIN, 0}, pollfd{user_in, POLLIN, 0}};
    const nfds_t count = user_in >= 0 ? 2 : 1;
    if (::poll(p.data(), count, between ? 0 : kPollMs) > 0) {
      if (p[0].revents & POLLIN) copy_output(user_out);
      if (count == 2 && (p[1].revents & POLLIN)) {
        std::array<uint8_t, 256> keys;
        const ssize_t n = ::read(user_in, keys.data(), keys.size());
        if (n > 0) write_all(master_, keys.data(), static_cast<size_t>(n));
      }
    }
    if (between) {
      const std::array<int, 2> fds{master_, user_in};
      between(std::span<const int>(fds.data(), count));
    }
    const pid_t r = ::waitpid(child, &status, WNOHANG);
    if (r == child) break;
    if (r < 0 && errno != EINTR) {
      status = -1;
      break;
    }
  }
  drain(user_out);
  if (raw) ::tcsetattr(user_in, TCSANOW, &saved);
  return status;
}

void PtyCapture::drain(int user_out) {
  if (master_ < 0) return;
  while (copy_output(user_out)) {
  }
}

}  // namespace tw
