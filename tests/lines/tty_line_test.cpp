// The tty backend on a socat pseudo-terminal pair: data path, line format,
// the modem-control fallbacks and the lock file.
#include "platform/linux/lines/tty_line.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <iomanip>
#include <termios.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "lines/real_peers.h"
#include "platform/linux/terminal_guard.h"

namespace tw {
namespace {

using peers::LineDriver;

constexpr int kWaitMs = 5000;
constexpr const char* kSocat = "/usr/bin/socat";

struct PtyPair {
  test::TempDir dir;
  std::string a = dir / "ttyA";
  std::string b = dir / "ttyB";
  std::string locks = dir / "lock";
  peers::Child socat{{kSocat, "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b}};
  int far = -1;

  bool up() {
    std::filesystem::create_directory(locks);
    const int64_t end = mono_ms() + kWaitMs;
    while (mono_ms() < end && !(std::filesystem::exists(a) && std::filesystem::exists(b)))
      ::poll(nullptr, 0, 10);
    far = ::open(b.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    return far >= 0;
  }
  ~PtyPair() {
    if (far >= 0) ::close(far);
  }
  // The line on ttyA; nullptr, with why among the test's failures, when it cannot be had.
  std::unique_ptr<TtyLine> open_line() const {
    std::string error;
    auto line = TtyLine::open(a, locks, error);
    EXPECT_NE(line, nullptr) << error;
    return line;
  }
  std::string far_read(size_t want) {
    std::string got;
    const int64_t end = mono_ms() + kWaitMs;
    while (got.size() < want && mono_ms() < end) {
      pollfd p{far, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      char buf[1024];
      const ssize_t n = ::read(far, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
};

std::string every_byte() {
  std::string s(256, '\0');
  for (int i = 0; i < 256; ++i) s[static_cast<size_t>(i)] = static_cast<char>(i);
  return s;
}

TEST(TtyLine, CarriesEveryByteBothWays) {
  if (!peers::have_program(kSocat)) GTEST_SKIP() << "needs socat (scripts/setup --test installs it)";
  PtyPair pair;
  ASSERT_TRUE(pair.up());
  auto line = pair.open_line();
  ASSERT_NE(line, nullptr);
  LineDriver d(*line);
  const std::string all = every_byte();
  d.send(all);
  EXPECT_TRUE(pair.far_read(all.size()) == all);
  ASSERT_EQ(::write(pair.far, all.data(), all.size()), static_cast<ssize_t>(all.size()));
  EXPECT_TRUE(d.run_until([&](const std::string& g) { return g.size() >= all.size(); }, kWaitMs));
  EXPECT_TRUE(d.got() == all);
}

TEST(TtyLine, TermiosFollowsTheUsartFormat) {
  struct Case {
    LineFormat f;
    tcflag_t size;
    bool parenb, parodd, cstopb;
    speed_t speed;
  };
  const Case cases[] = {
      {{9600, 7, 'E', 2}, CS7, true, false, true, B9600},  // one and a half stop bits: two
      {{2400, 8, 'N', 1}, CS8, false, false, false, B2400},
      {{1200, 7, 'O', 1}, CS7, true, true, false, B1200},
      {{300, 5, 'N', 1}, CS5, false, false, false, B300},
      {{76800, 8, 'N', 1}, CS8, false, false, false, B57600},  // no such rate: the one below
  };
  for (const Case& c : cases) {
    termios t{};
    t.c_cflag = CS8 | PARENB | PARODD | CSTOPB | CLOCAL;
    TtyLine::apply_format(t, c.f);
    EXPECT_EQ(t.c_cflag & CSIZE, c.size) << c.f.speed;
    EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parenb) << c.f.speed;
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.parodd) << c.f.speed;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.cstopb) << c.f.speed;
    EXPECT_EQ(::cfgetospeed(&t), c.speed) << c.f.speed;
    EXPECT_TRUE(t.c_cflag & CLOCAL);
  }
}

TEST(TtyLine, OnAPtyTheFormatIsSetAndModemLinesCountAsThere) {
  if (!peers::have_program(kSocat)) GTEST_SKIP() << "needs socat (scripts/setup --test installs it)";
  PtyPair pair;
  ASSERT_TRUE(pair.up());
  auto line = pair.open_line();
  ASSERT_NE(line, nullptr);
  // A pty keeps speed and stop bits (it forces 8 data bits without parity).
  line->set_format(LineFormat{9600, 7, 'E', 2});
  termios t{};
  ASSERT_EQ(::tcgetattr(line->poll_fd(), &t), 0);
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_cflag & HUPCL);  // the line stays up when the program ends
  // A pseudo-terminal has no modem-control lines: CD and CTS count as there,
  // and DTR, RTS and break do nothing harmful.
  line->set_dtr(false);
  line->set_rts(false);
  line->set_break(true);
  line->set_break(false);
  line->set_dtr(true);
  line->service(mono_ms());
  EXPECT_TRUE(line->carrier());
  EXPECT_TRUE(line->cts());
  // With nothing to watch, an idle wait on the line has no reason to wake.
  EXPECT_EQ(line->next_deadline(), INT64_MAX);
  LineDriver d(*line);
  d.send("still");
  EXPECT_EQ(pair.far_read(5), "still");
}

// Exclusive use lasts as long as the line: a pseudo-terminal keeps the mode
// after its last close, and an ordinary user could not open it again.
TEST(TtyLine, ExclusiveUseEndsWithTheLine) {
  if (!peers::have_program(kSocat)) GTEST_SKIP() << "needs socat (scripts/setup --test installs it)";
  PtyPair pair;
  ASSERT_TRUE(pair.up());
  auto line = pair.open_line();
  ASSERT_NE(line, nullptr);
  int exclusive = 0;
  ASSERT_EQ(::ioctl(line->poll_fd(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  line.reset();
  const int fd = ::open(pair.a.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0) << std::strerror(errno);  // EBUSY for an ordinary user while it is left exclusive
  ASSERT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  ::close(fd);
}

TEST(TtyLine, TheLockKeepsASecondUserOut) {
  if (!peers::have_program(kSocat)) GTEST_SKIP() << "needs socat (scripts/setup --test installs it)";
  PtyPair pair;
  ASSERT_TRUE(pair.up());
  std::string error;
  {
    auto first = TtyLine::open(pair.a, pair.locks, error);
    ASSERT_NE(first, nullptr) << error;
    auto second = TtyLine::open(pair.a, pair.locks, error);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(error.find("is in use by process " + std::to_string(::getpid())), std::string::npos) << error;
  }
  // Given back with the line; a lock whose owner is gone is taken over.
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(pair.locks)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 0u);
  UucpLock probe;
  ASSERT_TRUE(probe.acquire(pair.a, pair.locks, error));
  const std::string lock_path = probe.path();
  probe.release();
  {
    std::ofstream stale(lock_path);
    stale << "    999999\n";  // beyond pid_max: nobody
  }
  error.clear();
  auto again = TtyLine::open(pair.a, pair.locks, error);
  EXPECT_NE(again, nullptr) << error;
}

TEST(UucpLockTest, AZombieOrANewcomerUnderTheNumberHoldsNothing) {
  test::TempDir dir;
  const std::string device = dir / "ttyX";
  UucpLock probe;
  std::string error;
  ASSERT_TRUE(probe.acquire(device, dir.path(), error));
  const std::string lock_path = probe.path();
  probe.release();
  const auto lock_for = [&](pid_t pid, time_t age_s) {
    std::ofstream(lock_path) << std::setw(10) << pid << "\n";
    const timeval t[2] = {{::time(nullptr) - age_s, 0}, {::time(nullptr) - age_s, 0}};
    ::utimes(lock_path.c_str(), t);
  };
  // A zombie: exited, not yet waited for.
  const pid_t zombie = ::fork();
  if (zombie == 0) ::_exit(0);
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT);
  lock_for(zombie, 0);
  EXPECT_TRUE(probe.acquire(device, dir.path(), error)) << error;
  probe.release();
  ::waitpid(zombie, nullptr, 0);
  // A live process that started after the lock was written: its number was used again.
  peers::Child newcomer({"sleep", "30"});
  lock_for(newcomer.pid(), 3600);
  EXPECT_TRUE(probe.acquire(device, dir.path(), error)) << error;
  probe.release();
  // The same process with a lock of its own time holds it.
  lock_for(newcomer.pid(), 0);
  EXPECT_FALSE(probe.acquire(device, dir.path(), error));
  EXPECT_NE(error.find("in use by process " + std::to_string(newcomer.pid())), std::string::npos) << error;
}

TEST(UucpLockTest, EveryWayOutRemovesTheLock) {
  test::TempDir dir;
  const std::string device = dir / "ttyY";
  for (const int how : {SIGHUP, SIGTERM, SIGINT, SIGSEGV, 0}) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      const int woken = terminal_guard::install();
      UucpLock lock;
      std::string error;
      const bool ok = lock.acquire(device, dir.path(), error);
      (void)!::write(ready[1], ok ? "y" : "n", 1);
      if (how == 0) std::exit(0);  // exit() runs no destructors of the caller's locals
      // SIGHUP and SIGTERM ask for the way out (the pipe wakes poll() even
      // when the signal came first), which ends as the machine's does.
      pollfd p{woken, POLLIN, 0};
      while (terminal_guard::end_signal() == 0) ::poll(&p, 1, -1);
      terminal_guard::end_by(terminal_guard::end_signal());
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(c, 'y');
    size_t locks = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) locks += e.path().filename().string().starts_with("LCK..");
    if (how != 0) {
      EXPECT_EQ(locks, 1u) << how;
      ::kill(child, how);
    }
    int st = 0;
    ::waitpid(child, &st, 0);
    if (how != 0) {
      EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == how) << how;  // and the signal still ends it
    }
    locks = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) locks += e.path().filename().string().starts_with("LCK..");
    EXPECT_EQ(locks, 0u) << how;
  }
}

}  // namespace
}  // namespace tw
