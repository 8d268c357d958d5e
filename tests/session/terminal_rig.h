// The terminal on the simulated machine with a scripted line plugged in and
// the port set up, and key events as the frontend reports them.
#pragma once
#include <string>
#include <string_view>

#include "platform/key_event.h"
#include "platform/sim/sim_line.h"
#include "session_rig.h"

namespace tw {

struct TerminalRig : SessionRig {
  SimLine& line;

  TerminalRig() : line(attach_sim_line(m)) { p.serial.rs_setup(); }

  // A key with its scan code, the modifiers held and the bytes it types.
  void key(uint8_t scan, std::string_view bytes, uint8_t shift = 0, bool nfer = false) {
    KeyEvent ev;
    ev.scan = scan;
    ev.shift = shift;
    ev.nfer = nfer;
    ev.bytes = std::string(bytes);
    host.key(ev);
  }
  void esc(uint8_t shift = 0) { key(scan::kEsc, "\x1B", shift); }
  void esc_at(int64_t ms) {
    KeyEvent ev;
    ev.scan = scan::kEsc;
    ev.bytes = "\x1B";
    host.key_at(ms, ev);
  }
  // Runs the loop until it returns; the ESC typed last opens the menu.
  int run_until_menu() {
    esc();
    return p.term.terminal_loop();
  }
};

}  // namespace tw
