#include "session/terminal_loop.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/key_codes.h"
#include "core/program.h"
#include "platform/control_codes.h"

namespace tw {

namespace {

constexpr int kNferGroup = 10;             // 0000:0534h
constexpr uint8_t kNferMask = 0x02;
constexpr int kBsGroup = scan::kBs / 8;    // the BS key in the key-state groups
constexpr uint8_t kBsMask = 1u << (scan::kBs % 8);

struct CursorKey {
  uint8_t code;             // after the prefix
  std::string_view app;     // cursor ON
  std::string_view normal;  // cursor OFF
};
constexpr std::array<CursorKey, 4> kCursorKeys{{
    {0x05, "\x1BOA", "\x1B[A"},  // up
    {0x18, "\x1BOB", "\x1B[B"},  // down
    {0x04, "\x1BOC", "\x1B[C"},  // right
    {0x13, "\x1BOD", "\x1B[D"},  // left
}};
// vt100 OFF: these codes go to the line as they are.
constexpr std::string_view kPlainCodes = "\x04\x05\x07\x13\x18";

// The keypad keys in scan-code order 40h-50h, and their application sequences.
constexpr std::string_view kKeypadText = "-/789*456+123=0,.";
constexpr std::array<std::string_view, 17> kKeypadSequences{
    "\x1BOR", "\x1BOS", "\x1BOw", "\x1BOx", "\x1BOy", "\x1BOm", "\x1BOt", "\x1BOu", "\x1BOv",
    "\x1BOl", "\x1BOq", "\x1BOr", "\x1BOs", "\x1BOM", "\x1BOp", "\x1BOp", "\x1BOn"};
static_assert(kKeypadText.size() == kKeypadSequences.size());
constexpr std::string_view kPasteStart = "\x1B[200~";
constexpr std::string_view kPasteEnd = "\x1B[201~";
constexpr std::string_view kPf1 = "\x1BOP";
constexpr std::string_view kPf2 = "\x1BOQ";

}  // namespace

int Terminal::turn_limit() const {
  const uint32_t speed = p_.settings.speed;
  if (!p_.m.serial.line().real_speed() || speed >= kTimedTurnRate) return kTimedTurn;
  return static_cast<int>(std::max<uint32_t>(1, speed / kBitsPerTurnByte));
}

int Terminal::terminal_loop() {
  const int r = run_turns();
  p_.log.write_out();
  return r;
}

int Terminal::run_turns() {
  const int limit = turn_limit();
  // Keys typed while the terminal runs go to a UTF-8 host as the user's
  // terminal sent them; anywhere else they are the program's Shift-JIS.
  Keyboard& keys = p_.m.keyboard;
  const struct TextOff {
    Keyboard& k;
    ~TextOff() { k.set_unicode_text(false); }
  } text_off{keys};
  for (;;) {
    keys.set_unicode_text(p_.settings.skanji == kCodeUtf8);
    fit_terminal();
    p_.m.work.fkey_line = p_.settings.sw1 ? 0 : 1;
    p_.fkeys.fkey_label_follow();
    bool busy = false;
    // Keys waiting (a paste) are sent one a turn; the machine is looked at
    // between them at its stride (every turn on the simulated one).
    const bool typed_ahead = p_.m.keyboard.pending() > 1;
    if (p_.bg_redial.active()) {
      if (p_.settings.bgauto && p_.serial.rs_carrier()) {
        p_.con.con_stuff_keys("A");  // the menu's A command takes the connected line
        return kTypedAhead;
      }
    } else {
      busy = receive(limit, typed_ahead);
    }
    p_.log.write_out();  // what the turn gave the log goes to the file at once
    const int key = typed_ahead ? p_.kbd.kbd_poll_typed_ahead() : p_.kbd.kbd_poll();
    if (key < 0) {
      if (p_.con.con_peek_stuffed()) return kTypedAhead;
      // A turn that found bytes goes on at once; only an empty one may sleep.
      if (!busy) p_.m.idle();
      continue;
    }
    // vt102: a paste reaches a host that asked for it (?2004) bracketed.
    const uint8_t pasted = p_.m.keyboard.taken_paste();
    const bool bracket = p_.settings.vt102 && p_.vt.modes.bracketed_paste;
    if (bracket && (pasted & Keyboard::kPasted)) {
      // Inside the brackets every byte is the host's text, ESC too.
      if (pasted & Keyboard::kPasteFirst) p_.sender.send_sequence(kPasteStart);
      p_.sender.send_key(static_cast<uint8_t>(key));
      if (pasted & Keyboard::kPasteLast) p_.sender.send_sequence(kPasteEnd);
      continue;
    }
    const int r = on_key(key);
    if (r != kTurnGoesOn) return r;
  }
}

void Terminal::fit_terminal() {
  Console& con = p_.con;
  const bool short_terminal = con.con_terminal_short();
  const int rows = p_.m.host().terminal_rows();
  if (rows == fit_rows_seen_ && !(short_terminal && con.con_sense_lines() == Console::kMaxRows)) return;
  const bool first = fit_rows_seen_ < 0;
  fit_rows_seen_ = rows;
  uint16_t& lines = p_.settings.lines;
  if (short_terminal) {
    // Start-up chose the 20 rows already; a switch to 25 (BS, lines=25) is taken back.
    const bool switching = con.con_sense_lines() == Console::kMaxRows;
    if (switching) {
      lines = 20;
      con.con_apply_lines();
    }
    if (switching || first || !fit_narrowed_) {
      p_.ui.ui_message(p_.texts.trf("The terminal has %s rows: the 20-row mode is used (25 rows need 80x25).",
                                    {std::to_string(rows)}));
    }
    fit_narrowed_ = true;
  } else if (rows >= Console::kMaxRows && fit_narrowed_) {
    fit_narrowed_ = false;
    if (con.con_sense_lines() != Console::kMaxRows) {
      lines = Console::kMaxRows;
      con.con_apply_lines();
    }
  }
}

bool Terminal::receive(int limit, bool typed_ahead) {
  bool any = false;
  // A file fed by rsfile gives one byte a turn, before the line.
  const int b = p_.waits.rsfile_byte();
  if (b >= 0) {
    p_.pump.rx_line_byte(static_cast<uint8_t>(b));
    any = true;
  } else if (b != LineWaits::kNotFeeding) {
    any = true;  // the file ended and was closed
  }
  // The carrier watch and the machine's service (rs_available) come once
  // for what waits in the ring, not for every byte.
  Serial& serial = p_.serial;
  const RxRing& ring = serial.ring();
  const bool timed = limit == kTimedTurn;
  const int64_t end = timed ? p_.m.now_ms() + kTimedTurnMs : 0;
  size_t budget = timed ? SIZE_MAX : static_cast<size_t>(limit);
  while (budget > 0 && (typed_ahead ? serial.rs_available_between_bytes() : serial.rs_available())) {
    const size_t run = std::min(budget, ring.waiting());
    size_t i = 0;
    while (i < run && !ring.empty()) {
      // Plain text is shown straight from the ring, in runs.
      const std::span<const uint8_t> w = ring.waiting_run();
      const size_t k = p_.pump.pump_text(w.first(std::min(w.size(), run - i)));
      if (k > 0) {
        serial.rs_skip(k);
        i += k;
        continue;
      }
      p_.pump.rx_line_byte(static_cast<uint8_t>(serial.rs_get()));
      ++i;
    }
    if (!timed) budget -= i;
    any = true;
    if (timed && p_.m.now_ms() >= end) break;
  }
  return any;
}

int Terminal::on_key(int key) {
  const uint8_t state = p_.m.bios.shift;
  const bool shift = state & shiftbit::kShift;
  Serial& serial = p_.serial;
  if (shift) {
    if ((state & shiftbit::kCtrl) && p_.macros.run_macro(key)) return kTypedAhead;
    if (!p_.con.kbd_fkey_held()) {
      if (key >= '0' && key <= '9') {
        p_.scroll.scroll_set_mark(key - '0');
        return kTurnGoesOn;
      }
      if (key == kCr) {
        serial.rs_rts(serial.rts_state() ? 0 : 1);
        return kTurnGoesOn;
      }
    }
  }
  if (serial.rts_state() == 0) serial.rs_rts(1);  // any other key lets the host send again

  const Settings& s = p_.settings;
  if (key == kEsc) {
    if ((shift ? 1 : 0) == s.esc_flag) return kOpenMenu;
    p_.sender.send_key(kEsc);
    return kTurnGoesOn;
  }
  if (key == keycode::kPrefix) return on_special(shift);
  if (s.esc != 0 && key == s.esc) return kOpenMenu;
  if (s.vt102 && on_vt102_key(key, shift)) return kTurnGoesOn;
  if (s.vt100 && s.keypad && !shift && key != 0) {
    const size_t i = kKeypadText.find(static_cast<char>(key));
    if (i != std::string_view::npos) {
      if (p_.kbd.keypad_key_down(static_cast<int>(i))) {
        p_.sender.send_sequence(kKeypadSequences[i]);
      } else {
        p_.sender.send_key(static_cast<uint8_t>(key));
      }
      return kTurnGoesOn;
    }
  }
  if (s.vt100 && s.metakey && p_.con.kbd_group_state(kNferGroup, kNferMask))
    p_.kanji.kanji_send_byte(kEsc);
  p_.sender.send_key(static_cast<uint8_t>(key));
  return kTurnGoesOn;
}

// vt102: a Linux host's erase character is DEL, so the Backspace key sends
// it; SHIFT+Backspace, and NFER+Backspace while metakey is off, send BS.
// In newline mode Return sends CR LF. True when the key was sent.
bool Terminal::on_vt102_key(int key, bool shift) {
  const Settings& s = p_.settings;
  if (key == kBs && p_.con.kbd_group_state(kBsGroup, kBsMask)) {
    const bool nfer = p_.con.kbd_group_state(kNferGroup, kNferMask);
    if (shift || (nfer && !s.metakey)) {
      p_.sender.send_key(kBs);
      return true;
    }
    if (s.metakey && nfer) p_.kanji.kanji_send_byte(kEsc);
    p_.sender.send_key(kDel);
    return true;
  }
  if (key == kCr && p_.vt.modes.newline) {
    p_.sender.send_key(kCr);
    if (!(s.txterm & kEndLf)) p_.sender.send_key(kLf);
    return true;
  }
  return false;
}

int Terminal::on_special(bool shift) {
  const int code = p_.kbd.kbd_poll();
  const Settings& s = p_.settings;
  if (s.vt100) {
    for (const CursorKey& k : kCursorKeys) {
      if (code == k.code) {
        p_.sender.send_sequence(s.cursor ? k.app : k.normal);
        return kTurnGoesOn;
      }
    }
    if (code == keycode::kHomeClr && s.keypad && !shift) {
      p_.sender.send_sequence(kPf1);
      return kTurnGoesOn;
    }
    if (code == keycode::kHelp && s.keypad) {
      p_.sender.send_sequence(kPf2);
      return kTurnGoesOn;
    }
    if (code == keycode::kDelete) {
      p_.kanji.kanji_send_byte(kDel);
      return kTurnGoesOn;
    }
  } else if (code > 0 && kPlainCodes.find(static_cast<char>(code)) != std::string_view::npos) {
    p_.kanji.kanji_send_byte(static_cast<uint8_t>(code));
    return kTurnGoesOn;
  }
  if (code < 0) return kTurnGoesOn;  // the prefix alone is dropped
  const char command = static_cast<char>(code);
  p_.con.con_stuff_keys(std::string_view(&command, 1));
  return kTypedAhead;
}

void Terminal::terminal_reset() {
  Settings& s = p_.settings;
  p_.vt.top_margin = 1;
  p_.vt.bottom_margin = s.lines - 1;
  p_.vt.vt102_reset();
  s.keypad = s.cursor = s.bsstop = 0;
  p_.kanji.kanji_reset_pair();
  Console& con = p_.con;
  con.con_normal_attr();
  con.con_char_mode(0);
  con.con_set_cursor_form(con.cursor_form);
  con.con_set_window(1, s.lines - 1);
  con.con_clear_window();
}

}  // namespace tw
