// tw_modem: the built-in Hayes modem served on a pseudo-terminal, for a
// program that talks to a modem through a serial device (Tarnwick's tty
// line, an external dialer). Usage: tw_modem LINK [HOME]
// LINK becomes a symbolic link to the pty's device; HOME holds QXMODEM.DIR
// (the current directory when not given). A pty has no modem-control lines,
// so the modem's carrier is kept in the file LINK.lines ("CD=1" or "CD=0"),
// which Tarnwick's tty line reads for a device without them; DTR does not
// cross (hang up with +++ and ATH). Ends on SIGINT or SIGTERM.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/lines/fd_stream.h"
#include "platform/linux/lines/modem_line.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

constexpr size_t kChunk = 4096;
constexpr int kIdleWaitMs = 100;

bool write_all(int fd, const uint8_t* data, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, kIdleWaitMs);
      continue;
    }
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

void write_lines_file(const std::string& path, bool cd) {
  const std::string tmp = path + ".new";
  if (FILE* f = std::fopen(tmp.c_str(), "w")) {
    std::fputs(cd ? "CD=1\n" : "CD=0\n", f);
    std::fclose(f);
    std::rename(tmp.c_str(), path.c_str());  // a reader sees the old state or the new, whole
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: tw_modem LINK [HOME]\n");
    return 2;
  }
  const std::string link = argv[1];
  const std::string home = argc > 2 ? argv[2] : ".";
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    std::perror("tw_modem: pseudo-terminal");
    return 1;
  }
  const std::string slave_name = ::ptsname(master);
  // The modem keeps the device open itself, so that the programs that open
  // and close it in turn (a dialer, then Tarnwick again) never hang it up.
  const int slave = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios tio{};
  if (slave < 0 || ::tcgetattr(slave, &tio) != 0) {
    std::perror("tw_modem: pseudo-terminal device");
    return 1;
  }
  ::cfmakeraw(&tio);
  ::tcsetattr(slave, TCSANOW, &tio);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  ::unlink(link.c_str());
  if (::symlink(slave_name.c_str(), link.c_str()) != 0) {
    std::perror("tw_modem: link");
    return 1;
  }
  const std::string lines_file = link + ".lines";
  struct sigaction sa{};
  sa.sa_handler = on_signal;
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  tw::ModemLine modem(home);
  modem.set_dtr(true);
  bool cd = modem.carrier();
  write_lines_file(lines_file, cd);
  std::printf("%s\n", slave_name.c_str());
  std::fflush(stdout);

  std::array<uint8_t, kChunk> buf{};
  std::string from_dte;  // bytes the modem has not taken yet
  while (!g_stop) {
    const int64_t now = tw::mono_ms();
    modem.service(now);
    if (from_dte.size() < kChunk) {
      const ssize_t n = ::read(master, buf.data(), buf.size());
      if (n > 0) from_dte.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
    }
    if (!from_dte.empty()) {
      const size_t taken =
          modem.write(std::span(reinterpret_cast<const uint8_t*>(from_dte.data()), from_dte.size()));
      from_dte.erase(0, taken);
    }
    bool moved = false;
    for (size_t n; (n = modem.read(buf)) > 0;) {
      moved = true;
      if (!write_all(master, buf.data(), n)) break;
    }
    if (modem.carrier() != cd) {
      cd = modem.carrier();
      write_lines_file(lines_file, cd);
    }
    if (moved) continue;
    std::array<pollfd, 2> fds{{{master, POLLIN, 0}, {modem.poll_fd(), POLLIN, 0}}};
    const int64_t deadline = modem.next_deadline();
    int wait = kIdleWaitMs;
    if (!from_dte.empty()) wait = 5;  // the modem takes more as its line drains
    if (deadline != INT64_MAX) wait = static_cast<int>(std::clamp<int64_t>(deadline - tw::mono_ms(), 0, wait));
    ::poll(fds.data(), fds[1].fd >= 0 ? 2 : 1, wait);
  }
  ::unlink(link.c_str());
  ::unlink(lines_file.c_str());
  return 0;
}
