// Program execution on Linux: fork/exec with PATH search, $SHELL -c (else
// /bin/sh -c), exec in place of the program; a child on the user's terminal,
// or on a pseudo-terminal of ours (the DOS console, the capture).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/host.h"
#include "platform/linux/pty_capture.h"
#include "platform/processes.h"

namespace tw {

class PosixProcesses final : public Processes {
 public:
  PosixProcesses(Host& host, const Environment& env) : host_(host), env_(env) {}
  int run_program(std::string_view name, const std::vector<std::string>& args,
                  ChildScreen screen = ChildScreen::Terminal) override;
  int run_shell(std::string_view command_line, ChildScreen screen = ChildScreen::Terminal) override;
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
  int spawn(const std::string& path, const std::vector<std::string>& argv, ChildScreen screen);
  int wait_on_console(int pid);
  int wait_on_terminal(int pid, bool captured);
  void pause_on_terminal();
  void write_user(std::string_view sjis_text);
  Host& host_;
  const Environment& env_;
  PtyCapture capture_;
  PtyCapture console_;
  int user_in_ = 0;
  int user_out_ = 1;
};

}  // namespace tw
