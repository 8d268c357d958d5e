// `exec:command`: a program started through /bin/sh -c on a pseudo-terminal
// as the host. CD while it runs; a DTR drop hangs it up (SIGHUP to its
// process group) and the next DTR raise starts it again.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/line.h"
#include "platform/linux/lines/fd_stream.h"

namespace tw {

// Whether the program that a command line starts can be found: its first
// word as a path, or in PATH. True when the line is more than a program and
// its arguments (shell syntax), since only the shell can tell then.
bool program_of_command_exists(std::string_view command);

class ExecLine final : public Line {
 public:
  // The host's window until the port tells the screen's: the rows above the
  // label line.
  static constexpr unsigned short kRows = 24;
  static constexpr unsigned short kCols = 80;
  static constexpr int kExitGraceMs = 200;  // after SIGHUP, before SIGKILL at the end
  static constexpr int64_t kReapEveryMs = 20;  // how often service() asks whether it runs

  explicit ExecLine(std::string command);
  ~ExecLine() override;
  ExecLine(const ExecLine&) = delete;
  ExecLine& operator=(const ExecLine&) = delete;

  // Starts the command; false with a message when no pty or process could be had.
  bool start(std::string& error);
  pid_t pid() const { return pid_; }

  // What write() takes now.
  size_t room() const { return pty_.is_open() ? pty_.room() : FdStream::kQueueMax; }

  int poll_fd() const override { return pty_.fd(); }
  size_t read(std::span<uint8_t> buf) override;
  size_t write(std::span<const uint8_t> bytes) override;
  void wait_writable(int ms) override { pty_.wait_writable(ms); }
  void before_wait() override { pty_.flush_now(); }
  void after_wait() override { pty_.woke(); }
  void set_dtr(bool on) override;
  void set_rts(bool) override {}
  void set_break(bool) override {}
  // The host's size: the program's window at once, LINES / COLUMNS at its
  // next start.
  void set_window(uint16_t cols, uint16_t rows) override;
  bool carrier() const override { return pid_ > 0; }
  bool cts() const override { return true; }
  void service(int64_t now_ms) override;
  int64_t next_deadline() const override;
  std::string status() const override { return status_; }

 private:
  void reap(bool wait);
  void hang_up();
  void tell_end();

  std::string command_;
  FdStream pty_;
  pid_t pid_ = -1;
  unsigned short rows_ = kRows;
  unsigned short cols_ = kCols;
  int64_t last_reap_ms_ = INT64_MIN / 2;
  uint32_t children_seen_ = 0;  // terminal_guard::children_ended() at the last reap
  std::string status_;
  std::string ended_;     // how the program ended, until its last output is read
  bool hung_up_ = false;  // the program's end is our doing
};

}  // namespace tw
