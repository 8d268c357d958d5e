// The terminal loop: shows what the host sends and sends what the user types
// (cursor keys, keypad, meta prefix), keeps the keys the program owns (menu
// key, marks, RTS toggle, macros, special-key codes), and resets the screen
// side of the terminal.
#pragma once
#include <cstdint>

namespace tw {

class Program;

class Terminal {
 public:
  // Bytes taken from the line per turn on a serial port slower than
  // kTimedTurnRate: speed / kBitsPerTurnByte, at least 1.
  static constexpr int kBitsPerTurnByte = 300;
  // On a faster port and on lines as fast as their host (a program, a
  // socket, a pty) a turn takes what waits for up to kTimedTurnMs instead:
  // keys are still polled every millisecond or two, and a turn is not a
  // handful of bytes long.
  static constexpr uint32_t kTimedTurnRate = 57600;
  static constexpr int64_t kTimedTurnMs = 2;
  static constexpr int kTimedTurn = 0;  // turn_limit(): bounded by time
  static constexpr int kOpenMenu = 1;
  static constexpr int kTypedAhead = 0;

  explicit Terminal(Program& p) : p_(p) {}
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Runs until the menu is wanted: kOpenMenu, or kTypedAhead when the menu
  // is to take one command from the typed-ahead keys.
  int terminal_loop();
  void terminal_reset();
  int turn_limit() const;
  // Keeps the screen within the user's terminal (each turn): a terminal of
  // 21 to 24 rows gets the 20-row mode, said once on the message line, and
  // one that grows to 25 rows gets the 25 rows back.
  void fit_terminal();

 private:
  static constexpr int kTurnGoesOn = -1;
  // The turns of terminal_loop; what a key's local echo gave the log is
  // written when the loop ends.
  int run_turns();
  // Receives one turn's share; true when anything came. typed_ahead: the
  // machine is serviced at its stride, not at every call.
  bool receive(int limit, bool typed_ahead);
  int on_key(int key);
  int on_special(bool shift);
  bool on_vt102_key(int key, bool shift);

  Program& p_;
  int fit_rows_seen_ = -1;
  bool fit_narrowed_ = false;  // the 20 rows are the terminal's doing
};

}  // namespace tw
