// The modem-line watch: a change reported through its descriptor, a driver
// that refuses the wait, and a stop while the thread is blocked.
#include "platform/linux/lines/modem_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace tw {
namespace {

constexpr int kWaitMs = 5000;

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, kWaitMs) == 1 && (p.revents & POLLIN);
}

// The thread raises its flag just after the descriptor: a reader woken by
// the descriptor may find it only once the thread runs again, which on a
// loaded machine can be long after, so the wait is for time, not for tries.
bool takes_change(ModemWatch& w) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  do {
    if (w.take_change()) return true;
    std::this_thread::yield();
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

bool readable_now(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

// A wait that blocks in read() on a pipe the test writes to: one byte is one
// change, 'x' a refusal. Like the driver's wait it ends with EINTR on a signal.
struct ScriptedDriver {
  int pipe_fds[2] = {-1, -1};
  ScriptedDriver() { EXPECT_EQ(::pipe(pipe_fds), 0); }
  ~ScriptedDriver() {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
  }
  ModemWatch::WaitFn wait() {
    return [fd = pipe_fds[0]] {
      char c = 0;
      if (::read(fd, &c, 1) != 1) return -1;  // errno from read (EINTR when stopped)
      if (c == 'x') {
        errno = EINVAL;
        return -1;
      }
      return 0;
    };
  }
  void send(char c) { ASSERT_EQ(::write(pipe_fds[1], &c, 1), 1); }
};

TEST(ModemWatch, EveryChangeMakesTheDescriptorReadableUntilTaken) {
  ScriptedDriver driver;
  auto watch = ModemWatch::start(driver.wait());
  ASSERT_NE(watch, nullptr);
  EXPECT_FALSE(watch->take_change());
  EXPECT_FALSE(readable_now(watch->fd()));
  for (int round = 0; round < 3; ++round) {
    driver.send('c');
    ASSERT_TRUE(readable(watch->fd())) << round;
    EXPECT_TRUE(takes_change(*watch)) << round;
    EXPECT_FALSE(readable_now(watch->fd())) << round;
    EXPECT_FALSE(watch->take_change()) << round;
  }
  EXPECT_FALSE(watch->refused());
  // Destroyed while its thread is blocked in the wait: the stop signal ends it.
}

TEST(ModemWatch, ADriverThatRefusesTheWaitEndsTheWatch) {
  ScriptedDriver driver;
  auto watch = ModemWatch::start(driver.wait());
  ASSERT_NE(watch, nullptr);
  driver.send('x');
  ASSERT_TRUE(readable(watch->fd()));
  EXPECT_TRUE(takes_change(*watch));
  EXPECT_TRUE(watch->refused());
  EXPECT_FALSE(readable_now(watch->fd()));
}

TEST(ModemWatch, APseudoTerminalRefusesTheDriversWait) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    auto watch = ModemWatch::on_device(slave);
    ASSERT_NE(watch, nullptr);
    ASSERT_TRUE(readable(watch->fd()));
    EXPECT_TRUE(watch->refused());
  }
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace tw
