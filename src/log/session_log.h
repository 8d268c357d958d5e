// The session log: the file named by date that records what the line shows,
// its name rule, opening and closing, the line counter on f·5, the full-disk
// and write-error rules, the logon and logoff blocks; and the open, close and
// lputs commands.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "log/log_name.h"
#include "platform/append_file.h"

namespace tw {

class Program;

class SessionLog {
 public:
  // logname holds at most this many characters.
  static constexpr size_t kLogNameMax = 79;
  // Bytes gathered before a write. Between two such writes the terminal
  // loop writes what a turn gathered (write_out), so a log costs one write a
  // turn rather than one a line.
  static constexpr size_t kBufferBytes = 4096;
  // The console key whose label shows the line counter (f·5).
  static constexpr int kCounterKey = 5;

  explicit SessionLog(Program& p) : p_(p) {}
  SessionLog(const SessionLog&) = delete;
  SessionLog& operator=(const SessionLog&) = delete;

  bool is_open() const { return open_; }
  // The path by the name rule for today, and the one the rule gave before
  // the last change of logname.
  std::string log_path() const;
  std::string previous_log_path() const { return previous_path_; }
  // The path of the log opened last (a reopen uses it).
  const std::string& last_path() const { return last_path_; }
  void set_log_name(std::string_view name);
  // Closes any open log, then opens the file of the name rule (new_path) or
  // the last one; verbose prints the "Open LOG" line. False when the file
  // can be neither opened nor created (the message is shown).
  bool open(bool new_path, bool verbose);
  void close();
  // Closes the log if open, else opens it under a new path (the hot key, the menu's L).
  void toggle();
  // Closes and opens again without a message, so that what was written is kept.
  void reopen() { open(false, false); }
  void put_byte(uint8_t b);
  // Bytes put_byte takes before the write that the last of them makes (no
  // limit while no log is open).
  size_t room() const { return open_ ? kBufferBytes - buffer_.size() : SIZE_MAX; }
  // Bytes as put_byte of each would write them.
  void put_run(std::span<const uint8_t> bytes);
  void put_text(std::string_view text);
  // Writes what was gathered: at the end of each turn of the terminal loop
  // (closing and reopening write it too). A write that fails follows the
  // full-disk rule.
  void write_out() { flush(); }
  // The line counter after counting one more line (low 16 bits).
  uint16_t count_line();
  uint32_t log_lines() const { return log_lines_; }
  // Free bytes on the drive of the last log path.
  uint64_t free_space() const;
  void logon_block();
  void logoff_block();

 private:
  void flush();
  void disk_full();
  void show_counter();
  void end_file();

  Program& p_;
  AppendFile file_;
  bool open_ = false;
  std::string buffer_;
  std::string last_path_;
  std::string previous_path_;
  uint32_t log_lines_ = 0;
  std::string saved_label_;  // f·5's definition when the counter was reset
  bool label_saved_ = false;
  bool logon_written_ = false;
};

// The batch commands of the log.
void cmd_open(Program& p, std::string& args, int from_batch);
void cmd_close(Program& p, std::string& args, int from_batch);
void cmd_lputs(Program& p, std::string& args, int from_batch);

}  // namespace tw
