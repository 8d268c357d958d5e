#include "log/transfer_log.h"

#include <gtest/gtest.h>

#include "log/auto_start.h"
#include "log/log_rig.h"
#include "platform/key_event.h"
#include "platform/sim/sim_processes.h"

namespace tw {
namespace {

// The path loses drive and directories, and the name is put in upper case and cut to 12 columns.
// The rate is ten times the bytes per second: 120000 / 50 * 10 = 24000. It prints as 0 when it
// exceeds max_rate (the second row, with 9600) or when the time is 0; a rate equal to the limit is
// still shown. 3725 seconds give 1:02:05.
TEST(TransferLog, LineFields) {
  LocalTime t;
  t.year = 2026, t.month = 3, t.day = 4, t.hour = 5, t.minute = 6;
  struct Case {
    const char* path;
    char letter;
    uint16_t seconds;
    uint32_t size, max_rate;
    const char* line;
  } cases[] = {
      {"A:\\DL\\file.lzh", 'v', 50, 120000, 24000, "FILE.LZH       120000 v 2026/03/04 05:06 [0:00:50] 24000  E\n"},
      {"/tmp/x/file.lzh", 'v', 50, 120000, 9600, "FILE.LZH       120000 v 2026/03/04 05:06 [0:00:50]     0  E\n"},
      {"c:a_very_long_name.txt", 'Z', 0, 7, 9600, "A_VERY_LONG_        7 Z 2026/03/04 05:06 [0:00:00]     0  E\n"},
      {"", '-', 3725, 0, 9600, "                    0 - 2026/03/04 05:06 [1:02:05]     0  E\n"},
      // A second byte of a kanji that looks like '\' does not cut the name.
      {"\x95\x5C.txt", 'p', 1, 1, 9600, "\x95\x5C" ".TXT              1 p 2026/03/04 05:06 [0:00:01]    10  E\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(transfer_line(c.path, c.letter, c.seconds, c.size, t, c.max_rate, "E"), c.line) << c.path;
}

TEST(TransferLog, XflNegativeWritesNothingAndBinlogWritesPlainLines) {
  LogRig r;
  r.p.state.program_dir = "";
  r.at(2026, 12, 20, 9, 0);
  // The setting is unsigned, so -1 is stored as 0xFFFF and has to be read back as signed to count
  // as negative.
  r.p.settings.xfl = static_cast<uint16_t>(-1);
  r.p.xfer_log.log_transfer("a.txt", 'v', 1, 1);
  EXPECT_EQ(r.file("QX.XFL"), "<none>");
  r.p.settings.xfl = 0;
  r.p.book.entry_name = "Demo";
  r.p.xfer_log.log_transfer("a.txt", 'v', 1, 1);
  r.p.xfer_log.log_transfer("b.txt", 'V', 2, 2);
  EXPECT_EQ(r.file("QX.XFL"),
            "A.TXT               1 v 2026/12/20 09:00 [0:00:01]    10  Demo\r\n"
            "B.TXT               2 V 2026/12/20 09:00 [0:00:02]    10  Demo\r\n");
  r.p.settings.binlog = 1;
  r.p.settings.xfl = 203;
  r.p.xfer_log.log_transfer("c", '-', 0, 0);
  // The CR LF in front belongs to the line before, which shows that the new line was appended and
  // that only its own ending changed to a bare LF.
  EXPECT_TRUE(r.file("QX.XFL").ends_with("\r\nC                   0 - 2026/12/20 09:00 [0:00:00]     0  Demo\n"));
}

struct AutoRig : LogRig {
  SimProcesses procs{host};
  AutoRig() {
    m.use_processes(procs);
    line.set_carrier(true);
    p.autostart.set_auto_start(kHeader, "D*rz -vvv\r");
  }
  // lrzsz's first hex header (ZRQINIT) up to its CR, as README sets it.
  static constexpr const char* kHeader = "**\x18" "B00000000000000\r";
};

TEST(AutoStart, TriggerSplitAcrossReadsThenQuietTypesTheCommandIntoTheMenu) {
  AutoRig r;
  r.receive("rz\r**\x18");
  EXPECT_TRUE(r.procs.requests.empty());
  r.receive("B00000000000000\r");
  ASSERT_EQ(r.procs.requests.size(), 1u);
  EXPECT_EQ(r.procs.requests[0].kind, SimProcesses::Kind::Shell);
  EXPECT_EQ(r.procs.requests[0].name, "rz -vvv");
  EXPECT_EQ(r.p.con.con_peek_stuffed(), 0);
}

TEST(AutoStart, MoreTextWithinTheQuietTimeOrEscCancels) {
  {
    AutoRig r;
    r.line.after(100).reply("more text");
    r.receive(AutoRig::kHeader);
    EXPECT_TRUE(r.procs.requests.empty());
    EXPECT_EQ(r.screen().find("自動起動"), std::string::npos);
  }
  {
    // In the middle of a burst that has all arrived already.
    AutoRig r;
    for (char c : std::string(40, 'x')) r.p.serial.ring().store(static_cast<uint8_t>(c));
    r.receive(AutoRig::kHeader);
    EXPECT_TRUE(r.procs.requests.empty());
  }
  {
    AutoRig r;
    r.line.after(600).reply("x");
    r.receive(AutoRig::kHeader);
    EXPECT_TRUE(r.procs.requests.empty());
    EXPECT_NE(r.screen().find("起動中止"), std::string::npos);
  }
  {
    AutoRig r;
    r.host.type("\x1B", r.host.now_ms() + 500);
    r.receive(AutoRig::kHeader);
    EXPECT_TRUE(r.procs.requests.empty());
    EXPECT_NE(r.screen().find("起動中止"), std::string::npos);
    EXPECT_FALSE(r.host.keys_pending());
  }
}

TEST(AutoStart, TextBehindTheTriggerInTheSameReadCancelsButLrzszsFrameEndDoesNot) {
  struct Case {
    std::string trigger, behind;  // behind: what came in the same read
    bool starts;
  } cases[] = {
      {AutoRig::kHeader, "", true},
      {AutoRig::kHeader, "\x8A\x11", true},  // the frame end the watcher never sees
      {AutoRig::kHeader, "\x8A", true},
      {AutoRig::kHeader, "\x8A\x11" "x", false},
      {AutoRig::kHeader, "\x11", false},
      {"GO!", "more", false},
      {"GO!", "\r\n", false},
      {"GO!", "m", false},
  };
  for (const Case& c : cases) {
    AutoRig r;
    r.p.autostart.set_auto_start(c.trigger, "D*rz -vvv\r");
    for (char b : c.behind) r.p.serial.ring().store(static_cast<uint8_t>(b));
    r.receive(c.trigger);
    EXPECT_EQ(r.procs.requests.size(), c.starts ? 1u : 0u) << c.trigger << " + " << c.behind;
  }
}

TEST(AutoStart, LrzszsStartFrameThroughTheTerminalLoopStartsTheReceive) {
  // Plain text is shown in runs: the run stops at the trigger, and the
  // frame's end waits behind it in the ring.
  AutoRig r;
  r.line.feed(std::string("rz\r") + AutoRig::kHeader + "\x8A\x11");
  KeyEvent esc;
  esc.scan = scan::kEsc;
  esc.bytes = "\x1B";
  r.host.key_at(r.host.now_ms() + 5000, esc);
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kOpenMenu);
  ASSERT_EQ(r.procs.requests.size(), 1u);
  EXPECT_EQ(r.procs.requests[0].name, "rz -vvv");
}

// On "aaab" the third 'a' breaks the match after two characters. The matcher starts over without
// keeping the "aa" it has just seen, so the 'b' completes nothing. A fresh "aab" then matches.
TEST(AutoStart, TheMatchDoesNotBackUp) {
  AutoRig r;
  r.p.autostart.set_auto_start("aab", "D+true\r");
  r.receive("aaab");
  EXPECT_TRUE(r.procs.requests.empty());
  r.receive("aab");
  EXPECT_EQ(r.procs.requests.size(), 1u);
}

TEST(AutoStart, AutoCommandSetsShowsAndSwitchesOff) {
  AutoRig r;
  std::string args = "\"**\\x18B00\",\"D*rz\\r\"";
  cmd_auto(r.p, args, 0);
  EXPECT_EQ(r.p.autostart.trigger(), "**\x18" "B00");
  EXPECT_EQ(r.p.autostart.command(), "D*rz\r");
  std::string ask = "?";
  cmd_auto(r.p, ask, 0);
  EXPECT_NE(r.screen().find("auto '**"), std::string::npos);
  std::string off = "";
  cmd_auto(r.p, off, 0);
  EXPECT_EQ(r.p.autostart.trigger(), "");
  r.receive(AutoRig::kHeader);
  EXPECT_TRUE(r.procs.requests.empty());
  // Texts longer than their fields are cut.
  r.p.autostart.set_auto_start(std::string(300, 'a'), std::string(300, 'b'));
  EXPECT_EQ(r.p.autostart.trigger().size(), AutoStart::kTextMax);
  EXPECT_EQ(r.p.autostart.command().size(), AutoStart::kTextMax);
}

}  // namespace
}  // namespace tw
