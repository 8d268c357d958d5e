// A child program on a pseudo-terminal of ours. As the console capture its
// output goes to a sink (and to the user's terminal as well when the output
// is let through), while the user's keys are passed to it:
//   open(); fork: child attach_child() + exec, parent relay(); ...; drain(); close();
// As the DOS console the caller reads its output and writes its keys:
//   open_console(); fork: child attach_child() + exec; parent release_slave(),
//   read_output() / write_input() until the child has ended; close();
#pragma once
#include <cstdint>
#include <functional>
#include <span>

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
  // A pseudo-terminal with the system's usual modes (echo, line editing,
  // signal keys) and the given size.
  bool open_console(unsigned short rows, unsigned short cols);
  int master() const { return master_; }
  // The parent's copy of the child's side goes, so the child's end shows.
  void release_slave();
  // What the child wrote (without blocking); 0: nothing now or no child side.
  size_t read_output(std::span<uint8_t> buf);
  void write_input(std::span<const uint8_t> bytes);
  void close();
  bool is_open() const { return master_ >= 0; }
  bool let_through() const { return let_through_; }

  // In the child after fork(): the pty becomes its controlling terminal and
  // its standard input, output and error. Async-signal-safe calls only.
  void attach_child() const;
  // Passes keys from user_in to the command and its output into the sink
  // (and to user_out when let through) until the child has ended; returns
  // its wait status, or -1 when it could not be waited for. between is
  // called at every turn with the descriptors to wait on (the machine's
  // service, which does the waiting).
  int relay(int child, int user_in, int user_out, const std::function<void(std::span<const int>)>& between);
  // A second taker of everything the child writes while it is set.
  void set_mirror(Sink mirror) { mirror_ = std::move(mirror); }
  // Takes what the command wrote and was not yet taken.
  void drain(int user_out);

 private:
  bool copy_output(int user_out);

  int master_ = -1;
  int slave_ = -1;
  bool let_through_ = false;
  Sink sink_;
  Sink mirror_;
};

}  // namespace tw
