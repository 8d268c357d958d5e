#include "session/receive_pump.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sim/sim_printer_device.h"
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
    EXPECT_EQ(r.logged(), c.log) << c.rxterm << " " << c.bytes;
  }
}

TEST(ReceivePump, DefaultClearCharactersClearTheWindowAndLogOneLineFeed) {
  for (const char clear : {'\x0C', '\x1A'}) {
    SessionRig r;
    r.receive(std::string("one\r\ntwo") + clear + "x");
    EXPECT_EQ(r.row(1), "x");
    EXPECT_EQ(r.row(2), "");
    EXPECT_EQ(r.logged(), "one\ntwo\nx");
    EXPECT_EQ(r.p.pump.esc_state, 0);  // SUB in clrchar never arms the ACOS prefix
  }
}

TEST(ReceivePump, EmptiedClrcharMakesFfALineFeedAndSubTheAcosPrefix) {
  SimPrinterDevice prn;
  SessionRig r;
  r.p.settings.clrchar.clear();
  r.p.settings.vt100 = 0;
  r.p.settings.printer = 1;
  r.m.use_printer(prn);
  r.receive("ab\x0C" "cd\r\n\x1Aqz");
  EXPECT_EQ(r.row(1), "ab");
  EXPECT_EQ(r.row(2), "  cd");
  EXPECT_EQ(r.row(3), "z");  // the byte after SUB is taken by the prefix
  EXPECT_EQ(prn.printed, "ab\x0C\r\ncd\r\nz");
  EXPECT_EQ(r.logged(), "ab\ncd\nz");
}

TEST(ReceivePump, FormFeedReachesThePrinterOnlyWithVt100Off) {
  for (const uint16_t vt100 : {0, 1}) {
    SimPrinterDevice prn;
    SessionRig r;
    r.p.settings.clrchar.clear();
    r.p.settings.vt100 = vt100;
    r.p.settings.printer = 1;
    r.m.use_printer(prn);
    r.receive("a\x0C");
    EXPECT_EQ(prn.printed, vt100 ? "a\r\n" : "a\x0C\r\n") << vt100;
  }
}

TEST(ReceivePump, BackspaceAtColumnOneIsKeptButDoesNotMove) {
  const struct {
    const char* bytes;
    const char* row;
    int x;
    const char* stored;  // the store takes back what it has on the line
  } cases[] = {
      {"\bX", "X", 2, "X"},
      {"ab\bX", "aX", 3, "aX"},
  };
  for (const auto& c : cases) {
    SessionRig r;
    r.receive(c.bytes);
    EXPECT_EQ(r.row(1), c.row) << c.bytes;
    EXPECT_EQ(r.x(), c.x) << c.bytes;
    EXPECT_EQ(r.stored(), c.stored);
    EXPECT_EQ(r.logged(), c.bytes);
  }
}

TEST(ReceivePump, EchoOffShowsNothingButFeedsStoreLogAndPrinter) {
  SimPrinterDevice prn;
  SessionRig r;
  r.p.settings.echo = 0;
  r.p.settings.printer = 1;
  r.m.use_printer(prn);
  r.receive("ab\r\ncd\x07\tx");
  EXPECT_EQ(r.row(1), "");
  EXPECT_EQ(r.row(2), "");
  EXPECT_EQ(r.x(), 1);
  EXPECT_EQ(r.host.beeps, 0);
  // The screen's cursor stands still at column 1, so HT stores 8 blanks.
  EXPECT_EQ(r.stored(), "ab\ncd        x");
  EXPECT_EQ(r.logged(), "ab\ncd\tx");
  EXPECT_EQ(prn.printed, "ab\r\ncd\tx");
}

TEST(ReceivePump, RawLogGetsEveryByteOnceAsReceivedCookedOnlyWhatIsShown) {
  const std::string bytes = "ab\r\n\x07\x0C" "c\bd";
  SessionRig raw;
  raw.p.settings.rawlog = 1;
  raw.receive(bytes);
  EXPECT_EQ(raw.logged(), bytes);
  SessionRig cooked;
  cooked.receive(bytes);
  EXPECT_EQ(cooked.logged(), "ab\n\nc\bd");
}

