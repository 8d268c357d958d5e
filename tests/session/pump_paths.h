// The receive pump's two paths side by side: a program fed as the terminal
// loop feeds it (plain text in runs where the pump takes them, every other
// byte by itself) and one fed byte by byte, and what tells them apart.
// Shared by the unit test and the fuzz target of the run path.
#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/sim/sim_line.h"
#include "platform/sim/sim_printer_device.h"
#include "platform/sim/sim_processes.h"
#include "session_rig.h"

namespace tw {

struct PathRig : SessionRig {
  SimPrinterDevice prn;
  SimProcesses procs{host};  // the fuzz target's inputs start no process
  SimLine& line = attach_sim_line(m);  // where the emulator's answers go
  explicit PathRig(const std::function<void(Program&)>& set) {
    m.use_printer(prn);
    m.use_processes(procs);
    p.settings.printer = 1;
    p.term.terminal_reset();
    set(p);
  }
  // As the terminal loop takes the ring: runs where the pump takes them,
  // the other bytes one at a time. A run offered never reaches past the next
  // multiple of `wrap` (the ring's end; 0: no end). Returns the bytes taken
  // in runs.
  size_t feed_runs(std::string_view text, size_t wrap = 0) {
    const auto* b = reinterpret_cast<const uint8_t*>(text.data());
    size_t in_runs = 0;
    for (size_t i = 0; i < text.size();) {
      size_t offered = text.size() - i;
      if (wrap > 0) offered = std::min(offered, wrap - i % wrap);
      const size_t k = p.pump.pump_text(std::span<const uint8_t>(b + i, offered));
      if (k > 0) {
        i += k;
        in_runs += k;
        continue;
      }
      p.pump.rx_line_byte(b[i++]);
    }
    return in_runs;
  }
};

// The first thing that differs between what the two rigs were left with:
// screen (both planes), cursor, scroll-back, log, printer, the virtual time
// (an auto start lets time pass), escape, decoder and emulator state, byte
// counts; empty when nothing does. Reading the logs back closes them.
inline std::string path_difference(PathRig& a, PathRig& b) {
  auto num = [](auto x, auto y) { return ": " + std::to_string(x) + " against " + std::to_string(y); };
  if (a.m.vram.chr != b.m.vram.chr) return "characters on the screen";
  if (a.m.vram.atr != b.m.vram.atr) return "attributes on the screen";
  if (a.m.work.cursor_row != b.m.work.cursor_row) return "cursor row" + num(a.m.work.cursor_row, b.m.work.cursor_row);
  if (a.m.work.cursor_col != b.m.work.cursor_col) return "cursor column" + num(a.m.work.cursor_col, b.m.work.cursor_col);
  if (a.m.crt.cursor_col != b.m.crt.cursor_col) return "CRT cursor column" + num(a.m.crt.cursor_col, b.m.crt.cursor_col);
  if (a.stored() != b.stored()) return "scroll-back store: \"" + a.stored() + "\" against \"" + b.stored() + "\"";
  if (a.logged() != b.logged()) return "log: \"" + a.logged() + "\" against \"" + b.logged() + "\"";
  if (a.prn.printed != b.prn.printed) return "printer: \"" + a.prn.printed + "\" against \"" + b.prn.printed + "\"";
  if (a.m.now_ms() != b.m.now_ms()) return "virtual time" + num(a.m.now_ms(), b.m.now_ms());
  if (a.p.pump.esc_state != b.p.pump.esc_state) return "escape state" + num(a.p.pump.esc_state, b.p.pump.esc_state);
  if (a.p.kanji.pair_pending() != b.p.kanji.pair_pending()) return "pair pending";
  if (a.p.kanji.utf8_partial() != b.p.kanji.utf8_partial()) return "UTF-8 character open";
  const CodeSet &x = a.p.kanji.cs, &y = b.p.kanji.cs;
  if (x.g != y.g || x.gl != y.gl || x.gr != y.gr || x.single_shift != y.single_shift) return "code set";
  if (a.p.vt.attr != b.p.vt.attr) return "attribute" + num(a.p.vt.attr, b.p.vt.attr);
  if (a.p.vt.top_margin != b.p.vt.top_margin || a.p.vt.bottom_margin != b.p.vt.bottom_margin) return "margins";
  if (a.line.sent() != b.line.sent()) return "answers: \"" + a.line.sent() + "\" against \"" + b.line.sent() + "\"";
  const UnrecognisedList &u = a.p.vt.unrecognised(), &w = b.p.vt.unrecognised();
  if (u.size() != w.size()) return "unrecognised sequences" + num(u.size(), w.size());
  for (int i = 0; i < u.size(); ++i)
    if (u[i].text != w[i].text || u[i].count != w[i].count) return "unrecognised sequence " + u[i].text;
  for (int v = 0; v < ByteCounters::kValues; ++v) {
    const auto x = static_cast<uint8_t>(v);
    if (a.p.pump.counters.at(x) != b.p.pump.counters.at(x))
      return "count of byte " + std::to_string(v) + num(a.p.pump.counters.at(x), b.p.pump.counters.at(x));
  }
  return {};
}

}  // namespace tw
