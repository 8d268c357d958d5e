// Program execution of the virtual PC-9801: a program found along PATH, a
// command line through the command interpreter ($SHELL -c, else /bin/sh -c),
// and replacing the running program. A child runs either on the user's
// terminal (handed over with Host::release_terminal and taken back
// afterwards) or on the DOS console: a pseudo-terminal of ours whose output
// is shown through the console (INT 29h, so into VRAM) and which gets the
// keys typed meanwhile. While the console output is captured (`tee` around a
// shell-out) a child on the user's terminal runs on a pseudo-terminal too and
// what it writes goes to the capture's sink. The machine keeps being
// serviced while a child runs (the line keeps filling the ring).
//
// A program's argument text is split into arguments at blanks, a run in
// double quotes staying one argument, as the MS-DOS C start-up code splits a
// command tail; no shell sees it, so nothing in a name or argument can become
// a command of its own.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/child_port.h"

namespace tw {

// A child's UTF-8 output as Shift-JIS, a character cut between two reads
// kept until its end comes.
class Utf8Stream {
 public:
  std::string feed(std::string_view bytes);
  std::string finish();

 private:
  std::string pending_;
};

// Keys typed in Shift-JIS as UTF-8 for a child, a kanji's lead byte kept
// until its second byte comes.
class SjisStream {
 public:
  std::string feed(uint8_t b);

 private:
  int lead_ = -1;
};

// The argument list of a command tail.
std::vector<std::string> split_command_tail(std::string_view text);

// Where a child's console is: the user's real terminal; the user's terminal
// through a pseudo-terminal of ours whose output also goes through the DOS
// console (so its rows can be read back); or the DOS console alone.
enum class ChildScreen { Terminal, Mirrored, Console };

// What the machine does for a running child; set by the machine.
struct ChildHooks {
  // Services the machine once and waits until one of fds is readable, the
  // line or a key has something, a signal comes or a short while has passed.
  std::function<void(std::span<const int> fds)> serve;
  // A key typed for a child on the console (a Shift-JIS byte), -1: none.
  std::function<int()> key;
  // One byte (Shift-JIS) a child on the console wrote.
  std::function<void(uint8_t)> show;
  // Where the next child talks on the line; asked once before each child,
  // and ended() follows it.
  std::function<ChildPaths()> port;
  // Rows of the DOS console, for the size of a console child's terminal.
  std::function<int()> rows;
  // The child has ended.
  std::function<void()> ended;
};

class Processes {
 public:
  static constexpr int kCannotStart = -1;
  virtual ~Processes() = default;
  // Runs name (searched along PATH) with args and waits: its exit status, a
  // signal as 128 + its number, kCannotStart when it could not be started.
  virtual int run_program(std::string_view name, const std::vector<std::string>& args,
                          ChildScreen screen = ChildScreen::Terminal) = 0;
  // Runs a command line through the command interpreter; an empty line starts
  // it interactively. Same results.
  virtual int run_shell(std::string_view command_line, ChildScreen screen = ChildScreen::Terminal) = 0;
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
  // After the next child on the user's terminal: text (Shift-JIS) shown
  // below what it left there, then a key waited for, before the terminal is
  // taken back.
  void pause_after(std::string_view text) { pause_text_.assign(text); }
  // Before the next child on the user's terminal: text (Shift-JIS) shown there.
  void show_before(std::string_view text) { before_text_.assign(text); }

  ChildHooks hooks;

 protected:
  std::string pause_text_;
  std::string before_text_;
};

// No program execution: the machine's own until program entry (or a test)
// hands in one, so a machine that was given none starts nothing.
class NoProcesses final : public Processes {
 public:
  int run_program(std::string_view, const std::vector<std::string>&, ChildScreen) override { return kCannotStart; }
  int run_shell(std::string_view, ChildScreen) override { return kCannotStart; }
  int replace_process(std::string_view, const std::vector<std::string>&, const std::string&) override {
    return kCannotStart;
  }
  bool capture_output(OutputSink, bool) override { return false; }
  void end_capture() override {}
};

}  // namespace tw
