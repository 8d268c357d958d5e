// exec: lines with real programs on a pseudo-terminal.
#include "platform/linux/lines/exec_line.h"

#include <gtest/gtest.h>

#include "lines/real_peers.h"
#include "lines/real_program.h"
#include "platform/linux/lines/line_factory.h"

namespace tw {
namespace {

using peers::LineDriver;

constexpr int kWaitMs = 5000;

TEST(ExecLine, AProgramIsTheHostWhileItRuns) {
  std::string error;
  auto line = open_line("exec:printf 'ready\\n'; read x; echo \"got:$x $TERM\"", "", error);
  ASSERT_NE(line, nullptr) << error;
  EXPECT_TRUE(line->carrier());
  LineDriver d(*line);
  ASSERT_TRUE(d.until_contains("ready\r\n", kWaitMs)) << d.got();
  d.send("abc\r");
  // The terminal echoes and turns line ends into CR LF, as a login line does.
  EXPECT_TRUE(d.until_contains("got:abc vt100\r\n", kWaitMs)) << d.got();
  EXPECT_TRUE(d.run_until([&](const std::string&) { return !line->carrier(); }, kWaitMs));
}

// TERM, LINES and COLUMNS as the rows the host can use; the window follows a
// new size at once, the environment at the next start.
TEST(ExecLine, TheProgramKnowsItsTerminalAndItsSize) {
  ExecLine line("echo \"$TERM $LINES $COLUMNS\"; stty size; read x; stty size; sleep 30");
  std::string error;
  ASSERT_TRUE(line.start(error)) << error;
  LineDriver d(line);
  ASSERT_TRUE(d.until_contains("vt100 24 80\r\n24 80\r\n", kWaitMs)) << d.got();
  line.set_window(80, 19);
  d.send("\r");
  EXPECT_TRUE(d.until_contains("\r\n19 80\r\n", kWaitMs)) << d.got();
  line.set_dtr(false);
  ASSERT_TRUE(d.run_until([&](const std::string&) { return !line.carrier(); }, kWaitMs));
  d.mark();
  line.set_dtr(true);
  EXPECT_TRUE(d.until_contains("vt100 19 80\r\n19 80\r\n", kWaitMs)) << d.got();
}

TEST(ExecLine, AProgramThatEndsSaysHowOnceItsOutputIsRead) {
  struct Case {
    const char* command;
    const char* how;
  };
  for (const Case& c : {Case{"echo bye; exit 3", "exit status 3"}, Case{"exit 0", "exit status 0"},
                        Case{"echo bye; kill -TERM $$", "killed by signal 15"}}) {
    std::string error;
    auto line = open_line(std::string("exec:") + c.command, "", error);
    ASSERT_NE(line, nullptr) << error;
    LineDriver d(*line);
    // No word of the end while its last words may still come.
    ASSERT_TRUE(d.run_until([&](const std::string&) {
      EXPECT_TRUE(line->status().empty() || !line->carrier()) << c.command;
      return !line->status().empty();
    }, kWaitMs)) << c.command;
    EXPECT_FALSE(line->carrier());
    EXPECT_EQ(line->status(), std::string("exec: the host program ended (") + c.how + ")" +
                                  std::string(kReconnectHint)) << c.command;
    if (std::string(c.command).starts_with("echo")) {
      EXPECT_NE(d.got().find("bye"), std::string::npos) << c.command;
    }
    line->set_dtr(false);
    line->set_dtr(true);  // started again: the old news goes
    EXPECT_EQ(line->status(), "") << c.command;
  }
}

TEST(ExecLine, DtrDropHangsTheProgramUpAndRaiseStartsItAgain) {
  ExecLine line("echo started; exec sleep 30");
  std::string error;
  ASSERT_TRUE(line.start(error)) << error;
  LineDriver d(line);
  ASSERT_TRUE(d.until_contains("started", kWaitMs));
  const pid_t first = line.pid();
  line.set_dtr(false);
  EXPECT_TRUE(d.run_until([&](const std::string&) { return !line.carrier(); }, kWaitMs));
  EXPECT_EQ(::kill(first, 0), -1);  // gone, and reaped
  d.drive(50);
  EXPECT_EQ(line.status(), "");  // the hang-up was ours: nothing to tell
  d.mark();
  line.set_dtr(true);
  EXPECT_TRUE(line.carrier());
  EXPECT_NE(line.pid(), first);
  EXPECT_TRUE(d.until_contains("started", kWaitMs));
}

TEST(ExecLine, AProgramThatCannotBeFoundSaysSoOnTheLine) {
  std::string error;
  auto line = open_line("exec:/nonexistent/tarnwick-host", "", error);
  ASSERT_NE(line, nullptr);
  LineDriver d(*line);
  EXPECT_TRUE(d.until_contains("not found", kWaitMs)) << d.got();
  EXPECT_TRUE(d.run_until([&](const std::string&) { return !line->carrier(); }, kWaitMs));
}

// Through the driver, a program that is the host (an exec: line, or one the
// built-in modem answers a number with) is told the rows it can use: the
// screen less the label row, and again after the height changes.
TEST(ExecLine, TheDriverTellsTheProgramTheRowsTheHostCanUse) {
  struct Case {
    const char* line;
    const char* dial;  // the modem's dial command, or nullptr
  };
  const Case cases[] = {
      {"exec:stty size; while read l; do stty size; done", nullptr},
      {"modem", "ATDT0120-7\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    test::TempDir dir;
    dir.file("QXMODEM.DIR", "0120-7 exec:stty size; while read l; do stty size; done\n");
    peers::RealProgram r;
    r.p.settings.lines = 25;
    std::string error;
    ASSERT_TRUE(r.p.serial.attach_line(c.line, dir.path(), error)) << error;
    r.p.serial.rs_setup();
    std::string got;
    const auto has = [](const char* text) {
      return [text](const std::string& g) { return g.find(text) != std::string::npos; };
    };
    if (c.dial) {
      for (const char* b = c.dial; *b; ++b) r.p.serial.rs_put(static_cast<uint8_t>(*b));
      ASSERT_TRUE(r.receive_until(got, has("CONNECT"), kWaitMs)) << got;
    }
    EXPECT_TRUE(r.receive_until(got, has("24 80"), kWaitMs)) << got;
    ASSERT_EQ(r.p.dispatcher.dispatch("set lines=20", 1), 0);
    // The driver tells the line when it looks at an empty ring.
    while (r.p.serial.rs_available()) r.p.serial.rs_get();
    got.clear();
    r.p.serial.rs_put('\r');
    EXPECT_TRUE(r.receive_until(got, has("19 80"), kWaitMs)) << got;
  }
}

}  // namespace
}  // namespace tw
