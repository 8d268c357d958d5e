// Shell-out: handing the machine to an MS-DOS command, a program or the
// editor and taking it back with the line still up; the results of an
// external file transfer; and the msdos command.
#pragma once
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/transfer_result.h"
#include "platform/processes.h"

namespace tw {

class Program;

// The options a command line's prefix characters choose.
struct ShellPrefix {
  bool pause = false;   // ';'
  bool exec = false;    // '+' or '>'
  bool log = false;     // '*'
  bool swap = false;    // '='
  bool no_echo = false; // '-'
  std::string_view command;  // what follows the prefix
};
ShellPrefix read_shell_prefix(std::string_view line);

class ShellOut {
 public:
  static constexpr int kFkeyReturn = 10;  // f·10 leaves an interactive shell

  explicit ShellOut(Program& p) : p_(p) {}
  ShellOut(const ShellOut&) = delete;
  ShellOut& operator=(const ShellOut&) = delete;

  // Asks for the command (editor 1: the file to edit) and runs it.
  void shell_out(bool swap, bool editor);
  // Runs a command with the machine given back; the seconds it took. screen:
  // the console (no swap), the user's terminal (swap), or the user's terminal
  // with the output on the console too (swap, the transfer result read).
  int32_t run_command(bool echo, bool exec, bool pause, std::string_view command,
                      ChildScreen screen = ChildScreen::Console);
  // Reads the screen's rows from the echoed command line to the cursor; when
  // the command's output has scrolled that line off the screen, the rows the
  // output made (kept while it ran) are read instead.
  void read_transfer_result(int32_t seconds);

 private:
  // The command itself: a program by name with its arguments, or a line for
  // the command interpreter; the exit status or Processes::kCannotStart.
  int start_child(bool exec, std::string_view text, ChildScreen screen);
  // The user's own editor (VISUAL, EDITOR, vi) when editot's cannot start.
  int start_fallback_editor(std::string_view editot_name, ChildScreen screen);

  // Runs the command with its console output also kept as rows.
  int32_t run_keeping_rows(bool echo, bool exec, bool pause, std::string_view command, ChildScreen screen);

  Program& p_;
  // While the editor runs: what the user answered (the files to edit).
  std::optional<std::string> editor_args_;
  OutputRows output_;
};

void cmd_msdos(Program& p, std::string& args, int from_batch);

}  // namespace tw
