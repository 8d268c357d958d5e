// Program execution of the virtual PC-9801: a program found along PATH, a
// command line through the command interpreter ($SHELL -c, else /bin/sh -c),
// and replacing the running program. Around a child the user's terminal is
// handed over (Host::release_terminal) and taken back afterwards. While the
// console output is captured (`tee` around a shell-out), a child runs on a
// pseudo-terminal and what it writes goes to the capture's sink.
//
// A program's argument text is split into arguments at blanks, a run in
// double quotes staying one argument, as the MS-DOS C start-up code splits a
// command tail; no shell sees it, so nothing in a name or argument can become
// a command of its own.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/host.h"
#include "platform/pty_capture.h"

namespace tw {

// The argument list of a command tail.
std::vector<std::string> split_command_tail(std::string_view text);

class Processes {
 public:
  static constexpr int kCannotStart = -1;
  virtual ~Processes() = default;
  // Runs name (searched along PATH) with args and waits: its exit status, a
  // signal as 128 + its number, kCannotStart when it could not be started.
  virtual int run_program(std::string_view name, const std::vector<std::string>& args) = 0;
  // Runs a command line through the command interpreter; an empty line starts
  // it interactively. Same results.
  virtual int run_shell(std::string_view command_line) = 0;
  // Replaces the running program by name (searched along PATH, then in
  // also_in_dir when that is not empty) with args; returns only on failure.
  virtual int replace_process(std::string_view name, const std::vector<std::string>& args,
                              const std::string& also_in_dir) = 0;

  // The capture of the console output: until end_capture, what the children
  // write goes to sink, and to the user's terminal as well when let_through.
  // False when no capture can be had; the children then run uncaptured.
  using OutputSink = std::function<void(uint8_t)>;
  virtual bool capture_output(OutputSink sink, bool let_through) = 0;
  // Ends the capture once what the last child wrote has reached the sink.
  virtual void end_capture() = 0;
};

class PosixProcesses final : public Processes {
 public:
  PosixProcesses(Host& host, const Environment& env) : host_(host), env_(env) {}
  int run_program(std::string_view name, const std::vector<std::string>& args) override;
  int run_shell(std::string_view command_line) override;
  int replace_process(std::string_view name, const std::vector<std::string>& args,
                      const std::string& also_in_dir) override;
  bool capture_output(OutputSink sink, bool let_through) override;
  void end_capture() override;

  // The user's terminal as a captured child sees it (its modes and size, keys
  // passed on) and where let-through output goes; -1: none. Standard input
  // and output unless a test says otherwise.
  void use_terminal(int in_fd, int out_fd) {
    user_in_ = in_fd;
    user_out_ = out_fd;
  }

  // The file a program name names: a name with '/' as it is, otherwise the
  // first PATH directory holding an executable of that name (in any case; a
  // DOS .EXE, .COM or .BAT ending may be left off on disk), then in
  // also_in_dir when that is given. Empty: none.
  std::string find_program(std::string_view name, const std::string& also_in_dir = {}) const;
  // The command interpreter: $SHELL, else /bin/sh.
  std::string shell() const;

 private:
  int spawn(const std::string& path, const std::vector<std::string>& argv);
  Host& host_;
  const Environment& env_;
  PtyCapture capture_;
  int user_in_ = 0;
  int user_out_ = 1;
};

}  // namespace tw
