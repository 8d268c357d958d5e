// A shell-out's child talking on a line that is no device of its own, through
// the machine's relay, with real commands: what the child reads and writes,
// and where the host's bytes it left unread go. Each command ends by itself
// or at its own time limit.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/linux/port_relay.h"
#include "platform/linux/posix_processes.h"
#include "platform/sim/sim_processes.h"
#include "serial/serial_rig.h"

namespace tw {
namespace {

struct ChildLineRig : SerialRig {
  PosixProcesses procs{host, m.env};
  PortRelay relay;
  ChildLineRig() {
    procs.use_terminal(-1, -1);
    m.use_processes(procs);
    m.use_child_port(relay);
  }
};

TEST(ChildLine, TheHostsBytesTheChildLeftGoToTheTerminalAfterWhatWasThereBefore) {
  struct Case {
    const char* way;
    const char* redirection;
  };
  for (const Case& c : {Case{"fifos", "<$QXIN >$QXOUT"}, Case{"terminal", "<$QXPORT >$QXPORT"}}) {
    ChildLineRig r;
    r.line.feed("before|");
    r.settle();
    // The host answers the child's first word; what it sent before the child
    // took its way is the terminal's.
    r.line.expect("go").reply("abcdefgh");
    const auto take = [&](int n) {
      return "{ echo go && timeout 10 dd bs=1 count=" + std::to_string(n) + " 2>/dev/null; } " + c.redirection;
    };
    EXPECT_EQ(r.m.processes().run_shell(take(3)), 0) << c.way;
    EXPECT_EQ(r.line.sent(), "go\nabc") << c.way;
    // The next child finds only what the host sends it.
    r.line.clear_sent();
    r.line.expect("go").reply("XY");
    EXPECT_EQ(r.m.processes().run_shell(take(2)), 0) << c.way;
    EXPECT_EQ(r.line.sent(), "go\nXY") << c.way;
    r.settle();
    EXPECT_EQ(r.take_all(), "before|defgh") << c.way;
  }
}

// A signal that ends the program while a child runs (the terminal closed)
// leaves nothing of the child's ways in the file system.
TEST(ChildLine, TheWayOutOfASignalRemovesTheChildsFifos) {
  SerialRig r;
  SimProcesses procs{r.host};
  PortRelay relay;
  r.m.use_processes(procs);
  r.m.use_child_port(relay);
  std::filesystem::path made;
  procs.then([&](const SimProcesses::Request& q) {
    made = std::filesystem::path(q.port.in).parent_path();
    EXPECT_TRUE(std::filesystem::exists(made));
    r.host.end_signal_at(r.host.now_ms() + 100, 1);
    for (;;) procs.hooks.serve({});
    return 0;
  });
  EXPECT_THROW(r.m.processes().run_shell("rz"), SimEnded);
  EXPECT_FALSE(made.empty());
  EXPECT_FALSE(std::filesystem::exists(made));
}

}  // namespace
}  // namespace tw
