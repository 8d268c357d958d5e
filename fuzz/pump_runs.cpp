// The receive pump's run path against its byte path: the input picks the
// settings and the host's bytes; one program takes them as the terminal loop
// does (runs where the pump takes them, cut where the ring would wrap) and
// another byte by byte. Any difference in what they are left with (screen,
// cursor, scroll-back, log, printer, virtual time, counters, decoder and
// emulator state) aborts.
//   byte 0: receive code (low 3 bits; TW_FUZZ_RKANJI pins it), echo off, atwrap off, raw log,
//           vt100 off, SO and SI working (rsmode)
//   byte 1: backslash drawn, back quote drawn, a receive table, rxterm (2
//           bits), log closed, printer off, SUB and FF as clear characters
//   byte 2: where the ring wraps (0: runs of any length)
//   byte 3: an auto-start trigger (2 bits: none or one of three), the
//           scroll-back store (2 bits: as it is, none, a kilobyte that wraps),
//           vt102
//   with a receive table: three pairs of bytes (from, to) in it
//   the rest: the host's bytes
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "session/pump_paths.h"

namespace {

constexpr size_t kHeader = 4;
constexpr size_t kTablePairs = 3;

// Triggers that match early, often, and never (the tilde is not received).
constexpr const char* kTriggers[] = {"gin: ", "in", "login:~~"};

struct Options {
  uint8_t a, b, c;
  bool flag_a(int n) const { return (a >> n) & 1; }
  bool flag_b(int n) const { return (b >> n) & 1; }
  bool table() const { return flag_b(2); }
};

// TW_FUZZ_RKANJI=n pins the receive code for a long run on one code.
int pinned_code() {
  static const int code = [] {
    const char* e = std::getenv("TW_FUZZ_RKANJI");
    return e != nullptr && *e >= '0' && *e <= '5' && e[1] == 0 ? *e - '0' : -1;
  }();
  return code;
}

void apply(tw::Program& p, const Options& o, const uint8_t* table) {
  tw::Settings& s = p.settings;
  s.rkanji = static_cast<uint16_t>(pinned_code() >= 0 ? pinned_code() : (o.a & 7) % 6);
  s.echo = !o.flag_a(3);
  s.atwrap = !o.flag_a(4);
  s.rawlog = o.flag_a(5);
  s.vt100 = !o.flag_a(6);
  if (o.flag_a(7)) s.rsmode = "N81RS";
  s.bksla = o.flag_b(0);
  s.nobkq = o.flag_b(1);
  if (o.table())
    for (size_t i = 0; i < kTablePairs; ++i) p.trans.rtrans[table[2 * i]] = table[2 * i + 1];
  const uint16_t ends = (o.b >> 3) & 3;
  s.rxterm = ends == 0 ? tw::kEndCrLf : ends;
  s.printer = !o.flag_b(6);
  s.clrchar = o.flag_b(7) ? "\x0C\x1A" : "";
  if (o.flag_b(5)) p.log.close();
  if (const int t = o.c & 3; t > 0) p.autostart.set_auto_start(kTriggers[t - 1], "");
  if (const int store = (o.c >> 2) & 3; store > 0)
    p.scroll.scroll_open(tw::ScrollStore::Kind::Plain, store == 1 ? 0 : 1);  // kilobytes
  s.vt102 = (o.c >> 4) & 1;
  p.kanji.kanji_reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const Options o{data[0], data[1], data[3]};
  const size_t wrap = data[2];
  size_t at = kHeader;
  const uint8_t* table = data + at;
  if (o.table()) {
    if (size < at + 2 * kTablePairs) return 0;
    at += 2 * kTablePairs;
  }
  const std::string_view host(reinterpret_cast<const char*>(data + at), size - at);
  auto set = [&](tw::Program& p) { apply(p, o, table); };
  tw::PathRig runs(set), bytes(set);
  runs.feed_runs(host, wrap);
  bytes.receive(host);
  const std::string diff = tw::path_difference(runs, bytes);
  if (!diff.empty()) {
    std::fprintf(stderr, "the run path and the byte path differ: %s\n", diff.c_str());
    std::abort();
  }
  return 0;
}
