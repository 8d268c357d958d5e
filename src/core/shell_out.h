// Shell-out: handing the machine to an MS-DOS command, a program or the
// editor and taking it back with the line still up; the results of an
// external file transfer; and the msdos command.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

class Program;

class ShellOut {
 public:
  explicit ShellOut(Program& p) : p_(p) {}
  ShellOut(const ShellOut&) = delete;
  ShellOut& operator=(const ShellOut&) = delete;

  // Asks for the command (editor 1: the file to edit) and runs it.
  void shell_out(bool swap, bool editor);
  // Runs a command with the machine given back; the seconds it took.
  int32_t run_command(bool echo, bool exec, bool pause, std::string_view command);
  void read_transfer_result(int32_t seconds);

 private:
  Program& p_;
};

void cmd_msdos(Program& p, std::string& args, int from_batch);

}  // namespace tw
