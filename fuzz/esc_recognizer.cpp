// Received bytes through two programs, one recognizing sequences by the
// emulator's table and one by the walk of the patterns the table was built
// from; any difference on the screen, in the cursor, the emulator's state,
// the unrecognised list or the replies stops the run. The first byte picks
// quietesc, vt100, atwrap and vt102.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/program.h"
#include "fuzz_machine.h"
#include "platform/machine.h"
#include "platform/sim/sim_host.h"

namespace {

struct Side {
  tw::fuzz::FuzzMachine<tw::SimHost> fm;
  tw::Machine& m = fm.m;
  tw::Program p{m};
  std::string line;  // replies

  Side(bool reference, uint8_t bits) {
    p.con.con_set_mode(0);
    p.con.con_set_window(1, p.settings.lines - 1);
    p.vt.recognizer.reference_walk = reference;
    p.settings.quietesc = bits & 1;
    p.settings.vt100 = (bits >> 1) & 1;
    p.settings.atwrap = (bits >> 2) & 1;
    p.settings.vt102 = (bits >> 3) & 1;
    p.kanji.hooks.rs_put = [this](uint8_t b) { line.push_back(static_cast<char>(b)); };
    p.kanji.hooks.send_string_paced = [this](std::string_view s) { line.append(s); };
  }
};

bool same(const Side& a, const Side& b) {
  const tw::UnrecognisedList& ua = a.p.vt.unrecognised();
  const tw::UnrecognisedList& ub = b.p.vt.unrecognised();
  if (ua.size() != ub.size()) return false;
  for (int i = 0; i < ua.size(); ++i)
    if (ua[i].text != ub[i].text || ua[i].count != ub[i].count) return false;
  return a.m.vram.chr == b.m.vram.chr && a.m.vram.atr == b.m.vram.atr &&
         a.m.work.cursor_row == b.m.work.cursor_row && a.m.work.cursor_col == b.m.work.cursor_col &&
         a.line == b.line && a.p.pump.esc_state == b.p.pump.esc_state && a.p.vt.attr == b.p.vt.attr &&
         a.p.vt.top_margin == b.p.vt.top_margin && a.p.vt.bottom_margin == b.p.vt.bottom_margin &&
         a.p.vt.in_string() == b.p.vt.in_string() && a.p.settings.lines == b.p.settings.lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Side table(false, data[0]), reference(true, data[0]);
  for (size_t i = 1; i < size; ++i) {
    table.p.pump.pump_byte(data[i]);
    reference.p.pump.pump_byte(data[i]);
  }
  if (!same(table, reference)) __builtin_trap();
  table.p.vt.vt_free_alt_screen();
  reference.p.vt.vt_free_alt_screen();
  return 0;
}
