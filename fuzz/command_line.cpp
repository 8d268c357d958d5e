// libFuzzer target: arbitrary command lines (arguments split at NUL bytes)
// through the option reader, in a home with a phone book and a directory.
// Whatever the options say, the home directory and the phone-book name keep
// within their sizes and end as the program expects, and the program either
// goes on or ends with code 0 or 1. -t sleeps on a clock that moves with the
// work, and the ESC typed every 20 virtual ms ends the sleep.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/program.h"
#include "platform/machine.h"
#include "work_clock.h"
#include "fuzz_machine.h"

namespace {

constexpr size_t kMaxArgs = 16;

const std::string& home() {
  static const std::string dir = [] {
    const std::string& d = tw::fuzz::scratch_dir("options");
    std::filesystem::create_directory(d + "/QX");
    tw::fuzz::write_file(d + "/QXV.DAT", "x");
    tw::fuzz::write_file(d + "/QX/BBS.DAT", "x");
    return d;
  }();
  return dir;
}

[[noreturn]] void fail(const char* what, const std::string& value) {
  std::fprintf(stderr, "%s: '%s'\n", what, value.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"tarnwick"};
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (size_t pos = 0; pos <= text.size() && args.size() <= kMaxArgs;) {
    size_t end = text.find('\0', pos);
    if (end == std::string_view::npos) end = text.size();
    args.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }

  const std::string& dir = home();
  tw::fuzz::FuzzMachine<tw::fuzz::WorkClock> fm(std::string_view{}, 20);
  tw::Machine& m = fm.m;
  m.files.set_root(dir);
  m.files.set_current_dir(dir);
  tw::Program p(m);
  p.con.con_set_mode(0);
  p.con.con_set_window(1, 24);
  p.startup.parse_command_line(args);

  const tw::ProgramState& st = p.state;
  if (st.exit_code != -1 && st.exit_code != 0 && st.exit_code != 1) fail("exit code", std::to_string(st.exit_code));
  if (st.program_dir.size() > tw::ProgramState::kProgramDirMax) fail("home directory too long", st.program_dir);
  if (!st.program_dir.empty()) {
    const char last = st.program_dir.back();
    if (last != ':' && last != '\\' && last != '/') fail("home directory without its separator", st.program_dir);
  }
  if (st.phone_book_name.size() > tw::ProgramState::kPhoneBookNameMax)
    fail("phone-book name too long", st.phone_book_name);
  return 0;
}