TEST(ReceivePump, EscapeSequencesReachOnlyTheRawLog) {
  const std::string bytes = "\x1B[1mab\x1B[0m\r\n";
  SessionRig raw;
  raw.p.settings.rawlog = 1;
  raw.receive(bytes);
  EXPECT_EQ(raw.logged(), bytes);
  SessionRig cooked;
  cooked.receive(bytes);
  EXPECT_EQ(cooked.logged(), "ab\n");
  EXPECT_EQ(cooked.stored(), "ab\n");
  EXPECT_EQ(cooked.row(1), "ab");
}

TEST(ReceivePump, ControlCharactersInsideASequenceAreActedOnAtOnce) {
  SessionRig r;
  r.receive("ab\x1B[\r2Cx");
  EXPECT_EQ(r.row(1), "abx");  // CR moved the cursor to 1, then CSI 2 C to 3
  EXPECT_EQ(r.p.pump.esc_state, 0);
}

TEST(ReceivePump, NoLogWritesWhileNoLogIsOpen) {
  SessionRig r;
  r.p.log.close();
  r.p.settings.rawlog = 1;
  r.receive("ab\r\n");
  r.p.settings.rawlog = 0;
  r.receive("cd\r\n");
  EXPECT_EQ(r.logged(), "");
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
  // The file is taken away before every line: only a reopening makes it anew.
  SessionRig r;
  const std::string path = r.m.files.posix_path(r.p.log.last_path());
  std::vector<uint32_t> reopened_at;
  for (int i = 0; i < 1100; ++i) {
    std::filesystem::remove(path);
    r.receive("\n");
    if (std::filesystem::exists(path)) reopened_at.push_back(r.p.log.log_lines());
  }
  EXPECT_EQ(reopened_at, (std::vector<uint32_t>{511, 1023}));
}

