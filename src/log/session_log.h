// The session log: the file named by date that records what the line shows,
// its name rule, opening and closing, the line counter and the logon and
// logoff blocks; and the open, close and lputs commands.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

class Program;

class SessionLog {
 public:
  // logname holds at most this many characters.
  static constexpr size_t kLogNameMax = 79;

  explicit SessionLog(Program& p) : p_(p) {}
  SessionLog(const SessionLog&) = delete;
  SessionLog& operator=(const SessionLog&) = delete;

  bool is_open() const { return open_; }
  // The path by the name rule, and the one before the last change of name.
  std::string log_path() const;
  std::string previous_log_path() const;
  void set_log_name(std::string_view name);
  void open(bool new_path, bool verbose);
  void close();
  // Closes the log if open, else opens it under a new path (the hot key, the menu's L).
  void toggle();
  // Closes and opens again without a message, so that what was written is kept.
  void reopen();
  void put_byte(uint8_t b);
  void put_text(std::string_view text);
  // The line counter after counting one more line (low 16 bits).
  uint16_t count_line();
  void logon_block();
  void logoff_block();

 private:
  Program& p_;
  bool open_ = false;
};

// The batch commands of the log.
void cmd_open(Program& p, std::string& args, int from_batch);
void cmd_close(Program& p, std::string& args, int from_batch);
void cmd_lputs(Program& p, std::string& args, int from_batch);

}  // namespace tw
