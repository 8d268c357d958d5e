// Waiting on the host: the receive turns every wait runs, wait_for_text with
// its window over the text received since the last line end, read_line_text,
// the wait for single bytes, and the file that rsfile feeds in place of the
// line. The waits keep the line shown and the keyboard polled, and stop on
// ESC, CTRL-N or a set batch_abort.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "batch/seconds_timer.h"
#include "platform/control_codes.h"
#include "platform/dos_files.h"

namespace tw {

class Program;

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
  // rsfile_byte when no file is being fed.
  static constexpr int kNotFeeding = -2;
  // What a step of receive_turns gives when the wait goes on.
  static constexpr int kGoOn = -3;

  explicit LineWaits(Program& p) : p_(p) {}
  LineWaits(const LineWaits&) = delete;
  LineWaits& operator=(const LineWaits&) = delete;

  // When a set batch_abort ends a wait (kAborted): at the start of every
  // turn, or only in a turn that finds no received byte waiting, so that
  // everything the host sent before the carrier fell is taken first.
  enum class AbortSeen { kAtOnce, kWhenQuiet };

  // The loop of every wait on the host. Each turn ends the wait when
  // batch_abort is set, as `abort` says; takes up to kBytesPerTurn received
  // bytes through the receive pump, handing each with what was shown to
  // on_byte(byte, shown); a turn that found none calls on_quiet(). Both give
  // kGoOn, or the result that ends the wait. Then: more than timeout_s
  // seconds passed (0: no limit) gives kTimeOut, ESC kEscaped, CTRL-N kFound
  // when ctrl_n_ends; any other key goes to the host. A turn with nothing to
  // do idles until a byte, a key or the time-out is due.
  // on_key(key) sees each typed key first: kGoOn leaves it to the rules above.
  template <typename OnByte, typename OnQuiet, typename OnKey>
  int receive_turns(int timeout_s, bool ctrl_n_ends, AbortSeen abort, OnByte&& on_byte, OnQuiet&& on_quiet,
                    OnKey&& on_key);
  template <typename OnByte, typename OnQuiet>
  int receive_turns(int timeout_s, bool ctrl_n_ends, AbortSeen abort, OnByte&& on_byte, OnQuiet&& on_quiet) {
    return receive_turns(timeout_s, ctrl_n_ends, abort, on_byte, on_quiet, [](int) { return kGoOn; });
  }
  template <typename OnByte>
  int receive_turns(int timeout_s, bool ctrl_n_ends, AbortSeen abort, OnByte&& on_byte) {
    return receive_turns(timeout_s, ctrl_n_ends, abort, on_byte, [] { return kGoOn; });
  }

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
  int take_key(int key, bool ctrl_n_ends);
  // The parts of a receive turn: the timer it starts with, whether
  // batch_abort is set, the next byte through the pump (false when none
  // waits), the typed key (kNoKey when none), and the turn's end (the key's
  // rules, idle).
  SecondsTimer start_timer();
  bool aborted() const;
  bool receive_one(uint8_t& byte, uint16_t& shown);
  int poll_key();
  int end_turn(SecondsTimer& timer, int timeout_s, bool ctrl_n_ends, bool moved, int typed);

  Program& p_;
  bool feeding_ = false;
  FilePtr feed_;
};

template <typename OnByte, typename OnQuiet, typename OnKey>
int LineWaits::receive_turns(int timeout_s, bool ctrl_n_ends, AbortSeen abort, OnByte&& on_byte,
                             OnQuiet&& on_quiet, OnKey&& on_key) {
  SecondsTimer timer = start_timer();
  for (;;) {
    if (abort == AbortSeen::kAtOnce && aborted()) return kAborted;
    bool moved = false;
    uint8_t byte = 0;
    uint16_t shown = 0;
    for (int taken = 0; taken < kBytesPerTurn && receive_one(byte, shown); ++taken) {
      moved = true;
      if (const int r = on_byte(byte, shown); r != kGoOn) return r;
    }
    if (!moved) {
      if (abort == AbortSeen::kWhenQuiet && aborted()) return kAborted;
      if (const int r = on_quiet(); r != kGoOn) return r;
    }
    if (timeout_s > 0 && timer.passed(timeout_s)) return kTimeOut;
    const int key = poll_key();
    if (key >= 0) {
      if (const int r = on_key(key); r != kGoOn) return r;
    }
    if (const int r = end_turn(timer, timeout_s, ctrl_n_ends, moved, key); r != kGoOn) return r;
  }
}

}  // namespace tw
