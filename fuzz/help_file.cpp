// libFuzzer target: arbitrary bytes as QXV.HLP, shown by the help viewer.
// Input: the topic byte, the count of keys (low nibble), those keys, then
// the file. The keys are typed first (paging back and forth, the chooser),
// then ESC every 20 virtual ms, so every showing must end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/program.h"
#include "platform/machine.h"
#include "work_clock.h"
#include "fuzz_machine.h"

namespace {

// The topics the program asks for, and any byte now and then.
constexpr std::string_view kTopics = "HMSABICEFLPQRTUVWXYZ";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const char topic = data[0] < 0xF0 ? kTopics[data[0] % kTopics.size()] : static_cast<char>(data[0] & 0x7F);
  const size_t nkeys = std::min<size_t>(data[1] & 0x0F, size - 2);
  const std::string_view keys(reinterpret_cast<const char*>(data + 2), nkeys);
  const std::string_view file(reinterpret_cast<const char*>(data + 2 + nkeys), size - 2 - nkeys);

  const std::string& dir = tw::fuzz::scratch_dir("help");
  tw::fuzz::write_file(dir + "/QXV.HLP", file);
  tw::fuzz::FuzzMachine<tw::fuzz::WorkClock> fm(keys, 20);
  tw::Machine& m = fm.m;
  m.files.set_root(dir);
  m.files.set_current_dir(dir);
  tw::Program p(m);
  p.state.program_dir = "A:\\";
  p.con.con_set_mode(0);
  p.con.con_set_window(1, 24);
  p.help.help_show(topic);
  return 0;
}
