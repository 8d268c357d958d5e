// Waiting on the host: wait_for_text with its window over the text received
// since the last line end, read_line_text, the wait for single bytes, and the
// file that rsfile feeds in place of the line. The waits keep the line shown
// and the keyboard polled, and stop on ESC, CTRL-N or a set batch_abort.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace tw {

class Program;
class SecondsTimer;

class LineWaits {
 public:
  // Results of the waits.
  static constexpr int kFound = 0;  // the text came (or CTRL-N was typed); a read ended
  static constexpr int kTimeOut = 1;
  static constexpr int kAborted = 2;  // batch_abort was set (the carrier was lost)
  static constexpr int kEscaped = 3;  // the user typed ESC
  static constexpr size_t kWindowMax = 254;  // the window restarts above this
  static constexpr size_t kReadMax = 255;
  static constexpr int kBytesPerTurn = 64;  // bytes taken before the keyboard is polled again
  static constexpr int kCtrlN = 0x0E;
  static constexpr int kEsc = 0x1B;
  static constexpr int kPrefix = 0xFF;
  // rsfile_byte when no file is being fed.
  static constexpr int kNotFeeding = -2;

  explicit LineWaits(Program& p) : p_(p) {}
  LineWaits(const LineWaits&) = delete;
  LineWaits& operator=(const LineWaits&) = delete;

  int wait_for_text(std::string_view text, int timeout_s, int quiet_ms);
  // count > 0: that many characters; 0: up to a line end (at most kReadMax bytes).
  int read_line_text(std::string& out, int count, int timeout_s);
  // One byte from the host, shown: the byte, or -kEscaped / -kAborted.
  int wait_byte();

  // The next received byte, from the fed file while it runs, else from the
  // line; -1 when none is waiting.
  int next_byte();
  // A byte is waiting (in the fed file or on the line).
  bool byte_waiting();
  // Appends what the receive pump showed for one byte (nothing, a byte or a pair).
  static void append_shown(std::string& to, uint16_t shown);

  // --- rsfile ---
  // Opens the file as input when none is open, else switches the input
  // between the file and the line.
  void rsfile(std::string_view name);
  bool feeding() const { return feeding_; }
  // The next byte of the fed file; -1 at its end (the file is then closed),
  // kNotFeeding while the line is the input.
  int rsfile_byte();

 private:
  // The keys a wait takes: kFound for CTRL-N, kEscaped for ESC, kNoKey, or
  // kKeyTaken for a key handled here (sent to the host or dropped).
  static constexpr int kNoKey = -1;
  static constexpr int kKeyTaken = -2;
  int poll_key(bool ctrl_n_ends);
  // The end of a turn that found nothing on the line: abort, time-out, a
  // key, or an idle wait. kGoOn when the wait goes on.
  static constexpr int kGoOn = -3;
  int quiet_turn(SecondsTimer& timer, int timeout_s);

  Program& p_;
  bool feeding_ = false;
  FilePtr feed_;
};

}  // namespace tw
