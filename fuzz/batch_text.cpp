// libFuzzer target: arbitrary bytes as a batch section, loaded and run
// against a scripted host. The clock moves with the work the program does
// and ESC is typed every virtual second, so every batch must end; one that
// is still running after a virtual hour is a hang that ESC cannot break.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/program.h"
#include "platform/machine.h"
#include "platform/sim/sim_line.h"
#include "work_clock.h"
#include "fuzz_machine.h"

namespace {

const std::string& home() {
  static const std::string dir = [] {
    const std::string& d = tw::fuzz::scratch_dir("batch");
    tw::fuzz::write_file(d + "/DATA.TXT", "  one,two\r\nthree\r\n");
    tw::fuzz::write_file(d + "/A.LOG", "log");
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = home();
  tw::fuzz::write_file(dir + "/QX.BCH",
                       "#f\n" + std::string(reinterpret_cast<const char*>(data), size));
  // ESC every 400 virtual ms: twice within a second, as a user stops a batch
  // that keeps asking for keys (a lone ESC is an answer there).
  tw::fuzz::FuzzMachine<tw::fuzz::WorkClock> fm(std::string_view{}, 400);
  tw::Machine& m = fm.m;
  m.files.set_root(dir);
  m.files.set_current_dir(dir);
  tw::SimLine& line = tw::attach_sim_line(m);
  line.carrier(true);
  line.reply("Welcome\r\nlogin: ").after(300).reply("Password: ").after(300).reply("\r\n$ ");
  tw::Program p(m);
  p.serial.rs_setup();
  p.batch.call_batch("f a,b", true);
  p.batch.call_batch("f", false);
  return 0;
}
