// Calls of the batch interpreter and its commands into modules that are
// joined to it from outside (the serial driver, the terminal session, the
// message line, the scroll-back store, the session log, the dialer). Each is
// one line to the module's own operation, so the batch code names every
// outside call in one place.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw {
class Program;
}

namespace tw::bhook {

// Serial driver: a byte waiting (1) or not (0), the next byte; DTR (with
// RTS), break, carrier; the tee command.
int rs_available(Program& p);
int rs_get(Program& p);
void rs_break(Program& p, int ms);
void rs_dtr_off(Program& p);
void rs_dtr_on(Program& p);
int rs_carrier(Program& p);
void tee_command(Program& p, std::string_view arg);

// Terminal session: the keyboard poll with its hot keys (-1: no key), the
// label line following SHIFT and CTRL, the senders.
int kbd_poll(Program& p);
// The next key without taking it (-1: none); the machine is serviced first.
int key_waiting(Program& p);
void fkey_label_follow(Program& p);
void send_string(Program& p, std::string_view s);
void send_key(Program& p, uint8_t k);
// 3 when ESC ended the wait, else 0.
int wait_ms_receiving(Program& p, int ms);

// Messages, prompts and the label line.
void ui_message(Program& p, std::string_view text);
void ui_bell(Program& p);
// Pager step of a listing: 0 when the user stopped it.
int ui_more(Program& p, int n);
std::optional<std::string> ui_prompt(Program& p, int x, int y, std::string_view title, int width);
// Marks a running batch on the label line and draws the labels again.
void fkey_batch_running(Program& p, bool on);

// Scroll-back store, session log, dialer, start-up.
void scroll_put(Program& p, uint8_t b);
bool log_open(Program& p);
void clear_quit_when_done(Program& p);
std::string program_dir(Program& p);

}  // namespace tw::bhook
