// The communication commands and the waits under them, against a scripted
// host on virtual time.
#include <gtest/gtest.h>

#include <algorithm>

#include "batch/batch_rig.h"
#include "commands/line_waits.h"

namespace tw {
namespace {

// Plays scripted host output, key presses and carrier changes against the waits and the line
// commands, then checks the result, the bytes sent and the time that passed. The clock is virtual,
// so a wait of a minute costs no real time and moments can be compared to the millisecond. Some
// tests call a wait directly, some send one command through the dispatcher, and others run a whole
// section whose errorlevel shows how far it got. The struct is one row of the table for the text
// wait: what the host sends, what is waited for, both time limits and the expected outcome.
struct WaitCase {
  const char* name;
  std::vector<std::pair<int64_t, std::string>> host;  // (ms after the previous piece, bytes)
  std::string text;
  int timeout_s;
  int quiet_ms;
  int result;
};

TEST(WaitForText, WindowAndQuietTime) {
  // The line feed itself stays in the restarted window. That is why "\nOK" matches after "x\r\n",
  // while "\r\nin:" cannot: its CR came before the restart.
  const WaitCase cases[] = {
      {"two pieces", {{0, "log"}, {100, "in:"}}, "login:", 30, 0, LineWaits::kFound},
      {"a line end between", {{0, "log\r\n"}, {100, "in:"}}, "login:", 2, 0, LineWaits::kTimeOut},
      // The window starts again at the line end: what came before it is gone.
      {"text across a line end", {{0, "log\r\n"}, {100, "in:"}}, "\r\nin:", 2, 0, LineWaits::kTimeOut},
      {"OK inside a line", {{0, "xOK"}}, "\nOK", 2, 0, LineWaits::kTimeOut},
      {"OK at a line start", {{0, "x\r\nOK"}}, "\nOK", 2, 0, LineWaits::kFound},
      {"kanji", {{0, sjis("ようこそ")}}, sjis("こそ"), 2, 0, LineWaits::kFound},
  };
  for (const auto& c : cases) {
    BatchRig r;
    for (const auto& [after, bytes] : c.host) r.line.after(after).reply(bytes);
    EXPECT_EQ(r.p.waits.wait_for_text(c.text, c.timeout_s, c.quiet_ms), c.result) << c.name;
  }
}

// Each wait on the host gives up only after more than its seconds: started
// on a whole second, a 2-second wait still takes the text at 2.5 s (a byte at
// 2.1 s wakes it in between) and gives up at 3 s.
TEST(Waits, TimeOutComesAfterTheSecondsNotAtThem) {
  // The waits compare whole seconds of the clock. Starting on a full second, the count is 2 at 2.0
  // s, which is not yet more than the limit, and becomes 3 at exactly 3000 ms. From any other
  // starting point the expected time would shift.
  constexpr int64_t kWholeSecond = 1'700'000'000'000;
  const struct {
    const char* name;
    // Each entry brings its own way of waiting down to the same two results, so one loop can check
    // them all.
    int (*run)(BatchRig& r);  // kFound or kTimeOut
  } waits[] = {
      {"wait_for_text", [](BatchRig& r) { return r.p.waits.wait_for_text("ready", 2, 0); }},
      {"read_line_text",
       [](BatchRig& r) {
         std::string got;
         // Five bytes are asked for. The x at 2.1 s and the first four of "ready" at 2.5 s fill
         // them.
         return r.p.waits.read_line_text(got, 5, 2);
       }},
      {"case",
       [](BatchRig& r) {
         r.section("t", "case 2\nready: add 1\n: exit\nend\nadd 10");
         r.call("t");
         // A pattern that came adds 1 before the final 10, making 11; a time-out goes on after the
         // end line and leaves 10. Any other number becomes -1, which matches neither expectation.
         return r.errorlevel() == 11 ? LineWaits::kFound : r.errorlevel() == 10 ? LineWaits::kTimeOut : -1;
       }},
  };
  for (const auto& w : waits) {
    for (const bool host_answers : {true, false}) {
      BatchRig r;
      r.host.set_epoch_ms(kWholeSecond);
      if (host_answers) r.line.after(2100).reply("x").after(400).reply("ready");
      EXPECT_EQ(w.run(r), host_answers ? LineWaits::kFound : LineWaits::kTimeOut) << w.name;
      if (!host_answers) {
        EXPECT_EQ(r.m.now_ms(), 3000) << w.name;
      }
    }
  }
}

TEST(WaitForText, QuietTimeIgnoresAMatchThatTheHostTalksPast) {
  BatchRig r;
  // The first match at 0 ms needs silence until 500, but the host speaks at 300. The match seen at
  // 500 then needs silence until 1000, and "late" comes at 2300, too late to disturb it.
  r.line.reply("ready").after(300).reply(" and ready").after(2000).reply("late");
  EXPECT_EQ(r.p.waits.wait_for_text("ready", 0, 500), LineWaits::kFound);
  // The second "ready" is seen when the first quiet time has ended.
  EXPECT_EQ(r.m.now_ms(), 500 + 500);
}

TEST(WaitForText, KeysDuringTheWait) {
  const struct {
    const char* key;
    int result;
  } cases[] = {{"\x0E", LineWaits::kFound}, {"\x1B", LineWaits::kEscaped}};
  // Ctrl-N (0x0E) ends the wait as if the text had come, ESC (0x1B) as a break. The limit is 0
  // here, so the end at 5000 ms can only be due to the key.
  for (const auto& c : cases) {
    BatchRig r;
    r.host.type(c.key, 5000);
    EXPECT_EQ(r.p.waits.wait_for_text("never", 0, 0), c.result);
    EXPECT_EQ(r.m.now_ms(), 5000);
  }
  BatchRig a;
  a.line.after(700).reply("x");
  a.p.serial.hooks.carrier_fell = [] {};
  a.host.type("ab", 100);  // other keys go to the host
  // The host answers after it has received both keys, so finding "done" proves they were passed on
  // during the wait.
  a.line.expect("ab").reply("done");
  EXPECT_EQ(a.p.waits.wait_for_text("done", 5, 0), LineWaits::kFound);
  EXPECT_EQ(a.line.sent(), "ab");
}

TEST(WaitCommand, ResultsOfABatchWait) {
  BatchRig r;
  r.section("t", "wait \"login:\",30\nadd 1\nwait \"never\",2\nadd 1\nwait 1500\nadd 1\nwait x\nadd 1");
  r.line.after(100).reply("login:");
  r.host.type("\x1B", 10000);
  r.call("t");
  EXPECT_EQ(r.errorlevel(), 3);  // the time-out of the second wait leaves no trace
  EXPECT_GE(r.m.now_ms(), 100 + 3000 + 1500);
  EXPECT_EQ(r.row(1), "login:  User's break in [t:7]");
}

TEST(WaitCommand, ALostCarrierStopsAWaitWithoutTimeOut) {
  // Neither form has a time limit, so the lost carrier is what ends them. The add after each must
  // not run.
  for (const char* lines : {"wait \"never\"\nadd 1", "case 0\nnever: add 1\nend\nadd 1"}) {
    BatchRig r;
    r.line.set_carrier(true);
    r.p.serial.rs_available();  // the call is up
    r.section("t", lines);
    r.line.after(2000).carrier(false);
    r.call("t");
    EXPECT_EQ(r.errorlevel(), 0) << lines;
    EXPECT_LT(r.m.now_ms(), 5000) << lines;
    EXPECT_NE(r.screen().find("回線切断"), std::string::npos) << lines;
  }
}

// A host that sends more than the ring holds, then its last line, then hangs
// up. The waits take every byte that came before the carrier fell and only
// then see the abort; case looks at the abort first, as its own order says.
struct HangUpRig : BatchRig {
  HangUpRig() {
    line.set_real_speed(false);
    line.set_carrier(true);
    p.serial.rs_available();  // the call is up
    std::string text;
    for (int i = 1; i <= 3000; ++i) text += "line " + std::to_string(i) + "\r\n";
    line.reply(text + "LAST-LINE\r\n").carrier(false);
  }
};

TEST(Waits, TheHostsLastTextComesBeforeItsHangUp) {
  const struct {
    const char* name;
    bool (*run)(HangUpRig& r);  // the wait saw the last text
  } waits[] = {
      {"wait_for_text", [](HangUpRig& r) { return r.p.waits.wait_for_text("LAST-LINE", 0, 0) == LineWaits::kFound; }},
      {"read_line_text",
       [](HangUpRig& r) {
         std::string got;
         return r.p.waits.wait_for_text("line 3000\r\n", 0, 0) == LineWaits::kFound &&
                r.p.waits.read_line_text(got, 0, 0) == LineWaits::kFound && got.starts_with("LAST-LINE");
       }},
      {"wait_byte",
       [](HangUpRig& r) {
         return r.p.waits.wait_for_text("line 3000\r\n", 0, 0) == LineWaits::kFound && r.p.waits.wait_byte() == 'L';
       }},
  };
  for (const auto& w : waits) {
    HangUpRig r;
    EXPECT_TRUE(w.run(r)) << w.name;
    EXPECT_TRUE(r.p.batch.batch_abort) << w.name;  // the hang-up is seen all the same
  }
  // The batch's wait reports nothing; case breaks off at once.
  const struct {
    const char* lines;
    bool lost;
  } batches[] = {{"wait \"LAST-LINE\"", false}, {"case 0\nLAST-LINE: add 1\nend", true}};
  for (const auto& b : batches) {
    HangUpRig r;
    r.section("t", b.lines);
    r.call("t");
    EXPECT_EQ(r.screen().find("回線切断") != std::string::npos, b.lost) << b.lines;
  }
}

// waithook shows what the host sent before it hung up, and only then hangs
// up (a modem's hang-up drops what was not read).
TEST(WaitHook, TheHostsLastTextIsShownBeforeTheHangUp) {
  HangUpRig r;
  r.line.set_hang_up_drops(true);
  r.section("t", "waithook");
  r.call("t");
  EXPECT_NE(r.screen().find("LAST-LINE"), std::string::npos) << r.screen();
  const auto& dtr = r.line.dtr_log();
  EXPECT_TRUE(std::any_of(dtr.begin(), dtr.end(), [](const SimLine::Change& c) { return !c.on; }));  // hung up
  EXPECT_LT(r.m.now_ms(), 5000);
}

TEST(WaitCommand, CtrlNContinuesAsIfTheTextHadCome) {
  BatchRig r;
  r.section("t", "wait \"login:\"\nadd 1");
  r.host.type("\x0E", 3000);
  r.call("t");
  EXPECT_EQ(r.errorlevel(), 1);
  EXPECT_FALSE(r.p.batch.batch_abort);
}

TEST(SendCommands, TextLineEndsAndRegisterBytes) {
  const struct {
    const char* line;
    int32_t errorlevel;
    // An expected string with an ESC byte is written in two pieces, because a 'b' right after \x1b
    // would be read as another hex digit.
    std::string sent;
  } cases[] = {
      {"send abc", 0, "abc"},
      {"sendln abc", 0, "abc\r"},
      {"sendln", 0, "\r"},
      {"send \"a\\r\\eb\"", 0, "a\r\x1b" "b"},
      {"sendf c", 0x4142, "B"},
      {"sendf j", 0x4142, "AB"},
      {"sendf", -12, "-12"},
  };
  for (const auto& c : cases) {
    BatchRig r;
    // sendf takes its value from here. With 0x4142, c sends the low byte, "B"; j sends both, high
    // byte first, "AB"; without a letter the value goes out as decimal text.
    r.p.settings.ERRORLEVEL = c.errorlevel;
    r.p.dispatcher.dispatch(c.line, 1);
    EXPECT_EQ(r.line.sent(), c.sent) << c.line;
  }
}

TEST(WaitfCommand, NumbersBytesAndPairs) {
  const struct {
    const char* line;
    const char* host;
    int32_t value;
  } cases[] = {
      {"waitf 3", "  -12x", -12},  // blanks skipped, '-' taken, three bytes
      {"waitf", "42\r\n", 42},
      {"waitf 2", "12345", 12},
      {"waitf c", "A", 0x41},
      {"waitf j", "AB", 0x4142},
  };
  for (const auto& c : cases) {
    BatchRig r;
    r.line.reply(c.host);
    // A count ends the number after that many characters, sign included: 2 takes 12 out of 12345.
    // Without one, the line end closes it. With j the first byte becomes the high one, so "AB"
    // gives 0x4142.
    r.p.dispatcher.dispatch(c.line, 1);
    EXPECT_EQ(r.errorlevel(), c.value) << c.line << " on " << c.host;
  }
}

TEST(ReadCommand, ReadsALineOrACountIntoAVariable) {
  BatchRig r;
  // The three reads share this one reply. A count of 0 reads through the line end and keeps CR LF,
  // the count 3 takes "wor", and the last read gets the "ld" left over before its 2 seconds run
  // out.
  r.line.reply("hello\r\nworld");
  r.p.dispatcher.dispatch("read first,0,5", 1);
  r.p.dispatcher.dispatch("read second:3,5", 1);
  r.p.dispatcher.dispatch("read third,0,2", 1);  // a time-out keeps what came
  EXPECT_EQ(r.var("first"), "hello\r\n");
  EXPECT_EQ(r.var("second"), "wor");
  EXPECT_EQ(r.var("third"), "ld");
  EXPECT_FALSE(r.p.batch.batch_abort);
}

TEST(CheckCommand, RunsTheCommandOnlyInsideTheWindow) {
  const struct {
    int hour, minute;
    bool hangs_up;
  } cases[] = {{2, 0, true}, {23, 30, true}, {12, 0, false}, {6, 0, true}, {6, 1, false}};
  // The window runs over midnight, so a time counts as inside from 23:00 on or up to 06:00. The
  // closing minute belongs to it: 6:00 hangs up and 6:01 does not.
  for (const auto& c : cases) {
    BatchRig r;
    // The clock shows 10:00 local time at the start.
    r.host.set_epoch_ms(SimHost::kDefaultEpochMs + ((c.hour - 10) * 60 + c.minute) * 60000LL);
    const size_t before = r.line.dtr_log().size();
    r.p.dispatcher.dispatch("check 23:00-06:00,onhook", 1);
    // onhook toggles DTR, so a longer log means that the command was run.
    EXPECT_EQ(r.line.dtr_log().size() > before, c.hangs_up) << c.hour << ":" << c.minute;
  }
  BatchRig big;  // hours of a billion are counted without overflow: a window outside the day
  const size_t before = big.line.dtr_log().size();
  // The hours fit in 32 bits, but times 60 they make 60,000,000,000 minutes, which do not.
  big.p.dispatcher.dispatch("check 1000000000:00-1000000001:00,onhook", 1);
  EXPECT_EQ(big.line.dtr_log().size(), before);

  BatchRig e;
  // With no command given, a time inside the window is itself reported and stops the batch; the
  // clock's 10:00 lies between 00:00 and 23:59.
  e.p.dispatcher.dispatch("check 00:00-23:59", 1);
  EXPECT_EQ(e.row(1), "  時間外です [#:0]");
  EXPECT_TRUE(e.p.batch.batch_abort);
}

TEST(OnhookCommand, DropsDtrForASecond) {
  BatchRig r;
  const size_t before = r.line.dtr_log().size();
  r.p.dispatcher.dispatch("onhook", 1);
  const auto& log = r.line.dtr_log();
  // One entry for DTR going off and one for it coming back on. The checks below index both, so the
  // test stops here if the number differs.
  ASSERT_EQ(log.size(), before + 2);
  EXPECT_FALSE(log[before].on);
  EXPECT_TRUE(log[before + 1].on);
  EXPECT_NEAR(log[before + 1].at_ms - log[before].at_ms, 1000, 100);  // the chips debounce DTR
  EXPECT_FALSE(r.line.rts_log().empty());
}

TEST(WaithookCommand, WaitsForTheHostToHangUp) {
  BatchRig r;
  r.line.carrier(true);
  // The text and the loss of the carrier come at the same moment, so the command has to keep bytes
  // that arrive together with the hang-up.
  r.line.after(5000).reply("bye").carrier(false);
  const size_t before = r.line.dtr_log().size();
  r.p.dispatcher.dispatch("waithook", 1);
  EXPECT_GE(r.m.now_ms(), 5000);
  EXPECT_LT(r.m.now_ms(), 10000);
  EXPECT_EQ(r.line.dtr_log().size(), before + 2);  // then it hangs up itself
  // What came with the hang-up is shown after the access record's lines.
  EXPECT_NE(r.screen().find("access time : 00:00:15\nbye"), std::string::npos) << r.screen();

  BatchRig up;
  // This carrier never falls, so only the command's own limit can end the wait.
  up.line.carrier(true);
  up.p.dispatcher.dispatch("waithook", 1);
  EXPECT_GE(up.m.now_ms(), 60000);  // at most a minute
  EXPECT_LT(up.m.now_ms(), 62000);
}

TEST(EchoCommand, TrailingBackslashKeepsTheCursorAfterTheText) {
  BatchRig r;
  r.p.dispatcher.dispatch("echo Done\\", 1);
  EXPECT_EQ(r.row(1), "Done");
  EXPECT_EQ(r.p.con.con_where_x(), 5);
  EXPECT_EQ(r.p.con.con_where_y(), 1);
  // The quoted comma is part of the text and does not start the attribute argument. The output
  // continues at column 5, where the backslash left the cursor, and then moves to row 2.
  r.p.dispatcher.dispatch("echo \"a, b\"", 1);
  EXPECT_EQ(r.row(1), "Donea, b");
  EXPECT_EQ(r.p.con.con_where_y(), 2);
  // In Shift-JIS this kanji is 0x95 0x5C. Its last byte must not pass for the trailing backslash,
  // so the cursor does go on to row 3.
  r.p.dispatcher.dispatch("echo " + sjis("表"), 1);  // 0x5C as a kanji's second byte
  EXPECT_EQ(r.row(2), "表");
  EXPECT_EQ(r.p.con.con_where_y(), 3);
}

TEST(EchoCommand, AttributesStayInForce) {
  BatchRig r;
  r.p.dispatcher.dispatch("echo Hi,2RU", 1);
  const uint8_t a = screen_attrs(r.m.vram, 0)[0];
  EXPECT_EQ(a & 0xE0, 2 << 5);
  EXPECT_TRUE(a & 0x04);  // reverse
  EXPECT_TRUE(a & 0x08);  // underline
  // An upper-case letter turns an attribute on and a lower-case one turns it off. This names
  // reverse alone, so colour 2 and the underline from the first echo remain.
  r.p.dispatcher.dispatch("echo Lo,r", 1);
  const uint8_t b = screen_attrs(r.m.vram, 1)[0];
  EXPECT_EQ(b & 0xE0, 2 << 5);
  EXPECT_FALSE(b & 0x04);
  EXPECT_TRUE(b & 0x08);
}

TEST(CursorCommand, BuildsTheDescriptor) {
  // The letter sets the low two bits, 3 for n and 1 for b. The first number is stored from bit 2
  // as 16 minus itself, so 16 gives 0 and 1 gives 15, and the second goes in from bit 7. In the
  // last row 99 and 33 end up as 8 and 1.
  const struct {
    const char* line;
    uint16_t form;
  } cases[] = {
      {"cursor n,16,0", 0x0003},
      {"cursor b,1,12", 0x0001 | (15 << 2) | (12 << 7)},
      {"cursor N,99,33", 0x0003 | (8 << 2) | (1 << 7)},
  };
  for (const auto& c : cases) {
    BatchRig r;
    r.p.dispatcher.dispatch(c.line, 1);
    EXPECT_EQ(r.p.con.cursor_form, c.form) << c.line;
  }
}

TEST(LineCommands, NopBreakAndTee) {
  BatchRig r;
  r.p.dispatcher.dispatch("nop 250", 1);
  EXPECT_EQ(r.m.now_ms(), 250);
  r.p.dispatcher.dispatch("break", 1);
  r.p.dispatcher.dispatch("break 500", 1);
  // Each break logs its start and its end. Without a number it lasts 300 ms.
  ASSERT_EQ(r.line.break_log().size(), 4u);
  EXPECT_EQ(r.line.break_log()[1].at_ms - r.line.break_log()[0].at_ms, 300);
  EXPECT_EQ(r.line.break_log()[3].at_ms - r.line.break_log()[2].at_ms, 500);
  r.p.dispatcher.dispatch("tee +", 1);
  EXPECT_EQ(r.p.serial.interrupt_hooks().tee_mode(), '+');
}

TEST(LineCommands, EscEndsALongNopAndBreaksAreCut) {
  BatchRig r;
  r.host.type("\x1Bx", 5000);  // the key after ESC stays for whoever reads keys next
  r.p.dispatcher.dispatch("nop 2000000000", 1);
  EXPECT_EQ(r.m.now_ms(), 5000);
  EXPECT_TRUE(r.p.batch.batch_abort);
  // Ending the nop must take ESC alone out of the keyboard queue.
  EXPECT_EQ(r.m.dos_key_nowait(), 'x');

  BatchRig b;
  // The length is cut to 10 seconds; taken as given, it would hold the line for more than eleven
  // days.
  b.p.dispatcher.dispatch("break 999999999", 1);
  ASSERT_EQ(b.line.break_log().size(), 2u);
  EXPECT_EQ(b.line.break_log()[1].at_ms - b.line.break_log()[0].at_ms, 10000);
}

TEST(RsfileCommand, FeedsAFileAndSwitchesBack) {
  BatchRig r;
  r.dir.file("HOST.TXT", "abc");
  r.p.dispatcher.dispatch("rsfile host.txt", 1);
  EXPECT_TRUE(r.p.waits.feeding());
  // This takes the first byte, so "bc" is what the file still has when it is switched back on.
  EXPECT_EQ(r.p.waits.next_byte(), 'a');
  r.p.dispatcher.dispatch("rsfile", 1);  // back to the line; the file stays open
  EXPECT_FALSE(r.p.waits.feeding());
  r.line.reply("L");
  // "L" has to come from the line, although the open file still has unread bytes.
  EXPECT_EQ(r.p.waits.wait_for_text("L", 1, 0), LineWaits::kFound);
  r.p.dispatcher.dispatch("rsfile", 1);
  EXPECT_EQ(r.p.waits.wait_for_text("bc", 1, 0), LineWaits::kFound);  // goes on where it stopped
  // Reading past the last byte gives -1 and also ends the feeding, so later reads come from the
  // line again.
  EXPECT_EQ(r.p.waits.rsfile_byte(), -1);
  EXPECT_FALSE(r.p.waits.feeding());
}

}  // namespace
}  // namespace tw
