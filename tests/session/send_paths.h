// The sender's two ways of looking at the machine side by side: one program
// serviced between every two bytes of a text (byte-by-byte sending) and one
// serviced only every `stride` calls, as the real machine is, given the same
// settings, text, keys and host events on virtual time. What they put on the
// line, and what they are left with, must be the same. Shared by the unit
// test and the fuzz target of the send path.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_event.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/sim_line.h"
#include "support/program_rig.h"

namespace tw {

// One moment of the host or the user, in virtual milliseconds from the start.
struct SendEvent {
  enum class Kind { kHostSends, kCts, kEsc, kKeys };
  Kind kind;
  int64_t at_ms;
  std::string text;  // what the host sends, or the keys typed
  bool on = false;   // CTS
};

struct SendCase {
  uint16_t skanji = kCodeNone;
  bool localecho = false;
  bool sw2 = false;
  bool selfloop = false;
  uint16_t txterm = kEndCr;
  std::string rsmode = "N81RN";
  bool tx_stuck = false;  // the line takes nothing
  std::vector<std::pair<uint8_t, uint8_t>> strans;  // entries of the send table
  std::string text;                                 // one send_string
  std::string keys;                                 // then each through send_key
  std::string pasted;  // then typed at once into the terminal loop, ESC after it
  std::vector<SendEvent> events;
};

struct SendOutcome {
  std::string sent;  // what reached the line
  std::string screen;
  std::string indicators;  // the bottom row
  bool abort = false;
  size_t waiting = 0;  // bytes left in the ring
  bool tx_allowed = true;
  int64_t now_ms = 0;
  int result = 0;  // send_string's
  std::string stuck;  // the simulated machine waited for what never comes
};

struct SendRig : ProgramRig {
  SimLine& line = attach_sim_line(m);

  // dir: the program's files (a log the hot key opens goes there).
  SendRig(const SendCase& c, int stride, const std::string& dir) {
    m.files.set_root(dir);
    m.files.set_current_dir(dir);
    m.service_stride = stride;
    Settings& s = p.settings;
    s.rsmode = c.rsmode;
    p.serial.rs_setup();
    p.con.con_set_window(1, 24);
    s.skanji = c.skanji;
    s.localecho = c.localecho;
    s.sw2 = c.sw2;
    s.selfloop = c.selfloop;
    s.txterm = c.txterm;
    for (const auto& [from, to] : c.strans) p.trans.strans[from] = to;
    p.kanji.kanji_reset();
    line.set_tx_stuck(c.tx_stuck);
    // Host events run in order on the line's script; keys on the host's clock.
    int64_t at = 0;
    for (const SendEvent& e : c.events) {
      if (e.kind == SendEvent::Kind::kEsc || e.kind == SendEvent::Kind::kKeys) {
        KeyEvent ev;
        ev.scan = e.kind == SendEvent::Kind::kEsc ? scan::kEsc : 0;
        ev.bytes = e.kind == SendEvent::Kind::kEsc ? std::string("\x1B") : e.text;
        host.key_at(e.at_ms, ev);
        continue;
      }
      if (e.at_ms > at) line.after(e.at_ms - at);
      at = std::max(at, e.at_ms);
      if (e.kind == SendEvent::Kind::kHostSends) line.reply(e.text);
      else line.cts(e.on);
    }
  }

  SendOutcome run(const SendCase& c) {
    SendOutcome o;
    try {
      o.result = p.sender.send_string(c.text);
      for (const char k : c.keys) p.sender.send_key(static_cast<uint8_t>(k));
      if (!c.pasted.empty()) {
        host.type(c.pasted + "\x1B");
        p.term.terminal_loop();
      }
    } catch (const SimStuck& e) {
      o.stuck = e.what();
    }
    o.sent = line.sent();
    o.screen = screen_text(m.vram);
    o.indicators = screen_row(m.vram, p.settings.lines - 1);
    o.abort = p.batch.batch_abort;
    o.waiting = p.serial.ring().waiting();
    o.tx_allowed = p.serial.tx_allowed();
    o.now_ms = m.now_ms();
    return o;
  }
};

// What differs between the outcomes; empty when nothing does.
inline std::string send_difference(const SendOutcome& a, const SendOutcome& b) {
  if (a.sent != b.sent) return "line: \"" + a.sent + "\" vs \"" + b.sent + "\"";
  if (a.stuck != b.stuck) return "stuck: " + a.stuck + " vs " + b.stuck;
  if (a.result != b.result) return "result " + std::to_string(a.result) + " vs " + std::to_string(b.result);
  if (a.abort != b.abort) return "abort flag";
  if (a.screen != b.screen) return "screen:\n" + a.screen + "\nvs\n" + b.screen;
  if (a.indicators != b.indicators) return "indicators";
  if (a.waiting != b.waiting) return "ring";
  if (a.tx_allowed != b.tx_allowed) return "XOFF state";
  if (a.now_ms != b.now_ms) return "virtual time " + std::to_string(a.now_ms) + " vs " + std::to_string(b.now_ms);
  return {};
}

// The case sent byte by byte and with the stride, compared.
inline std::string send_paths_differ(const SendCase& c, int stride, const std::string& dir) {
  SendRig by_byte(c, 1, dir), strided(c, stride, dir);
  return send_difference(by_byte.run(c), strided.run(c));
}

}  // namespace tw
