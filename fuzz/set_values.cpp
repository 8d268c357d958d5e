// libFuzzer target: arbitrary values for set, ssw and xset, on a program
// with the simulated line plugged in. Input: a byte of choices (command,
// from a batch or typed, '=' or a blank between name and value, the two
// listings afterwards), the row of the setting or switch table, then the
// value (for xset and the raw form: the whole argument text). A text setting
// never holds more than its row's capacity (a directory one byte more, its
// separator), and the kanji codes stay codes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/settings.h"
#include "core/program.h"
#include "platform/machine.h"
#include "platform/sim/sim_line.h"
#include "work_clock.h"
#include "fuzz_machine.h"

namespace {

[[noreturn]] void fail(std::string_view name, const std::string& value) {
  std::fprintf(stderr, "setting %.*s holds %zu bytes: '%s'\n", static_cast<int>(name.size()), name.data(),
               value.size(), value.c_str());
  std::abort();
}

void check(const tw::Settings& s) {
  for (const tw::SettingRow& row : tw::kSettingTable) {
    if (!row.text || row.capacity == 0) continue;
    const bool dir = row.name == "logdir" || row.name == "downdir";
    if ((s.*row.text).size() > row.capacity + (dir ? 1u : 0u)) fail(row.name, s.*row.text);
  }
  if (s.skanji > tw::kCodeUtf8 || s.rkanji > tw::kCodeUtf8) fail("kanji", std::to_string(s.skanji));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t choice = data[0];
  const std::string value(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string sep = (choice & 8) ? "=" : " ";

  const std::string& dir = tw::fuzz::scratch_dir("set");
  tw::fuzz::FuzzMachine<tw::fuzz::WorkClock> fm(std::string_view{}, 20);
  tw::Machine& m = fm.m;
  m.files.set_root(dir);
  m.files.set_current_dir(dir);
  tw::SimLine& line = tw::attach_sim_line(m);
  line.carrier(true);
  tw::Program p(m);
  p.con.con_set_mode(0);
  p.con.con_set_window(1, 24);
  p.serial.rs_setup();
  const int from_batch = (choice & 4) ? 1 : 0;
  switch (choice & 3) {
    case 0: {
      const auto& row = tw::kSettingTable[data[1] % tw::kSettingTable.size()];
      p.set_commands.set(std::string(row.name) + sep + value, from_batch);
      break;
    }
    case 1: {
      const auto& row = tw::kSwitchTable[data[1] % tw::kSwitchTable.size()];
      p.set_commands.ssw(std::string(row.name) + sep + value, from_batch);
      break;
    }
    case 2: p.set_commands.xset(value); break;
    default: p.set_commands.set(value, from_batch); break;
  }
  check(p.settings);
  if (choice & 0x10) {
    p.set_commands.list_settings();
    p.set_commands.list_switches();
  }
  return 0;
}
