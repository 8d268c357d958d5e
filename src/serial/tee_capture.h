// The console capture of a shell-out: the command runs on a pseudo-terminal
// whose output is copied into the receive ring (and to the user's terminal
// as well when the output is let through), while the user's keys are passed
// to the command. Used by the shell-out as
//   tee_switch(); fork: child attach_child() + exec, parent relay(); tee_switch();
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>

namespace tw {

class TeeCapture {
 public:
  using Sink = std::function<void(uint8_t)>;
  static constexpr int kPollMs = 50;

  TeeCapture() = default;
  ~TeeCapture() { close(); }
  TeeCapture(const TeeCapture&) = delete;
  TeeCapture& operator=(const TeeCapture&) = delete;

  // A pseudo-terminal set and sized like the user's terminal (user_fd, when
  // it is one). False when none can be had; the command then runs uncaptured.
  bool open(int user_fd, bool let_through, Sink sink);
  void close();
  bool is_open() const { return master_ >= 0; }
  int slave_fd() const { return slave_; }

  // In the child after fork(): the pty becomes its controlling terminal and
  // its standard input, output and error. Async-signal-safe calls only.
  void attach_child() const;
  // Passes keys from user_in to the command and its output into the sink
  // (and to user_out when let through) until the child has ended; returns
  // its wait status, or -1 when it could not be waited for.
  int relay(pid_t child, int user_in, int user_out);
  // Takes what the command wrote and was not yet taken.
  void drain(int user_out);

 private:
  bool copy_output(int user_out);

  int master_ = -1;
  int slave_ = -1;
  bool let_through_ = false;
  Sink sink_;
};

}  // namespace tw
