#include "platform/linux/linux_host.h"

#include <langinfo.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "platform/encoding.h"
#include "platform/keyboard.h"

namespace tw {

namespace {
// Upper bound of one blocking wait: every wait wakes at least this often.
constexpr int64_t kMaxBlockMs = 10;
}  // namespace

LinuxHost::LinuxHost() = default;

LinuxHost::~LinuxHost() { release_terminal(); }

int64_t LinuxHost::now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t LinuxHost::epoch_ms() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void LinuxHost::write_out(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void LinuxHost::print_plain(std::string_view text) {
  std::string out = utf8(text);
  // Newlines of the program's own text are CR LF; a pipe wants LF.
  out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
  write_out(out);
}

bool LinuxHost::take_terminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) return false;
  have_saved_ = true;
  termios raw = saved_;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  write_out("\x1b[?1049h\x1b[H\x1b[2J");
  taken_ = true;
  return true;
}

void LinuxHost::release_terminal() {
  if (!taken_) return;
  write_out("\x1b[0m\x1b[?25h\x1b[?1049l");
  if (have_saved_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  taken_ = false;
}

void LinuxHost::reclaim_terminal() { take_terminal(); }

bool LinuxHost::read_input(Keyboard& kbd) {
  if (!taken_) return false;
  std::array<char, 256> buf;
  bool any = false;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buf.data(), buf.size());
    if (n <= 0) break;
    kbd.type(sjis(std::string_view(buf.data(), static_cast<size_t>(n))));
    any = true;
  }
  return any;
}

void LinuxHost::present(const ScreenView&) {}

void LinuxHost::wait(int64_t deadline_ms, std::span<const int> fds, bool) {
  std::vector<pollfd> p;
  if (taken_) p.push_back(pollfd{STDIN_FILENO, POLLIN, 0});
  for (int fd : fds) p.push_back(pollfd{fd, POLLIN, 0});
  const int64_t now = now_ms();
  const int64_t ms = std::clamp<int64_t>(deadline_ms == kNever ? kMaxBlockMs : deadline_ms - now, 0, kMaxBlockMs);
  ::poll(p.data(), p.size(), static_cast<int>(ms));
}

void LinuxHost::beep() {
  if (taken_) write_out("\a");
}

}  // namespace tw
