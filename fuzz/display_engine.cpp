// Arbitrary received bytes through the receive pump (control characters,
// the VT100 emulator, the kanji decoder, the screen) under each receive
// code, and the same bytes through the kanji encoder under each send code.
// The first byte picks the codes and a few switches that change paths, the
// second our own switches (vt102, quietesc).
#include <cstddef>
#include <cstdint>

#include "core/program.h"
#include "fuzz_machine.h"
#include "platform/machine.h"
#include "platform/sim/sim_host.h"

namespace {

struct Options {
  uint8_t bits;
  uint16_t rkanji() const { return bits % 6; }
  uint16_t skanji() const { return (bits / 6) % 6; }
  bool flag(int n) const { return (bits >> n) & 1; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const Options o{data[0]};
  const Options own{data[1]};
  tw::fuzz::FuzzMachine<tw::SimHost> fm;
  tw::Machine& m = fm.m;
  tw::Program p{m};
  p.con.con_set_mode(0);
  p.con.con_set_window(1, p.settings.lines - 1);
  tw::Settings& s = p.settings;
  s.rkanji = o.rkanji();
  s.skanji = o.skanji();
  s.rkeiconv = o.flag(5);
  s.atwrap = o.flag(6);
  s.vt102 = own.flag(0);
  s.quietesc = own.flag(1);
  if (o.flag(7)) {
    s.rsmode = "N71RS";   // 7-bit line, SO and SI work
    s.clrchar = "\x0C";  // SUB arms the ACOS prefix
  }
  p.kanji.kanji_reset();
  size_t sent = 0;
  p.kanji.hooks.rs_put = [&](uint8_t) { ++sent; };
  p.kanji.hooks.send_string_paced = [&](std::string_view seq) { sent += seq.size(); };
  for (size_t i = 2; i < size; ++i) p.pump.pump_byte(data[i]);
  for (size_t i = 2; i < size; ++i) p.kanji.kanji_send_byte(data[i]);
  p.kanji.kanji_send_return();
  p.vt.vt_free_alt_screen();
  return 0;
}
