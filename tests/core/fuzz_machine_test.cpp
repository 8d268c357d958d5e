// The fuzz targets run fuzzed text as the program would, so the machine
// under them must never start a process: msdos, the shell-out and the rest
// are only recorded.
#include "fuzz/fuzz_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/program.h"
#include "fuzz/work_clock.h"
#include "platform/sim/sim_line.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

TEST(FuzzMachine, MsdosInAFuzzedBatchRunsNothing) {
  test::TempDir dir;
  fuzz::FuzzMachine<fuzz::WorkClock> fm(std::string_view{}, 400);
  fm.m.files.set_root(dir.path());
  fm.m.files.set_current_dir(dir.path());
  attach_sim_line(fm.m);
  Program p(fm.m);
  p.serial.rs_setup();
  const std::string made = dir / "MADE";
  dir.file("QX.BCH", "#f\nmsdos touch " + made + "\nmsdos\nsetusr after=1\n");
  p.batch.call_batch("f", true);
  EXPECT_FALSE(std::filesystem::exists(made));
  ASSERT_EQ(fm.processes.requests.size(), 2u);  // asked for, both, and the batch went on
  EXPECT_EQ(fm.processes.requests[0].name, "touch " + made);
  const std::string* after = p.batch.vars.lookup_variable("after");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(*after, "1");
}

TEST(FuzzMachine, EveryFuzzTargetThatMakesAMachineTakesThisOne) {
  for (const auto& e : std::filesystem::directory_iterator(std::string(TW_SOURCE_DIR) + "/fuzz")) {
    if (e.path().extension() != ".cpp") continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const bool program = s.find("tw::Program") != std::string::npos;
    const bool own_machine = s.find("tw::Machine m{") != std::string::npos || s.find("tw::Machine m(") != std::string::npos;
    EXPECT_FALSE(program && own_machine) << e.path().filename() << " makes a machine that can fork";
  }
}

}  // namespace
}  // namespace tw
