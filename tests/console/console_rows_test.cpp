/*
 * Checks the console's work on whole rows of text VRAM: reading them back as Shift-JIS, copying
 * them to and from a buffer, changing attribute bits, and saving and restoring the screen. Text is
 * placed with the direct writer or as raw character words, so the tests do not depend on the
 * cursor. Row reads and attribute fills count rows from 0, while row copies, windows and attribute
 * runs count from 1. Snapshots work as a stack: each restore undoes the latest save, including one
 * that was only counted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/encoding.h"
#include "support/program_rig.h"

namespace tw {
namespace {

struct Screen : ProgramRig {
  Screen() { p.con.con_set_mode(0); }
  // Text straight into a row of page 0 (or page 1) through the direct writer.
  void row(int r, std::string_view sjis_text, int page = 0) {
    // The offset is in bytes, two for each word: row 3 of page 0 starts at word 240, byte 480.
    p.con.vram_write_string((page * TextVram::kPageWords + r * 80) * 2, sjis_text, 0xE1);
  }
  void word(int r, int c, uint16_t w) { m.vram.ch(0, r, c) = w; }
};

// Trailing blanks are dropped, so an empty row reads as "" and the final 1Bh, once a blank,
// vanishes too. FCh reads as a backslash when bksla is set; EFh does so with bksla and nobkq both
// set.
TEST(ConsoleReadRow, CellsBackToShiftJisText) {
  struct Case {
    const char* what;
    std::string cells;  // written with the direct writer, or as single-byte words when raw
    uint16_t bksla, nobkq;
    bool raw;
    std::string text;   // read back
  };
  const Case cases[] = {
      {"two equal kanji side by side", sjis("亜亜亜"), 0, 0, false, sjis("亜亜亜")},
      {"kanji and ASCII", sjis("AB漢字 c"), 0, 0, false, sjis("AB漢字 c")},
      {"a row of blanks", std::string(80, ' '), 0, 0, false, ""},
      {"control codes become blanks", "a\x07" "b\x7F" "c\x1B", 0, 0, false, "a b c"},
      {"half-width kana", "\xB1\xB2", 0, 0, false, "\xB1\xB2"},
      {"glyph kept without bksla", "\xFC", 0, 0, true, "\xFC"},
      {"glyph read as backslash", "x\xFC", 2, 0, true, "x\\"},
      {"nobkq glyph read as backslash", "\xEF\xFC", 1, 1, true, "\\\\"},
      {"nobkq glyph kept without bksla", "\xEF", 0, 1, true, "\xEF"},
  };
  for (const Case& c : cases) {
    Screen s;
    s.p.settings.bksla = c.bksla;
    s.p.settings.nobkq = c.nobkq;
    if (c.raw) {
      // FCh and EFh are Shift-JIS lead bytes, so the direct writer would wait for a trail; the raw
      // word puts them in one cell. The cast keeps a signed char from filling the high byte of the
      // word.
      for (size_t i = 0; i < c.cells.size(); ++i) s.word(3, int(i), uint8_t(c.cells[i]));
    } else {
      s.row(3, c.cells);
    }
    EXPECT_EQ(s.p.con.vram_read_row(3), c.text) << c.what;
  }
}

TEST(ConsoleReadRow, RowsFrom25ReadTheSecondPage) {
  Screen s;
  s.row(0, "page zero");
  s.row(0, "page one", 1);
  EXPECT_EQ(s.p.con.vram_read_row(0), "page zero");
  // A page has 25 rows, so row 25 is the first row of page 1.
  EXPECT_EQ(s.p.con.vram_read_row(25), "page one");
}

TEST(ConsoleReadRow, OrphanRightHalfAfterASingleByteIsStillRead) {
  Screen s;
  s.row(0, sjis("亜"));
  s.word(0, 1, 'x');                      // overwrites the right half
  s.word(0, 2, s.m.vram.ch(0, 0, 0) | 0x8000);  // a stray right half of the same kanji
  // The left half alone yields the full kanji, yet the next cell is not skipped: 'x' is read in
  // its own right, and the stray right half gives the kanji again.
  EXPECT_EQ(s.p.con.vram_read_row(0), sjis("亜x亜"));
}

// Mode 0 swaps, 1 copies buffer to screen, 2 copies screen to buffer, and adding 4 leaves the
// attributes out.
TEST(ConsoleCopyRows, ModesMoveSwapOrKeepThePlanes) {
  Screen s;
  s.row(1, "first");
  s.row(2, "second");
  s.p.con.con_fill_attr_rows(1, 2, 0x41);
  // Room for two rows in two planes: 160 character words, then 160 attribute words. Index 80 is
  // therefore the second row's text and 160 the first attribute.
  std::vector<uint16_t> buf(2 * 2 * 80, 0x7777);

  s.p.con.con_copy_rows(2, 3, buf, 2);  // screen to buffer
  EXPECT_EQ(buf[0], 'f');
  EXPECT_EQ(buf[80], 's');
  EXPECT_EQ(buf[160], 0x41);

  s.row(1, "other");
  s.p.con.con_fill_attr_rows(1, 2, 0xE1);
  s.p.con.con_copy_rows(2, 3, buf, 0);  // swap
  EXPECT_EQ(s.p.con.vram_read_row(1), "first");
  EXPECT_EQ(s.m.vram.at(0, 2, 0), 0x41);
  EXPECT_EQ(buf[0], 'o');
  EXPECT_EQ(buf[160], 0xE1);

  s.p.con.con_copy_rows(2, 3, buf, 1 | 4);  // buffer to screen, characters only
  EXPECT_EQ(s.p.con.vram_read_row(1), "other");
  // The buffer holds E1h from the swap, but the screen keeps its 41h because only characters were
  // copied.
  EXPECT_EQ(s.m.vram.at(0, 1, 0), 0x41);

  std::fill(buf.begin() + 160, buf.end(), 0x7777);
  s.p.con.con_copy_rows(2, 3, buf, 2 | 4);  // screen to buffer, attribute half untouched
  EXPECT_EQ(buf[160], 0x7777);
}

TEST(ConsoleCopyRows, WithoutABufferRestoringClearsTheWindow) {
  struct Case {
    int mode;
    bool cleared;
  };
  for (const Case& c : {Case{1, true}, Case{0, true}, Case{2, false}}) {
    Screen s;
    s.p.con.con_set_window(2, 3);
    s.row(0, "outside");
    s.row(1, "inside");
    // Rows 1 and 2 are asked for, but it is the window, rows 2 to 3, that gets cleared; that is
    // why "outside" on the first row survives. Saving without a buffer changes nothing on the
    // screen.
    s.p.con.con_copy_rows(1, 2, {}, c.mode);
    EXPECT_EQ(s.p.con.vram_read_row(1).empty(), c.cleared) << c.mode;
    EXPECT_EQ(s.p.con.vram_read_row(0), "outside") << c.mode;
  }
}

TEST(ConsoleAttrCells, ToggleAndBlinkRunAcrossRows) {
  Screen s;
  // Two cells from column 80 of row 1 are the last cell of that row and the first of the next.
  // Reverse is bit 04h, so E1h becomes E5h.
  s.p.con.vram_toggle_reverse(80, 1, 2);
  EXPECT_EQ(s.m.vram.at(0, 0, 79), 0xE5);
  EXPECT_EQ(s.m.vram.at(0, 1, 0), 0xE5);
  EXPECT_EQ(s.m.vram.at(0, 1, 1), 0xE1);
  // 2000 cells are the whole screen of 80 by 25; toggling twice must bring back every attribute,
  // the reversed cell included.
  s.p.con.vram_toggle_reverse(1, 1, 2000);
  s.p.con.vram_toggle_reverse(1, 1, 2000);
  EXPECT_EQ(s.m.vram.at(0, 0, 79), 0xE5);
  EXPECT_EQ(s.m.vram.at(0, 24, 79), 0xE1);
  s.p.con.vram_set_blink(2, 2, 3, 1);
  // Blink is bit 02h. Three cells from column 2 are indexes 1 to 3, so index 4 keeps E1h.
  EXPECT_EQ(s.m.vram.at(0, 1, 3), 0xE3);
  EXPECT_EQ(s.m.vram.at(0, 1, 4), 0xE1);
  s.p.con.vram_set_blink(2, 2, 3, 0);
  EXPECT_EQ(s.m.vram.at(0, 1, 3), 0xE1);
}

TEST(ConsoleSnapshot, ThreePushesHoldTwoScreensAndPopsPairUp) {
  Screen s;
  auto show = [&](const char* t) { s.row(0, t); };
  show("A");
  s.p.con.con_snapshot(0);
  show("B");
  s.p.con.con_snapshot(0);
  show("C");
  s.p.con.con_snapshot(0);  // only counted
  show("D");
  struct Step {
    std::string screen;
    int depth;
  };
  // The first restore pairs with the save that was only counted, so "D" stays. The next two bring
  // back B and A, and one restore too many changes neither the screen nor the depth of -1.
  for (const Step& step : {Step{"D", 1}, Step{"B", 0}, Step{"A", -1}, Step{"A", -1}}) {
    s.p.con.con_snapshot(1);
    EXPECT_EQ(s.p.con.vram_read_row(0), step.screen);
    EXPECT_EQ(s.p.con.snapshot_depth(), step.depth);
  }
}

TEST(ConsoleSnapshot, AttributesComeBackToo) {
  Screen s;
  s.p.con.con_fill_attr_rows(0, 24, 0x81);
  s.p.con.con_snapshot(0);
  s.p.con.con_fill_attr_rows(0, 24, 0xE1);
  s.p.con.con_snapshot(1);
  EXPECT_EQ(s.m.vram.at(0, 24, 79), 0x81);
}

TEST(ConsoleSnapshot, WithoutFarMemoryTheUserIsToldAndThePopClearsTheWindow) {
  Screen s;
  s.p.con.far_blocks = 0;
  s.p.con.con_set_window(1, 24);
  s.row(10, "kept?");
  // The key has to be queued before the save, which shows its message and then waits for one.
  s.host.type("k");
  s.p.con.con_snapshot(0);
  EXPECT_NE(screen_text(s.m.vram).find("farメモリが足りません"), std::string::npos);
  EXPECT_FALSE(s.m.keyboard.has_key());  // the key was awaited
  s.p.con.con_snapshot(1);
  // The restore has no saved screen to bring back and clears the window, so "kept?" is lost too.
  EXPECT_EQ(screen_text(s.m.vram, 24), "");
  EXPECT_EQ(s.p.con.snapshot_depth(), -1);
}

TEST(ConsoleSnapshot, AMessageBoxHookShowsTheShortage) {
  Screen s;
  s.p.con.far_blocks = 1;
  std::string shown;
  // The text is copied because a string_view does not own its bytes. It arrives in Shift-JIS,
  // hence the conversion before the comparison.
  s.p.con.hooks.message_box = [&](std::string_view t) { shown = t; };
  s.p.con.con_snapshot(0);
  s.host.type("k");
  s.p.con.con_snapshot(0);
  EXPECT_EQ(utf8(shown), "farメモリが足りません");
}

}  // namespace
}  // namespace tw
