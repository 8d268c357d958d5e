// The program on the simulated machine set up as start-up leaves it for the
// dialogue pieces: 25 rows, window rows 1-24, the program's own keys
// installed and the plain labels shown; helpers to press keys.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/encoding.h"
#include "platform/key_event.h"
#include "support/program_rig.h"

namespace tw::test {

struct UiRig : ProgramRig {
  UiRig() {
    p.con.con_set_mode(0);
    p.con.con_set_window(1, 24);
    p.fkeys.fkey_install_own();
    p.fkeys.set_label_set(FkeyLabels::kSetPlain);
    m.work.fkey_line = 0;
  }
  // A key with its scan code and modifiers; bytes empty for keys whose
  // definition the keyboard expands (function and editing keys).
  void press(uint8_t sc, uint8_t shift = 0, std::string bytes = {}) {
    KeyEvent ev;
    ev.scan = sc;
    ev.shift = shift;
    ev.bytes = std::move(bytes);
    host.key(ev);
  }
  void type(std::string_view text) { host.type(text); }
  // Keys that come later, so that the program waits for them.
  void type_at(int64_t ms, std::string_view text) { host.type(text, ms); }
  // Runs look each time the program waits for a key that has not come yet
  // (the MS-DOS idle call): what the screen shows while it waits.
  void on_wait(std::function<void()> look) { m.vectors.dos_idle = std::move(look); }
  void type_utf8(std::string_view text) { host.type(sjis(text)); }
  void ret() { type("\r"); }
  void shift_return() { press(scan::kReturn, shiftbit::kShift, "\r"); }
  void esc() { type("\x1B"); }
  // Row (1-based) of the screen as UTF-8.
  std::string row(int r) const { return screen_row(m.vram, r - 1); }
  uint8_t attr(int col, int r) const { return static_cast<uint8_t>(m.vram.at(0, r - 1, col - 1)); }
  uint16_t cell(int col, int r) const { return m.vram.ch(0, r - 1, col - 1); }
  // n single-byte cells from (col, r) as text.
  std::string text_at(int col, int r, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(cell(col + i, r) & 0xFF);
    return s;
  }
};

}  // namespace tw::test
