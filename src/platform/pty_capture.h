// The console capture of a child program: it runs on a pseudo-terminal whose
// output goes to a sink (and to the user's terminal as well when the output
// is let through), while the user's keys are passed to it. Used by the POSIX
// program execution as
//   open(); fork: child attach_child() + exec, parent relay(); ...; drain(); close();
#pragma once
#include <cstdint>
#include <functional>

namespace tw {

class PtyCapture {
 public:
  using Sink = std::function<void(uint8_t)>;
  static constexpr int kPollMs = 50;

  PtyCapture() = default;
  ~PtyCapture() { close(); }
  PtyCapture(const PtyCapture&) = delete;
  PtyCapture& operator=(const PtyCapture&) = delete;

  // A pseudo-terminal set and sized like the user's terminal (user_fd, when
  // it is one). False when none can be had; the command then runs uncaptured.
  bool open(int user_fd, bool let_through, Sink sink);
  void close();
  bool is_open() const { return master_ >= 0; }
  bool let_through() const { return let_through_; }

  // In the child after fork(): the pty becomes its controlling terminal and
  // its standard input, output and error. Async-signal-safe calls only.
  void attach_child() const;
  // Passes keys from user_in to the command and its output into the sink
  // (and to user_out when let through) until the child has ended; returns
  // its wait status, or -1 when it could not be waited for.
  int relay(int child, int user_in, int user_out);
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
