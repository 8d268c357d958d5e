/*
 * Drives the VT100 emulation at three depths: the escape pattern matcher alone, the recognizer fed
 * byte by byte, and whole host strings whose effects are read back from the text memory, the
 * cursor and the sent line. A pattern is compiled once and stepped with separate state, while the
 * recognizer turns a finished sequence into cursor moves, screen changes or a reply. Replies leave
 * through the same sender as typed text, so the send code and what the host has announced matter
 * to them.
 */
#include "display/vt100.h"

#include <gtest/gtest.h>

#include "display/host_feed.h"
#include "platform/encoding.h"
#include "platform/sim/sim_line.h"

namespace tw {
namespace {

// host and vt both work on the program state p, so text fed through host acts on the very Vt100 a
// test inspects. row counts from 1 as cursor addressing does; screen_row counts from 0.
struct Rig : DisplayRig {
  HostFeed host{p};
  Vt100& vt = p.vt;
  std::string row(int n) { return screen_row(m.vram, n - 1); }
};

TEST(EscPatterns, LoopMarkTakesAnyNumberOfValues) {
  esc::Values v;
  ASSERT_TRUE(esc::take_values(esc::compile("[%d;%d%3%c"), "[1;22;333;m", v));
  // Five values: 1, 22, 333, the empty parameter before m as 0, and the final byte itself as a
  // number.
  EXPECT_EQ(v.count, 5);
  EXPECT_EQ((std::vector<int>(v.v.begin(), v.v.begin() + v.count)),
            (std::vector<int>{1, 22, 333, 0, 'm'}));
  // Ten numbers and the final byte would make eleven values, and the match is refused.
  EXPECT_FALSE(esc::take_values(esc::compile("[%d;%d%3%c"), "[1;2;3;4;5;6;7;8;9;10m", v));
}

TEST(EscPatterns, EachPatternCompletesOnTheByteThatEndsIt) {
  struct Case {
    const char* pattern;
    const char* bytes;
    esc::Step last;
  };
  const Case cases[] = {
      {"%C", "7", esc::Step::Complete},
      {"[%d;%d%c", "[;H", esc::Step::Complete},
      {"[%d;%d%c", "[1;2;3H", esc::Step::Failed},
      {"[%d%C", "[@", esc::Step::Complete},
      {"[?%d%c;%d%3%c", "[?1h;5;6l", esc::Step::Complete},
      {"[?%d%c", "[?1;", esc::Step::Failed},
      {"$%C%C", "$(B", esc::Step::Complete},
      {"%%%c", "%x", esc::Step::Complete},
      {"%x", "a", esc::Step::Fault},
  };
  for (const Case& c : cases) {
    esc::PatternState st;
    esc::Step s = esc::Step::Alive;
    const esc::CompiledPattern pattern = esc::compile(c.pattern);
    // s keeps the result of the last byte alone; what the earlier bytes returned is not compared.
    for (const char* b = c.bytes; *b; ++b) s = esc::step(pattern, st, static_cast<uint8_t>(*b));
    EXPECT_EQ(s, c.last) << c.pattern << " " << c.bytes;
  }
}

TEST(Vt100Recognizer, FeedReportsWhetherTheSequenceGoesOn) {
  Rig r;
  const std::string seq = "[12;3H";
  // esc_feed gets what follows ESC, not ESC itself. The loop stops short of H, whose 0 means the
  // cursor has already moved.
  for (size_t i = 0; i + 1 < seq.size(); ++i) EXPECT_EQ(r.vt.esc_feed(seq[i]), 1) << i;
  EXPECT_EQ(r.vt.esc_feed('H'), 0);
  EXPECT_EQ(r.p.con.con_where_y(), 12);
  EXPECT_EQ(r.p.con.con_where_x(), 3);
}

TEST(Vt100Unrecognised, KeepsTenTextsNewestFirstAndListsThem) {
  Rig r;
  for (int i = 0; i < 11; ++i) r.host.send(std::string("\e#") + static_cast<char>('a' + i) + "x");
  // A repeated text raises its count in place: #bx stays at index 8 and takes no new slot.
  r.host.send("\e#bx");
  const UnrecognisedList& l = r.vt.unrecognised();
  ASSERT_EQ(l.size(), 10);
  EXPECT_EQ(l[0].text, "#jx");  // the eleventh text found no room
  EXPECT_EQ(l[9].text, "#ax");
  EXPECT_EQ(l[8].count, 2);
  r.host.send("\e[2J");
  r.vt.esc_list_unrecognised();
  EXPECT_EQ(r.row(1), "cnt=1,'#jx'");
  EXPECT_EQ(r.row(9), "cnt=2,'#bx'");
  EXPECT_EQ(r.row(10), "cnt=1,'#ax'");
}

TEST(Vt100AltScreen, FreeingItPutsTheSavedCursorOnTheBottomMargin) {
  Rig r;
  r.host.send("\e[3;12r\e[5;5H\e7");
  r.vt.vt_free_alt_screen();  // none yet: nothing changes
  EXPECT_EQ(r.vt.saved.y, 5);
  r.host.send("kept\e[?47h\e[2Jgone");
  ASSERT_TRUE(r.vt.has_alt_screen());
  r.vt.vt_free_alt_screen();
  EXPECT_FALSE(r.vt.has_alt_screen());
  // The margins were set to 3 and 12, so the saved 5;5 becomes column 1 of row 12.
  EXPECT_EQ(r.vt.saved.x, 1);
  EXPECT_EQ(r.vt.saved.y, 12);
  r.host.send("\e[?47l");  // no buffer: nothing to restore
  EXPECT_EQ(r.row(1), "gone");
}

TEST(Vt100RowOps, MovesOverlappingRowsInBothDirectionsAndClamps) {
  Rig r;
  r.host.send("a\r\nb\r\nc\r\nd\r\ne");
  // Copying from the top down would overwrite b and c before they were read and give "aaa", so the
  // copying order must follow the direction.
  r.vt.vt_move_rows(1, 3, 2);  // down by one, overlapping
  EXPECT_EQ(r.row(2) + r.row(3) + r.row(4), "abc");
  r.vt.vt_move_rows(2, 4, 1);  // up again
  EXPECT_EQ(r.row(1) + r.row(2) + r.row(3), "abc");
  r.vt.vt_move_rows(1, 5, 23);  // rows that would fall off the page are not moved
  EXPECT_EQ(r.row(23) + r.row(24) + r.row(25), "abc");
  r.vt.vt_fill_cells(0xE0, 1, 25, 100);  // stops at the end of the page
  // Row 25 has 80 of the 100 cells asked for. row() shows the filled cells as blank, so the code
  // is checked in the last cell.
  EXPECT_EQ(r.row(24) + r.row(25), "b");
  EXPECT_EQ(r.m.vram.at(0, 24, 79), 0xE0);
  EXPECT_EQ(r.m.vram.ch(1, 0, 0), TextVram::kBlank);  // page 1 untouched
}

TEST(Vt100Replies, CursorReportFollowsTheCursorAndGoesThroughTheSender) {
  Rig r;
  // The report is made at 24;80, before the cursor goes home; ESC [ n without a number adds
  // nothing to the line.
  r.host.send("\e[24;80H\e[6n\e[1;1H\e[n");
  EXPECT_EQ(r.line, "\e[24;80R");
  // Under JIS the reply is plain ASCII: no shift sequences around it.
  r.p.settings.skanji = kCodeJis;
  r.line.clear();
  r.host.send("\e[5n");
  EXPECT_EQ(r.line, "\e[0n");
}

TEST(Vt100Replies, HostBytesWaitingDuringTheReplyAreShownAfterIt) {
  Rig r;
  SimLine& line = attach_sim_line(r.m);
  r.p.serial.rs_setup();
  line.feed("\e[2;3H");  // waiting while the reply goes out
  r.p.batch.batch_abort = true;  // a batch was stopped: the answer still goes
  r.host.send("\e[6n");
  while (r.p.serial.rs_available()) r.p.pump.rx_line_byte(static_cast<uint8_t>(r.p.serial.rs_get()));
  EXPECT_EQ(r.line, "\e[1;1R");
  EXPECT_EQ(r.p.con.con_where_y(), 2);
  EXPECT_EQ(r.p.con.con_where_x(), 3);
  EXPECT_EQ(r.vt.unrecognised().size(), 0);
}

TEST(KanjiSendAfterHostAnnouncer, KanaGoesByDesignationAfterEscSpaceA) {
  Rig r;
  r.p.settings.skanji = kCodeJis;
  r.host.send("\e A");
  EXPECT_EQ(r.send(sjis("亜ｱa")), "\x1B$B\x30\x21\x1B(J\x1B(I\x31\x1B(Ja");
}

}  // namespace
}  // namespace tw
