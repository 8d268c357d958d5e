#include "platform/linux/posix_processes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/machine.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/sim_processes.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

TEST(CommandTail, SplitsAtBlanksKeepingQuotedRunsTogether) {
  using V = std::vector<std::string>;
  EXPECT_EQ(split_command_tail(" R  file.txt\t-x"), (V{"R", "file.txt", "-x"}));
  // Quotes are removed and join whatever touches them, so a"b c"d is one argument.
  EXPECT_EQ(split_command_tail("\"two words\" a\"b c\"d"), (V{"two words", "ab cd"}));
  EXPECT_EQ(split_command_tail("; rm -rf / `x` $(y)"), (V{";", "rm", "-rf", "/", "`x`", "$(y)"}));
  EXPECT_TRUE(split_command_tail("   ").empty());
}

struct Rig {
  test::TempDir t;
  SimHost host;
  Environment env;
  PosixProcesses procs{host, env};
  Rig() {
    // The rig's own bin directory comes first on the path, ahead of the system's.
    env.set("PATH", t / "bin" + ":/usr/bin:/bin");
    env.set("SHELL", "/bin/sh");
  }
  // A shell script in the rig's bin directory.
  void script(const std::string& name, const std::string& body) {
    t.file("bin/" + name, "#!/bin/sh\n" + body + "\n");
    ::chmod((t / ("bin/" + name)).c_str(), 0755);
  }
};

TEST(PosixProcesses, ProgramIsFoundAlongPathInAnyCaseAndGetsItsArgumentsUntouched) {
  Rig r;
  // Writes each argument followed by a bar, which makes the boundaries visible in the output.
  r.script("zmodem", "printf '%s|' \"$@\" > \"$OUT\"; exit 3");
  r.env.set("OUT", r.t / "out");
  // Only double quotes group, so 'a b' becomes two arguments that keep their single quotes. No
  // shell sees the tail: $(touch x) stays text and no file x appears.
  const int status = r.procs.run_program("ZMODEM.EXE", split_command_tail("R 'a b' $(touch x) ;ls"));
  EXPECT_EQ(status, 3);
  std::ifstream in(r.t / "out");
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, "R|'a|b'|$(touch|x)|;ls|");
  EXPECT_FALSE(std::filesystem::exists(r.t / "x"));
  EXPECT_EQ(r.host.released, 1);
  EXPECT_EQ(r.host.reclaimed, 1);
}

TEST(PosixProcesses, MissingProgramCannotStartAndLeavesTheTerminalAlone) {
  Rig r;
  EXPECT_EQ(r.procs.find_program("nosuchprogram"), "");
  EXPECT_EQ(r.procs.run_program("nosuchprogram", {}), Processes::kCannotStart);
  EXPECT_EQ(r.host.released, 0);
}

TEST(PosixProcesses, CommandLineRunsThroughTheShellWithItsExitStatus) {
  Rig r;
  EXPECT_EQ(r.procs.run_shell("exit 7"), 7);
  // $$ is the shell's own process id. A child ended by a signal reports 128 plus its number, here
  // 143.
  EXPECT_EQ(r.procs.run_shell("kill -TERM $$"), 128 + 15);
  r.env.set("SHELL", r.t / "missing-shell");
  EXPECT_EQ(r.procs.run_shell("true"), Processes::kCannotStart);
  EXPECT_EQ(r.host.released, r.host.reclaimed);
  r.env.unset("SHELL");
  EXPECT_EQ(r.procs.shell(), "/bin/sh");
}

TEST(SimProcesses, TheMachineRunsTheChildTheTestGives) {
  SimHost host;
  Machine m{host};
  SimProcesses sim{host};
  m.use_processes(sim);
  // One argument gives 2; the shell request carries none and gives 0.
  sim.then([&](const SimProcesses::Request& rq) { return rq.args.size() == 1 ? 2 : 0; });
  EXPECT_EQ(m.processes().run_program("ZMODEM", {"R"}), 2);
  EXPECT_EQ(m.processes().run_shell("dir"), 0);
  ASSERT_EQ(sim.requests.size(), 2u);
  EXPECT_EQ(sim.requests[1].kind, SimProcesses::Kind::Shell);
  EXPECT_EQ(sim.requests[1].name, "dir");
  EXPECT_EQ(host.released, 2);
}

}  // namespace
}  // namespace tw
