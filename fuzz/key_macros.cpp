// libFuzzer target: key and macro definitions as a batch gives them. Input:
// lines; the first byte of each picks the command (key, fkey, fcolor, mkey,
// macro), the rest is its argument text. Then every macro slot is run as
// its key would run it, into the menu, and the M list is shown. ESC comes
// every 20 virtual ms, so every dialogue the keys open must end; program
// execution is simulated, so a macro that reaches D or msdos starts nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/key_macros.h"
#include "core/program.h"
#include "fuzz_check.h"
#include "fuzz_machine.h"
#include "work_clock.h"

namespace {

constexpr const char* kCommands[] = {"key ", "fkey ", "fcolor ", "mkey ", "macro "};

}  // namespace

using tw::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = tw::fuzz::scratch_dir("macros");
  tw::fuzz::FuzzMachine<tw::fuzz::WorkClock> fm(std::string_view{}, 20);
  fm.m.files.set_root(dir);
  fm.m.files.set_current_dir(dir);
  tw::Program p(fm.m);
  p.con.con_set_mode(0);
  p.con.con_set_window(1, 24);
  p.macros.install_default_key_macros();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (size_t pos = 0; pos < text.size() && p.state.quit_flag == 0;) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    const auto pick = static_cast<uint8_t>(line[0]) % std::size(kCommands);
    p.dispatcher.dispatch(std::string(kCommands[pick]) + std::string(line.substr(1)), 1);
  }
  for (int code = 0; code < 0x100 && p.state.quit_flag == 0; ++code) {
    if (tw::KeyMacros::slot_of(code) < 0) continue;
    check(p.macros.macro_text(code).size() <= tw::KeyMacros::kMaxText, "a macro longer than the type-ahead");
    p.macros.start_chain();
    if (p.macros.run_macro(code) == 0) continue;
    while (p.con.con_peek_stuffed() != 0 && p.state.quit_flag == 0) p.menu.command_menu(0);
    p.con.con_clear_stuffed();
  }
  if (p.state.quit_flag == 0) p.macros.list_macros();
  return 0;
}
