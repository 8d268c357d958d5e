/*
 * Gives batch code free functions over the parts of a Program, nearly all of them plain forwards
 * that return what the part returns. No state is kept here; it stays in the Program passed in. The
 * scroll and log calls go through optional pump hooks, so they also work while no hook is set.
 */
#include "batch/batch_hooks.h"

#include "commands/command_hooks.h"
#include "core/program.h"

namespace tw::bhook {

int rs_available(Program& p) { return p.serial.rs_available(); }
int rs_get(Program& p) { return p.serial.rs_get(); }
void rs_break(Program& p, int ms) { p.serial.rs_break(ms); }
void rs_dtr_off(Program& p) { p.serial.rs_dtr_off(); }
void rs_dtr_on(Program& p) { p.serial.rs_dtr_on(); }
int rs_carrier(Program& p) { return p.serial.rs_carrier(); }
void tee_command(Program& p, std::string_view arg) { p.serial.tee_command(arg); }

int kbd_poll(Program& p) { return p.kbd.kbd_poll(); }
// Asks the machine's BIOS key sense, whereas kbd_poll goes through p.kbd.
int key_waiting(Program& p) { return p.m.bios_key_sense(); }
void fkey_label_follow(Program& p) { p.fkeys.fkey_label_follow(); }
void send_string(Program& p, std::string_view s) { p.sender.send_string(s); }
void send_key(Program& p, uint8_t k) { p.sender.send_key(k); }
int wait_ms_receiving(Program& p, int ms) { return p.sender.wait_ms_receiving(ms); }

void ui_message(Program& p, std::string_view text) { p.ui.ui_message(text); }
void ui_bell(Program& p) { p.ui.ui_bell(); }
int ui_more(Program& p, int n) { return p.ui.ui_more(n); }
std::optional<std::string> ui_prompt(Program& p, int x, int y, std::string_view title, int width) {
  return p.prompts.ui_prompt(x, y, title, std::nullopt, width);
}
void fkey_batch_running(Program& p, bool on) {
  // The running state is set first, so that the labels are drawn with the new state in place.
  p.fkeys.set_batch_running(on);
  p.fkeys.fkey_draw_labels();
}

// The scroll-back store, the session log and the dialer reach the pump's
// hooks and the batch state once they are part of the program.
void scroll_put(Program& p, uint8_t b) {
  // Without a hook the byte is dropped.
  if (p.pump.hooks.scroll_put) p.pump.hooks.scroll_put(b);
}
// A missing hook gives false, just as a hook that returns false does, so the caller cannot tell
// them apart.
bool log_open(Program& p) { return p.pump.hooks.log_open && p.pump.hooks.log_open(); }
void clear_quit_when_done(Program&) {}
std::string program_dir(Program& p) { return hook_program_dir(p); }

}  // namespace tw::bhook
