// exec: lines with real programs on a pseudo-terminal.
#include "platform/linux/lines/exec_line.h"

#include <gtest/gtest.h>

#include "lines/real_peers.h"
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

}  // namespace
}  // namespace tw
