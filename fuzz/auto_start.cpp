// libFuzzer target: the auto start's watcher alone. Input: the trigger's
// length (low nibble) and a run size, the trigger, then the received text.
// The text is fed byte by byte to one program and in runs (as the pump
// takes plain text, cut before the byte that completes the trigger) to
// another; each must fire exactly where the plain rule says (the match never
// backs up: a mismatch starts again at that character). A firing costs
// the quiet and the confirm times on the virtual clock, which counts them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "core/program.h"
#include "fuzz_machine.h"
#include "log/auto_start.h"
#include "platform/sim/sim_host.h"

namespace {

// How often the trigger completes in text by the plain rule.
int expected_fires(std::string_view trigger, std::string_view text) {
  if (trigger.empty()) return 0;
  int fires = 0;
  size_t matched = 0;
  for (char c : text) {
    if (c == trigger[matched]) ++matched;
    else matched = c == trigger[0] ? 1 : 0;
    if (matched == trigger.size()) {
      ++fires;
      matched = 0;
    }
  }
  return fires;
}

// One program for the whole run (making one costs more than the input):
// the watcher's state starts again with each trigger set.
struct Side {
  tw::fuzz::FuzzMachine<tw::SimHost> fm;
  tw::Program p{fm.m};
  int64_t since = 0;
  Side() {
    p.con.con_set_mode(0);
    p.con.con_set_window(1, 24);
  }
  void start(std::string_view trigger) {
    p.autostart.set_auto_start(trigger, "");
    since = fm.m.now_ms();
  }
  int fires() {
    return static_cast<int>((fm.m.now_ms() - since) / (tw::AutoStart::kQuietMs + tw::AutoStart::kConfirmMs));
  }
};

void check(bool ok, const char* what, int got, int want) {
  if (ok) return;
  std::fprintf(stderr, "%s: fired %d times, the rule says %d\n", what, got, want);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t tlen = std::min<size_t>(data[0] & 0x0F, size - 1);
  const size_t run = (data[0] >> 4) + 1;
  const std::string_view trigger(reinterpret_cast<const char*>(data + 1), tlen);
  const std::string_view text(reinterpret_cast<const char*>(data + 1 + tlen), size - 1 - tlen);
  const int want = expected_fires(trigger.substr(0, tw::AutoStart::kTextMax), text);

  static Side bytes, runs;
  bytes.start(trigger);
  for (char c : text) bytes.p.autostart.feed(static_cast<uint8_t>(c));
  check(bytes.fires() == want, "byte by byte", bytes.fires(), want);

  runs.start(trigger);
  const auto* b = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const std::span<const uint8_t> offered(b + i, std::min(run, text.size() - i));
    const size_t k = runs.p.autostart.run_before_start(offered);
    runs.p.autostart.feed_run(offered.first(k));
    i += k;
    if (k < offered.size()) runs.p.autostart.feed(b[i++]);
  }
  check(runs.fires() == want, "in runs", runs.fires(), want);
  return 0;
}
