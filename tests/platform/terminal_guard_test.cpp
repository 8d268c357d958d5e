#include "platform/linux/terminal_guard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tw {
namespace {

namespace tg = terminal_guard;

// The handlers are process-wide, so the checks run in a child of their own;
// its exit code has one bit per failed check.
int guard_checks() {
  int failed = 0;
  const int fd = tg::install();
  if (fd < 0) return 1;
  pollfd p{fd, POLLIN, 0};
  // A run of many tests in one process forks this child from a parent that
  // may have had signals of its own: start from nothing.
  tg::take_signals();
  tg::drain_pipe();
  if (tg::take_signals() != 0) failed |= 2;  // nothing flagged: the pipe is not even read
  raise(SIGWINCH);
  raise(SIGUSR1);
  if (tg::take_signals() != (tg::kResized | tg::kDump)) failed |= 4;
  if (tg::take_signals() != 0 || ::poll(&p, 1, 0) != 1) failed |= 8;  // reported once; the pipe wakes poll()
  tg::drain_pipe();
  if (::poll(&p, 1, 0) != 0) failed |= 64;
  const uint32_t before = tg::children_ended();
  const pid_t pid = ::fork();
  if (pid == 0) _exit(0);
  ::waitpid(pid, nullptr, 0);
  if (tg::children_ended() == before) failed |= 16;
  if (tg::take_signals() != tg::kChild || ::poll(&p, 1, 0) != 1) failed |= 32;
  return failed;
}

TEST(TerminalGuard, FlaggedSignalsAreTakenOnceThePipeOnlyWakesAndAnEndedChildIsCounted) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(guard_checks());
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits)";
}

// SIGTERM and SIGHUP ask for the way out: flagged, the signal kept, the
// process still there; a second one ends it at once, as by default.
int end_checks(int sig) {
  int failed = 0;
  tg::install();
  tg::take_signals();
  tg::drain_pipe();
  if (tg::end_signal() != 0) failed |= 1;
  raise(sig);
  if (tg::take_signals() != tg::kEndAsked) failed |= 2;
  if (tg::end_signal() != sig) failed |= 4;
  const pid_t again = ::fork();
  if (again == 0) {
    raise(sig);
    _exit(0);
  }
  int status = 0;
  if (::waitpid(again, &status, 0) != again || !WIFSIGNALED(status) || WTERMSIG(status) != sig) failed |= 8;
  return failed;
}

TEST(TerminalGuard, TermAndHupAskForTheWayOutAndASecondOneEndsAtOnce) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(end_checks(sig));
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << sig;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits) for signal " << sig;
  }
}

}  // namespace
}  // namespace tw
