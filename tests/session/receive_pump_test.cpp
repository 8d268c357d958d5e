#include "session/receive_pump.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "session_rig.h"

namespace tw {
namespace {

TEST(ReceivePump, LineEndsAreCompletedAsRxtermSays) {
  const struct {
    uint16_t rxterm;
    const char* bytes;
    const char* row1;
    const char* row2;
    const char* log;
  } cases[] = {
      {kEndCr, "ab\rcd", "ab", "cd", "ab\ncd"},      // CR gives CR LF, LF in the log
      {kEndCr, "ab\ncd", "ab", "  cd", "ab\ncd"},    // LF alone is one line feed
      {kEndLf, "ab\ncd", "ab", "cd", "ab\ncd"},      // LF is preceded by CR
      {kEndLf, "ab\rcd", "cd", "", "abcd"},          // CR alone returns, the log gets nothing
      {kEndCrLf, "ab\r\ncd", "ab", "cd", "ab\ncd"},  // nothing added
      {kEndCrLf, "ab\ncd", "ab", "  cd", "ab\ncd"},
  };
  for (const auto& c : cases) {
    SessionRig r;
    r.p.settings.rxterm = c.rxterm;
    r.receive(c.bytes);
    EXPECT_EQ(r.row(1), c.row1) << c.rxterm << " " << c.bytes;
    EXPECT_EQ(r.row(2), c.row2) << c.rxterm << " " << c.bytes;
    EXPECT_EQ(r.logged, c.log) << c.rxterm << " " << c.bytes;
  }
}

TEST(ReceivePump, DefaultClearCharactersClearTheWindowAndLogOneLineFeed) {
  for (const char clear : {'\x0C', '\x1A'}) {
    SessionRig r;
    r.receive(std::string("one\r\ntwo") + clear + "x");
    EXPECT_EQ(r.row(1), "x");
    EXPECT_EQ(r.row(2), "");
    EXPECT_EQ(r.logged, "one\ntwo\nx");
    EXPECT_EQ(r.p.pump.esc_state, 0);  // SUB in clrchar never arms the ACOS prefix
  }
}

TEST(ReceivePump, EmptiedClrcharMakesFfALineFeedAndSubTheAcosPrefix) {
  ScratchFile prn("tw_prn_ff");
  SessionRig r;
  r.p.settings.clrchar.clear();
  r.p.settings.vt100 = 0;
  r.p.settings.printer = 1;
  r.p.pump.printer.set_target(prn.path.string());
  r.receive("ab\x0C" "cd\r\n\x1Aqz");
  r.p.pump.printer.close();
  EXPECT_EQ(r.row(1), "ab");
  EXPECT_EQ(r.row(2), "  cd");
  EXPECT_EQ(r.row(3), "z");  // the byte after SUB is taken by the prefix
  EXPECT_EQ(prn.text(), "ab\x0C\r\ncd\r\nz");
  EXPECT_EQ(r.logged, "ab\ncd\nz");
}

TEST(ReceivePump, FormFeedReachesThePrinterOnlyWithVt100Off) {
  for (const uint16_t vt100 : {0, 1}) {
    ScratchFile prn("tw_prn_vt");
    SessionRig r;
    r.p.settings.clrchar.clear();
    r.p.settings.vt100 = vt100;
    r.p.settings.printer = 1;
    r.p.pump.printer.set_target(prn.path.string());
    r.receive("a\x0C");
    r.p.pump.printer.close();
    EXPECT_EQ(prn.text(), vt100 ? "a\r\n" : "a\x0C\r\n") << vt100;
  }
}

TEST(ReceivePump, BackspaceAtColumnOneIsKeptButDoesNotMove) {
  const struct {
    const char* bytes;
    const char* row;
    int x;
  } cases[] = {
      {"\bX", "X", 2},
      {"ab\bX", "aX", 3},
  };
  for (const auto& c : cases) {
    SessionRig r;
    r.receive(c.bytes);
    EXPECT_EQ(r.row(1), c.row) << c.bytes;
    EXPECT_EQ(r.x(), c.x) << c.bytes;
    EXPECT_EQ(r.stored, c.bytes);
    EXPECT_EQ(r.logged, c.bytes);
  }
}

TEST(ReceivePump, EchoOffShowsNothingButFeedsStoreLogAndPrinter) {
  ScratchFile prn("tw_prn_echo");
  SessionRig r;
  r.p.settings.echo = 0;
  r.p.settings.printer = 1;
  r.p.pump.printer.set_target(prn.path.string());
  r.receive("ab\r\ncd\x07\tx");
  r.p.pump.printer.close();
  EXPECT_EQ(r.row(1), "");
  EXPECT_EQ(r.row(2), "");
  EXPECT_EQ(r.x(), 1);
  EXPECT_EQ(r.host.beeps, 0);
  // The screen's cursor stands still at column 1, so HT stores 8 blanks.
  EXPECT_EQ(r.stored, "ab\r\ncd        x");
  EXPECT_EQ(r.logged, "ab\ncd\tx");
  EXPECT_EQ(prn.text(), "ab\r\ncd\tx");
}

TEST(ReceivePump, RawLogGetsEveryByteOnceAsReceivedCookedOnlyWhatIsShown) {
  const std::string bytes = "ab\r\n\x07\x0C" "c\bd";
  SessionRig raw;
  raw.p.settings.rawlog = 1;
  raw.receive(bytes);
  EXPECT_EQ(raw.logged, bytes);
  SessionRig cooked;
  cooked.receive(bytes);
  EXPECT_EQ(cooked.logged, "ab\n\nc\bd");
}

TEST(ReceivePump, NoLogWritesWhileNoLogIsOpen) {
  SessionRig r;
  r.log_open = false;
  r.p.settings.rawlog = 1;
  r.receive("ab\r\n");
  r.p.settings.rawlog = 0;
  r.receive("cd\r\n");
  EXPECT_EQ(r.logged, "");
}

TEST(ReceivePump, CountsEveryByteThatEntersIncludingCompletedLineEnds) {
  SessionRig r;
  r.p.settings.rxterm = kEndCr;
  r.receive("a\ra\xFF");
  EXPECT_EQ(r.p.pump.counters.at('a'), 2);
  EXPECT_EQ(r.p.pump.counters.at('\r'), 1);
  EXPECT_EQ(r.p.pump.counters.at('\n'), 1);  // the LF the entry added
  EXPECT_EQ(r.p.pump.counters.at(0xFF), 1);
  EXPECT_EQ(r.p.pump.counters.at('b'), 0);
}

TEST(ReceivePump, LogIsReopenedWhenItsLineCountHasTheLowNineBitsSet) {
  SessionRig r;
  uint16_t lines = 0;
  std::vector<uint16_t> reopened_at;
  r.p.pump.hooks.log_count_line = [&] { return ++lines; };
  r.p.pump.hooks.log_reopen = [&] { reopened_at.push_back(lines); };
  for (int i = 0; i < 1100; ++i) r.receive("\n");
  EXPECT_EQ(reopened_at, (std::vector<uint16_t>{511, 1023}));
}

TEST(ReceivePump, BellRingsOrIsShownAsTheSwitchesSay) {
  const struct {
    uint16_t echo, audible, visible;
    int bells;   // through the alert
    int beeps;   // the console's own BEL
  } cases[] = {
      {1, 1, 0, 1, 0},
      {1, 0, 1, 1, 0},
      {1, 0, 0, 0, 1},
      {0, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SessionRig r;
    int bells = 0;
    r.p.pump.hooks.ui_bell = [&] { ++bells; };
    r.p.settings.echo = c.echo;
    r.p.settings.audible = c.audible;
    r.p.settings.visible = c.visible;
    EXPECT_EQ(r.p.pump.pump_byte(0x07), 0x07);
    EXPECT_EQ(bells, c.bells);
    EXPECT_EQ(r.host.beeps, c.beeps);
  }
}

TEST(ReceivePump, AtwrapOffKeepsOverwritingColumn80AndPutsAKanjiAt79) {
  const std::string line79(79, '-');
  const struct {
    std::string bytes;
    std::string row1;
  } cases[] = {
      {line79 + "ABCDE", line79 + "E"},
      {line79 + "\x88\x9F", std::string(78, '-') + "亜"},
      {line79 + "AB\x88\x9F", std::string(78, '-') + "亜"},
  };
  for (const auto& c : cases) {
    SessionRig r;
    r.p.settings.atwrap = 0;
    r.receive(c.bytes);
    EXPECT_EQ(r.row(1), c.row1);
    EXPECT_EQ(r.row(2), "");
    EXPECT_EQ(r.y(), 1);
  }
}

TEST(ReceivePump, PairResultAndStoredBytesOfAKanji) {
  SessionRig r;
  EXPECT_EQ(r.p.pump.pump_byte(0x88), 0);
  EXPECT_EQ(r.p.pump.pump_byte(0x9F), 0x889F);
  EXPECT_EQ(r.row(1), "亜");
  EXPECT_EQ(r.stored, "\x88\x9F");
  EXPECT_EQ(r.logged, "\x88\x9F");
}

TEST(ReceivePump, LineFeedDropsAHalfReceivedPair) {
  SessionRig r;
  r.receive("\x88\nA");
  EXPECT_EQ(r.row(1), "");
  EXPECT_EQ(r.row(2), "A");
}

TEST(ReceivePump, ControlCharactersGoThroughTheReceiveTable) {
  SessionRig r;
  r.p.trans.rtrans['\r'] = '\n';  // received CR acts as LF
  r.p.trans.rtrans[0x01] = 'x';    // a control translated to a graphic byte is shown
  EXPECT_EQ(r.p.pump.pump_byte('a'), 'a');
  EXPECT_EQ(r.p.pump.pump_byte('\r'), '\n');
  EXPECT_EQ(r.p.pump.pump_byte(0x01), 'x');
  EXPECT_EQ(r.row(1), "a");
  EXPECT_EQ(r.row(2), " x");
  EXPECT_EQ(r.p.pump.counters.at('\r'), 1);  // counted before translation
  EXPECT_EQ(r.p.pump.counters.at('\n'), 0);
  EXPECT_EQ(r.logged, "a\nx");
}

TEST(ReceivePump, AcosPrefixWithSubOutOfClrchar) {
  SessionRig r;
  r.p.settings.clrchar = "\x0C";
  r.receive("\x1Ap\x30\x21\x1Aq\x30\x21");
  EXPECT_EQ(r.row(1), "亜0!");
}

TEST(ReceivePump, ShiftOutAndInSwitchGlOnlyInShiftMode) {
  for (const char* rsmode : {"N71RS", "N71RN"}) {
    SessionRig r;
    r.p.settings.rsmode = rsmode;
    r.p.settings.rkanji = kCodeJis;
    r.receive("\x0E\x31\x0F\x31");
    EXPECT_EQ(r.row(1), rsmode[4] == 'S' ? "ｱ1" : "11") << rsmode;
  }
}

}  // namespace
}  // namespace tw
