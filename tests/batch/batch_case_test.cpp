// The case construct against a scripted host on virtual time.
#include <gtest/gtest.h>

#include "batch/batch_rig.h"

namespace tw {
namespace {

TEST(BatchCase, PromptPatternWaitsForQuietButAPatternWithACommandAnswersAtOnce) {
  // The host shows the prompt, and 150 ms later shows it again and stops.
  auto host = [](BatchRig& r) { r.line.reply("login:").after(150).reply("\r\nlogin:"); };
  BatchRig quiet;
  quiet.section("t", "case 0\n\"login:\"\n: sendln user\n: exit\nend");
  host(quiet);
  quiet.call("t");
  EXPECT_EQ(quiet.line.sent(), "user\r");
  EXPECT_GE(quiet.m.now_ms(), 150 + BatchRunner::kQuietMs);

  BatchRig at_once;
  at_once.section("t", "case 0\nlogin: sendln user\n: exit\nend");
  host(at_once);
  at_once.call("t");
  EXPECT_EQ(at_once.line.sent(), "user\r");
  EXPECT_LT(at_once.m.now_ms(), 150);
}

TEST(BatchCase, TimeOutContinuesAfterTheEndLine) {
  BatchRig r;
  r.section("t", "case 30\nnever: add 100\nend\nadd 1");
  r.line.reply("something else\r\n");
  r.call("t");
  EXPECT_EQ(r.errorlevel(), 1);
  EXPECT_GE(r.m.now_ms(), 30000);
  EXPECT_LE(r.m.now_ms(), 31000);  // more than 30 whole seconds
  EXPECT_FALSE(r.p.batch.batch_abort);
}

TEST(BatchCase, WaitsAgainAfterThePatternsCommandsUntilExit) {
  BatchRig r;
  r.section("t", "case 10\nx: add 1\nq: exitcase\nendcase\nadd 100");
  r.line.reply("x\r\n").after(10).reply("x\r\n").after(10).reply("q");
  r.call("t");
  EXPECT_EQ(r.errorlevel(), 102);
  EXPECT_LT(r.m.now_ms(), 1000);
}

TEST(BatchCase, EachCharacterTestsOnePatternInTurnAndALineEndTestsAll) {
  const struct {
    const char* patterns;
    const char* host;
    const char* winner;
  } cases[] = {
      // 'b' tests the second line, 'c' the third, which finds "b".
      {"c: setusr w=1\nx: setusr w=2\nb: setusr w=3\n", "bc", "3"},
      // The line end tests every line in order: the first finds "c".
      {"c: setusr w=1\nx: setusr w=2\ny: setusr w=3\nz: setusr w=4\n", "zc\n", "1"},
  };
  for (const auto& c : cases) {
    BatchRig r;
    r.section("t", std::string("case 5\n") + c.patterns + "end");
    r.line.reply(c.host);  // all of it is waiting when the case starts
    r.call("t");
    EXPECT_EQ(r.var("w"), c.winner) << c.host;
  }
}

TEST(BatchCase, EveryPatternGetsItsTurnWhileTheLineIsQuiet) {
  BatchRig r;
  // Many lines between the case and its end; the text ends before the
  // pattern's turn comes, and nothing follows it.
  r.section("t", "case 60\none: add 1\n: add 1\ntwo: add 1\nthree: add 1\n\"$ \" : exit\nend");
  r.line.after(10).reply("\r\nuser@host:~$ ");
  r.call("t");
  EXPECT_LT(r.m.now_ms(), 1000);
  EXPECT_EQ(r.errorlevel(), 0);
}

TEST(BatchCase, ExitloopInsideACaseLeavesTheLoop) {
  BatchRig r;
  r.section("t", "loop\nadd 1\ncase 0\ngo: exitloop\nend\nadd 100\nendloop\nadd 10");
  r.line.reply("go");
  r.call("t");
  EXPECT_EQ(r.errorlevel(), 11);
}

TEST(BatchCase, GotoAndReturnFromAPatternsCommands) {
  BatchRig r;
  r.file("QX.BCH",
         "#t\n:top\ncase 0\nmenu: goto menu\nbye: return\nend\nadd 100\n:menu\nadd 1\ngoto top\n");
  r.line.reply("menu\r\n").after(10).reply("menu\r\n").after(10).reply("bye\r\n");
  r.call("t");
  EXPECT_EQ(r.errorlevel(), 2);
}

TEST(BatchCase, QuotedPatternsMayHoldColonsAndEscapes) {
  BatchRig r;
  r.section("t", "case 0\n\"\\nName:\" : setusr got=name\n: exit\nend");
  r.line.reply("xName: no\r\nName: yes");
  r.call("t");
  EXPECT_EQ(r.var("got"), "name");
}

TEST(BatchCase, EscBreaksTheWait) {
  BatchRig r;
  r.section("t", "case 0\nnever: add 1\nend\nadd 100");
  r.host.type("\x1B", 2000);
  r.call("t");
  EXPECT_EQ(r.row(1), "  User's break in CASE..END [t:1]");
  EXPECT_EQ(r.errorlevel(), 0);
}

TEST(BatchCase, KeysTypedWhileACaseWaitsGoToTheHost) {
  BatchRig r;
  r.section("t", "case 0\nok: exit\nend");
  r.host.type("hi", 100);
  r.line.expect("hi").reply("ok");
  r.call("t");
  EXPECT_EQ(r.line.sent(), "hi");
}

TEST(BatchCase, CarrierLossBreaksTheWait) {
  BatchRig r;
  // The access record sets the abort flag when the carrier falls.
  r.p.serial.hooks.carrier_fell = [&r] { r.p.batch.batch_abort = true; };
  r.line.carrier(true);
  r.section("t", "case 0\nnever: add 1\nend");
  r.line.after(1000).carrier(false);
  r.call("t");
  EXPECT_EQ(r.row(1), "  回線切断 [t:1]");
}

TEST(BatchCase, MissingEndIsReported) {
  BatchRig r;
  r.section("t", "case 0\nx: add 1");
  r.call("t");
  EXPECT_EQ(r.row(1), "  case 文に end 行がありません [t:1]");
}

TEST(BatchCase, AFileFedAsLineInputReachesThePatterns) {
  BatchRig r;
  r.dir.file("HOST.TXT", "Welcome\r\nlogin:");
  r.section("t", "rsfile host.txt\ncase 5\nlogin: setusr seen=yes\n: exit\nend");
  r.call("t");
  EXPECT_EQ(r.var("seen"), "yes");
  EXPECT_EQ(r.p.waits.rsfile_byte(), -1);  // the end of the file closes it
  EXPECT_FALSE(r.p.waits.feeding());
}

}  // namespace
}  // namespace tw
