// Running lines: if, goto, loops, return, shift, the error report, the
// status-line frame and the breaks of a batch that never waits.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "batch/batch_rig.h"
#include "platform/key_event.h"
#include "support/stored_text.h"

namespace tw {
namespace {

// Runs short batches and works out from the final errorlevel which way they went, since each add
// has an amount that marks its place. The first tests cover if, goto, loops, return and shift;
// those after them cover what happens when a batch fails, is broken off or runs out of a resource.
// Error reports are read from the screen and end in [name:line], with lines counted from 1. The
// status line stays off unless a test sets verbose, because the rig clears it.
TEST(BatchIf, Conditions) {
  const struct {
    int32_t errorlevel;
    const char* condition;
    bool holds;
  } cases[] = {
      {3, "errorlevel 3", true},     {4, "errorlevel 3", true},     {2, "errorlevel 3", false},
      {-5, "errorlevel -6", true},   {3, "equal 3", true},          {4, "equal 3", false},
      {7, "equal temp", true},       {7, "errorlevel tem", true},   {8, "not equal 3", true},
      {0, "exist A.TXT", true},      {0, "exist a.txt", true},      {0, "exist *.TXT", true},
      {0, "not exist a.txt", false}, {0, "not exist B.TXT", true},  {0, "exist LOGS", false},
      {0, "abc == abc", true},       {0, "abc=abc", true},          {0, "abc == ABC", false},
      {0, "\"a b\" == \"a b\"", true}, {0, "not abc == abd", true},  {0, "== abc", false},
      {0, "match abc == a*", true},  {0, "match xbc == a*", false}, {0, "match ab == a?", true},
      {0, "match a == a?", true},    {0, "match abc == a?", false}, {0, "match abc == ab", false},
      {0, "not match abc == a*", false}, {0, "exist == exist", true},
  };
  // A fresh rig per row, so a hit from one condition cannot be left over for the next.
  for (const auto& c : cases) {
    BatchRig r;
    r.dir.file("A.TXT", "x");
    // A directory next to the file: exist matches files, by any case or by wildcard, but must not
    // accept LOGS.
    r.dir.dir("LOGS");
    // The conditions that say temp or tem compare with this register: errorlevel 7 is equal to it
    // and also at least 7.
    r.p.settings.temp_register = 7;
    r.p.settings.ERRORLEVEL = c.errorlevel;
    r.section("t", std::string("if ") + c.condition + " setusr hit=yes");
    r.call("t");
    EXPECT_EQ(r.var("hit") == "yes", c.holds) << c.condition << " with " << c.errorlevel;
    EXPECT_FALSE(r.p.batch.batch_abort) << c.condition;
  }
}

TEST(BatchIf, OneLineCommandsThatJump) {
  const struct {
    int32_t errorlevel;
    const char* arg;
    int32_t end;
  } cases[] = {
      {3, "x", 103},  // if errorlevel 3 goto skip
      {2, "x", 12},   // falls through to if equal 2 return
      {1, "x", 211},
      {1, "apple", 1211},  // match %1 == a* shifts the argument away
  };
  for (const auto& c : cases) {
    BatchRig r;
    r.p.settings.ERRORLEVEL = c.errorlevel;
    // From 3 the first line jumps: 3 + 100 = 103. From 2, add 10 gives 12 and the batch returns.
    // From 1 with x, it is 1 + 10 + 100 + 100 = 211. With apple the shift empties %1, so 1000 more
    // is added: 1211.
    r.section("t",
              "if errorlevel 3 goto skip\n"
              "add 10\n"
              "if equal 12 return\n"
              "add 100\n"
              "if match %1 == a* shift\n"
              "if \"%1\" == \"\" add 1000\n"
              ":skip\n"
              "add 100");
    r.call(std::string("t ") + c.arg);
    EXPECT_EQ(r.errorlevel(), c.end) << c.errorlevel << " " << c.arg;
  }
}

TEST(BatchIf, BlockRunsExactlyOneBranchAndOneLineIfsKeepTheDepth) {
  for (const char* arg : {"abc", "xyz"}) {
    BatchRig r;
    // With abc, 1 + 2 + 100 = 103; with xyz, 10 + 20 + 100 = 130. To skip a branch the runner must
    // pair the inner then block with its own endif. It must not count the one-line ifs as blocks,
    // as they have no endif and the depth would never come back to zero.
    r.section("t",
              "if %1 == abc then\n"
              "  add 1\n"
              "  if errorlevel 0 add 2\n"
              "  if 1 == 2 then\n"
              "    add 1000\n"
              "  endif\n"
              "else\n"
              "  add 10\n"
              "  if errorlevel 0 add 20\n"
              "endif\n"
              "add 100");
    r.call(std::string("t ") + arg);
    EXPECT_EQ(r.errorlevel(), std::string(arg) == "abc" ? 103 : 130) << arg;
  }
}

TEST(BatchIf, MissingEndifIsReported) {
  BatchRig r;
  // The condition is false, so the runner looks for the end of the block and finds none. The
  // report names the line of the if, and add 1 is not run.
  r.section("t", "if 1 == 2 then\nadd 1");
  r.call("t");
  EXPECT_EQ(r.row(1), "  endif が足りません [t:1]");
  EXPECT_EQ(r.errorlevel(), 0);
}

TEST(BatchGoto, SearchWrapsToTheStart) {
  BatchRig r;
  // The label top lies above its goto, so the search has to go past the last line and start over.
  // Three rounds make 3, then the jump to done gives 13.
  r.section("t",
            ":top\n"
            "add 1\n"
            "if errorlevel 3 goto done\n"
            "goto top\n"
            ":done\n"
            "add 10");
  r.call("t");
  EXPECT_EQ(r.errorlevel(), 13);
}

TEST(BatchGoto, LabelMustEndAtABlankOrTheLineEnd) {
  BatchRig r;
  // The name ab is a prefix of :abc, so comparing just its length would jump to the wrong label
  // and add 100.
  r.section("t", "goto ab\n:abc\nadd 100\n:ab  the label\nadd 1");
  r.call("t");
  EXPECT_EQ(r.errorlevel(), 1);

  BatchRig m;
  m.section("t", "add 1\ngoto nowhere\nadd 2");
  m.call("t");
  EXPECT_EQ(m.row(1), "  GOTO 文の行き先のラベルが存在しません [t:2]");
  EXPECT_EQ(m.errorlevel(), 1);
}

TEST(BatchLoop, EndloopRepeatsAndExitloopLeavesNestedLoops) {
  BatchRig r;
  // swap exchanges errorlevel and the temp register, so one register can count both loops. Each
  // outer round adds 100, parks the sum in temp, counts the inner loop to 3 and swaps back. The
  // third round reaches 300 and leaves with temp at 3. Without the reset, the inner loop would
  // start the second round from 3 and leave at 4.
  r.section("t",
            "loop\n"
            "  add 100\n"
            "  swap\n"
            "  set errono=0\n"
            "  loop\n"
            "    add 1\n"
            "    if errorlevel 3 exitloop\n"
            "  endloop\n"
            "  swap\n"
            "  if errorlevel 300 exitloop\n"
            "endloop\n"
            "add 5");
  r.call("t");
  EXPECT_EQ(r.errorlevel(), 305);
  EXPECT_EQ(r.p.settings.temp_register, 3);
}

TEST(BatchLoop, UnmatchedLoopWordsAreReported) {
  BatchRig r;
  r.section("t", "add 1\nendloop");
  r.call("t");
  EXPECT_EQ(r.row(1), "  endloop 文が多過ぎます [t:2]");

  BatchRig x;
  x.section("t", "loop\nexitloop");
  x.call("t");
  EXPECT_EQ(x.row(1), "  endloop 文がありません [t:2]");
}

TEST(BatchReturn, ReturnEndsOnlyTheCalledBatchAndAbortEndsThemAll) {
  BatchRig r;
  // After inner returns, outer goes on: 1 + 10 = 11. The abort in stop reaches through to outer,
  // so add 1000 is not run.
  r.file("QX.BCH",
         "#outer\ncall inner\nadd 10\ncall stop\nadd 1000\n"
         "#inner\nadd 1\nreturn\nadd 100\n"
         "#stop\nabort\nadd 100\n");
  r.call("outer");
  EXPECT_EQ(r.errorlevel(), 11);
  EXPECT_TRUE(r.p.batch.batch_abort);
  EXPECT_EQ(r.p.batch.current_line, -1);
}

TEST(BatchShift, ArgumentsMoveDownOneSlot) {
  BatchRig r;
  r.section("t", "setusr a=%1\nshift\nsetusr b=%1%2\nshift\nsetusr c=[%1]");
  // After one shift %1%2 is two and three; after the second, %1 is three.
  r.call("t one,two,three");
  EXPECT_EQ(r.var("a"), "one");
  EXPECT_EQ(r.var("b"), "twothree");
  EXPECT_EQ(r.var("c"), "[three]");
}

TEST(BatchErrors, ReportNamesTheBatchAndLineAndStopsTheChain) {
  BatchRig r;
  // Both batches add 1 before the pop finds an empty stack. Neither add 100 runs, since the error
  // ends the caller too.
  r.file("QX.BCH", "#logon\nadd 1\ncall sub\nadd 100\n#sub\nadd 1\npop\nadd 100\n");
  r.call("logon");
  EXPECT_EQ(r.row(1), "  POP が多過ぎます [sub:2]");
  EXPECT_EQ(r.errorlevel(), 2);
  // One beep for the whole chain: the caller does not report the error a second time.
  EXPECT_EQ(r.host.beeps, 1);
}

TEST(BatchErrors, UnknownCommandIsReportedAndTheBatchGoesOn) {
  BatchRig r;
  r.section("t", "add 1\nfrobnicate\nadd 1");
  r.call("t");
  EXPECT_EQ(r.errorlevel(), 2);  // the dispatcher's answer is not the runner's business
  EXPECT_EQ(r.row(1), "Unkown command : frobnicate");
  EXPECT_FALSE(r.p.batch.batch_abort);
}

TEST(BatchFrame, StatusLineWhileAnOutermostBatchRunsWithVerbose) {
  BatchRig r;
  r.p.settings.verbose = 1;
  r.p.settings.trace = 1;
  r.p.settings.echo = 0;
  // Window and cursor get known values here because the checks at the end expect them unchanged
  // after the status row has been written and cleared.
  r.p.con.con_set_window(1, 24);
  r.p.con.con_goto(5, 3);
  // The trace marks go to the scroll-back store; at each line the batch
  // looks for ESC, and the status row is read there.
  r.p.scroll.scroll_open(ScrollStore::Kind::Plain, 16);
  std::map<std::string, std::string> status;  // by the marks stored so far
  // emplace keeps the first row seen for a given trace, so later reads with the same marks do not
  // replace it.
  r.host.on_read_input = [&] { status.emplace(stored_text(r.p.scroll), r.row(1)); };
  r.file("QX.BCH", "#logon\ncall sub\nadd 1\n#sub\npush\npush\nadd 5\n");
  r.call("logon");
  // A batch's name is marked when it starts and again when control comes back to it from a call;
  // the numbers are the lines as they run.
  EXPECT_EQ(stored_text(r.p.scroll), "[logon][1][sub][1][2][3][logon][2][END]");
  const std::string frame = "    バッチ処理中      中止: [ESC]   コマンド使用不可      ";
  EXPECT_EQ(status["[logon]"], frame + "[logon           ]");
  EXPECT_EQ(status["[logon][1][sub]"], frame + "[sub             ]");
  EXPECT_EQ(status["[logon][1][sub][1][2][3][logon]"], frame + "[logon           ]");
  EXPECT_EQ(r.row(1), "");
  EXPECT_EQ(screen_attrs(r.m.vram, 0)[0], BatchRunner::kStatusOffAttr);
  EXPECT_EQ(r.p.settings.echo, 1);  // taking the status away turns echo on
  EXPECT_EQ(r.p.con.con_window_top(), 1);
  EXPECT_EQ(r.p.con.con_where_x(), 5);
  EXPECT_EQ(r.p.con.con_where_y(), 3);
  // The adds bring errorlevel to 5 + 1 = 6, and popping brings back the 0 that was pushed. Had the
  // pops come at the end of sub, the add 1 after it would have left 1.
  EXPECT_EQ(r.errorlevel(), 0);  // the pushes were popped at the end
  EXPECT_TRUE(r.p.batch.vars.stack_empty());
  EXPECT_FALSE(r.p.batch.batch_running);
}

TEST(BatchFrame, AnAbortedBatchSaysSoWithVerbose) {
  BatchRig r;
  r.p.settings.verbose = 1;
  r.p.con.con_set_window(1, 24);
  r.p.con.con_goto(1, 5);
  r.section("t", "abort");
  r.call("t");
  EXPECT_EQ(r.row(1), "");
  EXPECT_EQ(r.row(6), "バッチ処理中止") << r.screen();
}

TEST(BatchBreaks, EscStopsABatchThatNeverWaits) {
  BatchRig r;
  r.section("t", ":a\nadd 1\nnop 10\ngoto a");  // nop looks at nothing
  // The nop in the loop moves the virtual clock, so the key due at 50 ms comes up after a few
  // rounds.
  r.host.type("\x1B", 50);
  r.call("t");
  EXPECT_TRUE(r.p.batch.batch_abort);
  EXPECT_GT(r.errorlevel(), 0);
  // The line number is left open, as it depends on where in the loop the key is noticed.
  EXPECT_NE(r.screen().find("User's break in [t:"), std::string::npos) << r.screen();
}

TEST(BatchBreaks, ABatchThatCallsItselfStopsAtTheDepthLimit) {
  BatchRig r;
  r.section("self", "add 1\ncall self");
  r.call("self");
  EXPECT_EQ(r.errorlevel(), BatchRunner::kMaxCallDepth);
  EXPECT_NE(r.screen().find("バッチの呼び出しが深すぎます [self:2]"), std::string::npos) << r.screen();
  EXPECT_EQ(r.p.batch.heap.used(), 0u);
}

TEST(BatchBreaks, RunawayPushesRunOutOfBatchMemory) {
  BatchRig r;
  r.section("t", "loop\npush\nendloop");
  r.call("t");
  EXPECT_NE(r.screen().find("メモリが足りません [t:2]"), std::string::npos) << r.screen();
  EXPECT_TRUE(r.p.batch.vars.stack_empty());  // the frame emptied the stack
  EXPECT_EQ(r.p.batch.heap.used(), 0u);
}

}  // namespace
}  // namespace tw