TEST(ReceivePump, BellGoesThroughTheAlertOrToTheConsole) {
  const struct {
    uint16_t echo, audible, visible;
    int beeps;
    int64_t flash_ms;  // the visible alert flashes the page
  } cases[] = {
      {1, 1, 0, 1, 0},
      {1, 0, 1, 0, Messages::kFlashMs},
      {1, 0, 0, 1, 0},  // neither: BEL to the console, which rings itself
      {0, 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SessionRig r;
    r.p.settings.echo = c.echo;
    r.p.settings.audible = c.audible;
    r.p.settings.visible = c.visible;
    const int64_t t0 = r.m.now_ms();
    EXPECT_EQ(r.p.pump.pump_byte(0x07), 0x07);
    EXPECT_EQ(r.host.beeps, c.beeps) << c.echo << c.audible << c.visible;
    EXPECT_EQ(r.m.now_ms() - t0, c.flash_ms) << c.echo << c.audible << c.visible;
  }
}

// Rows 1..6 hold "r1".."r6"; the margins are 2 and 5; the cursor stands on
// the bottom margin at a column; the bytes arrive.
TEST(ReceivePump, RegionScrollsWhenTheBottomMarginWouldOverflow) {
  const std::string pad76(76, ' ');
  const struct {
    int column;
    std::string bytes;
    std::vector<std::string> rows2to5;
    std::string stored;
  } cases[] = {
      // HT past column 72: the region scrolls first; 6 blanks are stored.
      {75, "\t", {"r3", "r4", "r5", ""}, "      "},
      // At 72 or less nothing is scrolled.
      {72, "\t", {"r2", "r3", "r4", "r5"}, " "},
      // LF on the bottom margin; the column is kept.
      {3, "\nx", {"r3", "r4", "r5", "  x"}, "\nx"},
      // A kanji from column 79 on: scrolled, then written where the cursor
      // stands (the row that moved up, or wrapped onto the blank margin).
      {79, "\x88\x9F", {"r3", "r4", "r5" + pad76 + "亜", ""}, "\x88\x9F"},
      {80, "\x88\x9F", {"r3", "r4", "r5", "亜"}, "\x88\x9F"},
      {78, "\x88\x9F", {"r2", "r3", "r4", "r5" + std::string(75, ' ') + "亜"}, "\x88\x9F"},
  };
  for (const auto& c : cases) {
    SessionRig r;
    for (int n = 1; n <= 6; ++n) r.put_at(n, "r" + std::to_string(n));
    r.p.vt.top_margin = 2;
    r.p.vt.bottom_margin = 5;
    r.p.con.con_goto(c.column, 5);
    r.receive(c.bytes);
    const std::string label = std::to_string(c.column) + " " + c.bytes;
    EXPECT_EQ(r.row(1), "r1") << label;
    for (int n = 2; n <= 5; ++n) EXPECT_EQ(r.row(n), c.rows2to5[n - 2]) << label << " row " << n;
    EXPECT_EQ(r.row(6), "r6") << label;
    EXPECT_EQ(r.stored(), c.stored) << label;
  }
}

// HT moves the cursor over what the row holds; from column 73 on it goes to
// column 1 of the next row, never past column 80.
TEST(ReceivePump, TabMovesWithoutErasingAndWrapsFromColumn73) {
  const struct {
    int column;
    std::string row3, row4;
  } cases[] = {
      {1, "abcdefghXjklmnop", ""},
      {9, "abcdefghijklmnopX", ""},
      {73, "abcdefghijklmnop", "X"},
      {80, "abcdefghijklmnop", "X"},
  };
  for (const auto& c : cases) {
    SessionRig r;
    r.put_at(3, "abcdefghijklmnop");
    r.p.con.con_goto(c.column, 3);
    r.receive("\tX");
    EXPECT_EQ(r.row(3), c.row3) << c.column;
    EXPECT_EQ(r.row(4), c.row4) << c.column;
  }
}

TEST(ReceivePump, LineFeedOnTheBottomMarginBlanksItAndKeepsTheColumn) {
  SessionRig r;
  r.put_at(24, "last");
  r.p.con.con_goto(3, 24);
  r.receive("\nX");
  EXPECT_EQ(r.row(23), "last");
  EXPECT_EQ(r.row(24), "  X");
  EXPECT_EQ(r.y(), 24);
}

TEST(ReceivePump, AtwrapOnWrapsPastColumn80OnTheBottomMarginWithinTheRegion) {
  SessionRig r;
  r.p.vt.bottom_margin = 20;
  r.put_at(21, "below");
  r.p.con.con_goto(1, 20);
  r.receive(std::string(80, 'a') + "b");
  EXPECT_EQ(r.row(19), std::string(80, 'a'));
  EXPECT_EQ(r.row(20), "b");
  EXPECT_EQ(r.row(21), "below");  // the console did not scroll its whole window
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
  EXPECT_EQ(r.stored(), "\x88\x9F");
  EXPECT_EQ(r.logged(), "\x88\x9F");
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
  EXPECT_EQ(r.logged(), "a\nx");
}

TEST(ReceivePump, AcosPrefixWithSubOutOfClrchar) {
  SessionRig r;
  r.p.settings.clrchar = "\x0C";
  r.receive("\x1Ap\x30\x21\x1Aq\x30\x21");
  EXPECT_EQ(r.row(1), "亜0!");
}

TEST(ReceivePump, GraphCodeGoesStraightIntoTheCell) {
  SessionRig r;
  r.receive("\x1B(0q");  // DEC special graphics: a horizontal line
  EXPECT_EQ(r.x(), 2);
  EXPECT_EQ(r.m.vram.ch(0, 0, 0), 0x95);
  EXPECT_EQ(r.stored(), " ");
  EXPECT_EQ(r.logged(), " ");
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
