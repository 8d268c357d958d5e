// The terminal loop: shows what the host sends and sends what the user types
// (cursor keys, keypad, meta prefix), keeps the keys the program owns (menu
// key, marks, RTS toggle, macros, special-key codes), follows SHIFT and CTRL
// with the label line, and resets the screen side of the terminal.
#pragma once
#include <cstdint>
#include <functional>

namespace tw {

class Program;

// Calls into modules that are not in the tree yet. An empty hook is skipped.
struct TerminalHooks {
  // Messages: which label tables exist, the set to show, and the redraw.
  std::function<bool(int set)> label_table_exists;
  std::function<void(int set)> fkey_show_set;
  // Scroll-back store: mark 0-9.
  std::function<void(int n)> scroll_set_mark;
  // Key macros: 1 when a macro was defined for the key (its text is then typed ahead).
  std::function<int(int key)> run_macro;
  // Background redialing: whether it owns the line.
  std::function<bool()> background_active;
  // The rsfile input: the next byte of the file, -1 at its end (the input
  // is then closed), or -2 while no file is being fed.
  std::function<int()> rsfile_byte;
};

class Terminal {
 public:
  // Bytes taken from the line per turn: speed / kBitsPerTurnByte, at least 1.
  static constexpr int kBitsPerTurnByte = 300;
  static constexpr int kLabelsPlain = 1;
  static constexpr int kLabelsShift = 2;
  static constexpr int kLabelsCtrl = 4;
  static constexpr int kOpenMenu = 1;
  static constexpr int kTypedAhead = 0;

  explicit Terminal(Program& p);
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  TerminalHooks hooks;

  // Runs until the menu is wanted: kOpenMenu, or kTypedAhead when the menu
  // is to take one command from the typed-ahead keys.
  int terminal_loop();
  // Shows the SHIFT or CTRL label set while that key is held.
  void fkey_label_follow();
  void terminal_reset();
  int turn_limit() const;

 private:
  static constexpr int kTurnGoesOn = -1;
  // Receives one turn's share; true when anything came.
  bool receive(int limit);
  int on_key(int key);
  int on_special(bool shift);
  void send_sequence(const char* seq);
  void redraw_labels();

  Program& p_;
  bool shift_shown_ = false;
  bool ctrl_shown_ = false;
};

}  // namespace tw
