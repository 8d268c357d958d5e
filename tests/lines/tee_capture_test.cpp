// The console capture of a shell-out with a real command on its
// pseudo-terminal: the output reaches the receive ring, then the marker.
#include "serial/tee_capture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "serial/serial_rig.h"

namespace tw {
namespace {

// What a shell-out does around its command while capturing.
int run_captured(InterruptHooks& hooks, const char* command, int user_out) {
  hooks.tee_switch();
  TeeCapture& cap = hooks.capture();
  if (!cap.is_open()) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    cap.attach_child();
    ::execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const int status = cap.relay(pid, -1, user_out);
  hooks.tee_switch();
  return status;
}

TEST(TeeCapture, CapturedOutputThenTheMarker) {
  struct Case {
    char mode;
    bool shown;
  };
  for (const Case& c : {Case{'*', false}, Case{'+', true}}) {
    SerialRig r;
    r.s.tee_command(std::string(1, c.mode));
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const int status = run_captured(r.s.interrupt_hooks(), "printf 'one\\ntwo\\n'; exit 3", pipe_fds[1]);
    ::close(pipe_fds[1]);
    EXPECT_TRUE(WIFEXITED(status)) << c.mode;
    EXPECT_EQ(WEXITSTATUS(status), 3) << c.mode;
    // Through a terminal, as MS-DOS output would be: CR LF line ends.
    EXPECT_EQ(r.take_all(), "one\r\ntwo\r\nReturn of the Q.X.\r\n") << c.mode;
    char buf[64];
    const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
    ::close(pipe_fds[0]);
    EXPECT_EQ(n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(),
              c.shown ? "one\r\ntwo\r\n" : "")
        << c.mode;
    EXPECT_FALSE(r.s.interrupt_hooks().capture_installed());
  }
}

TEST(TeeCapture, OutputBeyondTheRingKeepsTheFirstAndTheMarkerAndLetsTheCommandFinish) {
  SerialRig r;
  r.s.tee_command("*");
  const int status = run_captured(r.s.interrupt_hooks(), "stty raw; head -c 20000 /dev/zero | tr '\\0' x", -1);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(r.s.ring().waiting(), RxRing::kSize - 1);
  const std::string marker(InterruptHooks::kDefaultMarker);
  EXPECT_TRUE(r.take_all() == std::string(RxRing::kSize - 1 - marker.size(), 'x') + marker);  // the marker is kept room for
}

}  // namespace
}  // namespace tw
