// The console capture of a shell-out with a real command on the program
// execution's pseudo-terminal: the output reaches the receive ring, then the
// marker.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/linux/posix_processes.h"
#include "serial/serial_rig.h"

namespace tw {
namespace {

// A serial rig whose programs really run, with no user's terminal to read
// keys from and let-through output going to user_out.
struct CaptureRig : SerialRig {
  PosixProcesses procs{host, m.env};
  explicit CaptureRig(int user_out = -1) {
    procs.use_terminal(-1, user_out);
    m.use_processes(procs);
  }
  // What a shell-out does around its command while capturing.
  int run_captured(const char* command) {
    s.tee_switch();
    const int status = m.processes().run_shell(command);
    s.tee_switch();
    return status;
  }
};

TEST(TeeCapture, CapturedOutputThenTheMarker) {
  struct Case {
    char mode;
    bool shown;
  };
  for (const Case& c : {Case{'*', false}, Case{'+', true}}) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    CaptureRig r(pipe_fds[1]);
    r.s.tee_command(std::string(1, c.mode));
    EXPECT_EQ(r.run_captured("printf 'one\\ntwo\\n'; exit 3"), 3) << c.mode;
    ::close(pipe_fds[1]);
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
  CaptureRig r;
  r.s.tee_command("*");
  EXPECT_EQ(r.run_captured("stty raw; head -c 20000 /dev/zero | tr '\\0' x"), 0);
  EXPECT_EQ(r.s.ring().waiting(), RxRing::kSize - 1);
  const std::string marker(InterruptHooks::kDefaultMarker);
  EXPECT_TRUE(r.take_all() == std::string(RxRing::kSize - 1 - marker.size(), 'x') + marker);  // the marker is kept room for
}

TEST(TeeCapture, WithoutCaptureTheCommandWritesWhereItWould) {
  CaptureRig r;
  EXPECT_EQ(r.run_captured("exit 5"), 5);
  EXPECT_TRUE(r.s.ring().empty());
}

}  // namespace
}  // namespace tw
