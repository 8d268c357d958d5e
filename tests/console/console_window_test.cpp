/*
 * Drives the console's mode, window, cursor, attribute and line-count calls and compares the
 * results with the machine state beneath: work area, CRT settings and text memory. Each test
 * builds its own rig, so no state passes from one to the next. Console calls count rows and
 * columns from 1 while the work area and text memory count from 0, which is why many expected
 * values differ by one. The line-count tests go through the settings and con_apply_lines, with
 * hooks recording what the console asks of the rest of the program.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/program_rig.h"

namespace tw {
namespace {

struct Screen : ProgramRig {
  // Mode 0 gives every test the same start: 25 rows, 80 columns and a window over the whole
  // screen.
  Screen() { p.con.con_set_mode(0); }
  // A row is 80 cells of two bytes, hence 160. Writing straight to text memory leaves the cursor
  // and window alone, so rows outside the window can be filled too.
  void text(int row0, std::string_view s) { p.con.vram_write_string(row0 * 160, s, 0xE1); }
};

TEST(ConsoleMode, SetsTheCrtAndResetsTheWindow) {
  struct Case {
    int flags;
    bool rows20;
    uint8_t rows25_byte;
    int bottom;
    int width;
  };
  // Flag 1 selects 20 rows, and adding 2 narrows the width to 40. The rows25 byte runs opposite to
  // rows20: 1 for 25 rows, 0 for 20.
  for (const Case& c : {Case{0, false, 1, 25, 80}, Case{1, true, 0, 20, 80}, Case{3, true, 0, 20, 40}}) {
    Screen s;
    // An unusual clear attribute and a small window come first, so the checks can tell a real
    // reset from values that were already there.
    s.m.work.clear_attr = 0xA1;
    s.p.con.con_set_window(4, 10);
    s.p.con.con_set_mode(c.flags);
    const ConsoleInfo info = s.p.con.con_get_info();
    EXPECT_EQ(s.m.crt.rows20, c.rows20) << c.flags;
    EXPECT_EQ(s.m.work.rows25, c.rows25_byte) << c.flags;
    EXPECT_EQ(info.top, 1) << c.flags;
    EXPECT_EQ(info.bottom, c.bottom) << c.flags;
    EXPECT_EQ(info.height, c.bottom) << c.flags;
    EXPECT_EQ(info.width, c.width) << c.flags;
    // The right edge stays 80 even for flags 3, where the width is 40.
    EXPECT_EQ(info.right, 80) << c.flags;
    EXPECT_EQ(info.mode, c.flags) << c.flags;
    EXPECT_EQ(info.attr, 0xA1) << c.flags;
    EXPECT_EQ(info.normal_attr, 0xA1) << c.flags;
    EXPECT_EQ(s.m.work.scroll_bottom, c.bottom - 1) << c.flags;
    EXPECT_EQ(s.p.con.con_where_x(), 1);
    EXPECT_EQ(s.p.con.con_where_y(), 1);
  }
}

TEST(ConsoleMode, MinusOneRepeatsTheLastFlags) {
  Screen s;
  s.p.con.con_set_mode(1);
  s.p.con.con_set_window(2, 5);
  // A bottom of 20 shows both effects: the 20-row flags were used again, and the 2-5 window was
  // reset.
  s.p.con.con_set_mode(-1);
  EXPECT_TRUE(s.m.crt.rows20);
  EXPECT_EQ(s.p.con.con_window_bottom(), 20);
}

TEST(ConsoleWindow, AnEdgeOfZeroStays) {
  Screen s;
  s.p.con.con_set_window(3, 20);
  s.p.con.con_set_window(0, 24);
  EXPECT_EQ(s.p.con.con_window_top(), 3);
  EXPECT_EQ(s.p.con.con_window_bottom(), 24);
  EXPECT_EQ(s.m.work.scroll_top, 2);
  EXPECT_EQ(s.m.work.scroll_bottom, 23);
  EXPECT_EQ(s.m.work.cursor_row, 2);  // top left of the window
  // A bottom edge of -1 is also left as it was, at 24, while the top moves to 5.
  s.p.con.con_set_window(5, -1);
  EXPECT_EQ(s.p.con.con_window_top(), 5);
  EXPECT_EQ(s.p.con.con_window_bottom(), 24);
}

TEST(ConsoleWindow, CursorRowsCountFromTheWindowTop) {
  Screen s;
  s.p.con.con_set_window(5, 20);
  // Window row 2 under a top of 5 is screen row 6, stored as 5 counting from 0; column 10 is
  // stored as 9.
  s.p.con.con_goto(10, 2);
  EXPECT_EQ(s.m.work.cursor_row, 5);
  EXPECT_EQ(s.m.work.cursor_col, 9);
  EXPECT_EQ(s.p.con.con_where_x(), 10);
  EXPECT_EQ(s.p.con.con_where_y(), 2);
}

TEST(ConsoleWindow, InfoFollowsWhatMsDosMovedBehindTheProgram) {
  Screen s;
  s.p.con.con_set_window(1, 24);
  s.p.con.con_puts("\x1B[12;7H");  // a console escape sequence moves the cursor
  // Written directly, without a console call: 19 counting from 0 must be reported as row 20.
  s.m.work.scroll_bottom = 19;
  const ConsoleInfo info = s.p.con.con_get_info();
  EXPECT_EQ(info.cursor_x, 7);
  EXPECT_EQ(info.cursor_y, 12);
  EXPECT_EQ(info.bottom, 20);
  EXPECT_EQ(s.p.con.con_window_bottom(), 20);
}

TEST(ConsoleWindow, ClearWindowBlanksOnlyTheScrollRangeAndHomesTheCursor) {
  Screen s;
  // Fills rows 1-5 counting from 0. The window 3-5 covers rows 2-4 of these, so only the texts in
  // rows 1 and 5 survive the clear.
  for (int r = 1; r <= 5; ++r) s.text(r, "row");
  s.p.con.con_set_window(3, 5);
  s.p.con.con_goto(4, 2);
  s.p.con.con_clear_window();
  EXPECT_EQ(screen_text(s.m.vram, 6), "\nrow\n\n\n\nrow");
  EXPECT_EQ(s.p.con.con_where_x(), 1);
  EXPECT_EQ(s.p.con.con_where_y(), 1);
}

TEST(ConsoleWindow, InsertAndDeleteLineAtTheCursorRow) {
  Screen s;
  s.text(0, "a");
  s.text(1, "b");
  s.p.con.con_set_window(1, 3);
  s.p.con.con_goto(1, 1);
  // Inserting pushes a and b down one row each. The first delete undoes that, and the second
  // removes a, so b moves to the top.
  s.p.con.con_insert_line();
  EXPECT_EQ(screen_text(s.m.vram, 4), "\na\nb");
  s.p.con.con_delete_line();
  s.p.con.con_delete_line();
  EXPECT_EQ(screen_text(s.m.vram, 4), "b");
}

TEST(ConsoleAttr, BitSettersReplaceOnlyTheirBits) {
  struct Case {
    void (Console::*op)(uint8_t);
    uint8_t v;
    uint8_t from;
    uint8_t to;
  };
  // Values are given already in their bit positions, and 0 clears the bit. Colour holds the top
  // three bits: 0xE5 keeps 0x05 and takes 0x80, giving 0x85.
  const Case cases[] = {
      {&Console::con_set_blink, 0x02, 0xE1, 0xE3},    {&Console::con_set_blink, 0, 0xE3, 0xE1},
      {&Console::con_set_reverse, 0x04, 0xA1, 0xA5},  {&Console::con_set_reverse, 0, 0xE5, 0xE1},
      {&Console::con_set_underline, 0x08, 0xE1, 0xE9}, {&Console::con_set_vline, 0x10, 0xE1, 0xF1},
      {&Console::con_set_colour, 0x80, 0xE5, 0x85},   {&Console::con_set_colour, 0x20, 0x01, 0x21},
  };
  for (const Case& c : cases) {
    Screen s;
    s.p.con.con_set_attr(c.from);
    (s.p.con.*c.op)(c.v);
    EXPECT_EQ(s.p.con.con_get_info().attr, c.to);
    EXPECT_EQ(s.m.work.display_attr, c.to);
  }
}

TEST(ConsoleAttr, RawAttributeLeavesTheWindowState) {
  Screen s;
  s.p.con.con_set_attr(0x81);
  // The raw call changes only the attribute in the work area; the console's own record keeps 0x81.
  s.p.con.con_put_attr_raw(0x41);
  EXPECT_EQ(s.m.work.display_attr, 0x41);
  EXPECT_EQ(s.p.con.con_dos_attr(), 0x41);
  EXPECT_EQ(s.p.con.con_get_info().attr, 0x81);
  s.p.con.con_normal_attr();
  EXPECT_EQ(s.m.work.display_attr, 0xE1);
}

TEST(ConsoleStacks, FullStackKeepsTheOldestAndDropsTheSecond) {
  Screen s;
  const uint8_t pushed[] = {0x21, 0x41, 0x61, 0x81, 0xA1};
  for (uint8_t a : pushed) {
    s.p.con.con_set_attr(a);
    // Argument 0 pushes and 1 pops.
    s.p.con.con_attr_stack(0);
  }
  // After the fifth push: 21 61 81 A1; an empty stack gives slot 0 again.
  for (uint8_t want : {0xA1, 0x81, 0x61, 0x21, 0x21}) {
    // A different attribute before each pop ensures that the expected value comes from the stack.
    s.p.con.con_set_attr(0xE1);
    s.p.con.con_attr_stack(1);
    EXPECT_EQ(s.p.con.con_get_info().attr, want);
  }
  // The cursor stack follows the same rule: after five pushes it holds 1, 3, 4 and 5.
  for (int x = 1; x <= 5; ++x) {
    s.p.con.con_goto(x, x);
    s.p.con.con_cursor_stack(0);
  }
  for (int want : {5, 4, 3, 1, 1}) {
    s.p.con.con_goto(70, 20);
    s.p.con.con_cursor_stack(1);
    EXPECT_EQ(s.p.con.con_where_x(), want);
    EXPECT_EQ(s.p.con.con_where_y(), want);
  }
}

TEST(ConsoleCursorForm, DescriptorBecomesTheDisplayControllerBytes) {
  struct Case {
    int mode;
    uint16_t d;
    bool shown, steady;
    int top, rate, bottom;
  };
  // Bit 0 shows the cursor, bit 1 stops the blinking, bits 2-6 give the top raster line and bits
  // 7-11 the rate, where 0 becomes 12. So 0x0021 is shown, with top 8. The bottom is 15 in 25 rows
  // and 19 in 20.
  const Case cases[] = {
      {0, 0x0021, true, false, 8, 12, 15},                    // the default: blinking lower half
      {0, 0x0000, false, false, 0, 12, 15},                   // hidden
      {1, 0x0021, true, false, 8, 12, 19},
      {0, 0x0003 | 31 << 2 | 5 << 7, true, true, 15, 5, 15},  // top cut to the last line
      {1, 0x0003 | 31 << 2 | 5 << 7, true, true, 19, 5, 19},
      {0, 0x0001 | 2 << 2 | 31 << 7, true, false, 2, 31, 15},
      {0, 0xF001, true, false, 0, 12, 15},                    // bits 12-15 unused
  };
  for (const Case& c : cases) {
    Screen s;
    s.p.con.con_set_mode(c.mode);
    s.p.con.con_set_cursor_form(c.d);
    EXPECT_EQ(s.m.crt.cursor_shown, c.shown) << std::hex << c.d;
    EXPECT_EQ(s.m.crt.cursor_steady, c.steady) << std::hex << c.d;
    EXPECT_EQ(s.m.crt.cursor_top, c.top) << std::hex << c.d;
    EXPECT_EQ(s.m.crt.cursor_rate, c.rate) << std::hex << c.d;
    EXPECT_EQ(s.m.crt.cursor_bottom, c.bottom) << std::hex << c.d;
  }
}

// Stands in for the owners of the scroll margins and the label line. The hooks capture this, so
// the object must stay where it was built.
struct Hooked : Screen {
  std::pair<int, int> margins{1, 24};
  int redraws = 0;
  Hooked() {
    p.con.hooks.scroll_margins = [this] { return margins; };
    p.con.hooks.set_scroll_margins = [this](int t, int b) { margins = {t, b}; };
    p.con.hooks.redraw_fkey_line = [this] { ++redraws; };
  }
};

TEST(ConsoleLines, TwentyFiveToTwentyKeepsTheCursorRowOnTheScreen) {
  Hooked s;
  s.p.con.con_set_window(1, 24);
  for (int r = 0; r < 24; ++r) s.text(r, "row " + std::to_string(r + 1));
  s.text(24, "labels");
  // The cursor is on row 24, but the new window ends at 19, so the text must scroll up by 5: row 6
  // becomes the first line and the cursor lands on 19.
  s.p.con.con_goto(7, 24);
  s.p.settings.lines = 20;
  s.p.con.con_apply_lines();
  EXPECT_TRUE(s.m.crt.rows20);
  EXPECT_EQ(s.p.con.vram_read_row(0), "row 6");
  EXPECT_EQ(s.p.con.vram_read_row(18), "row 24");
  // The redraw hook only counts, so the new label row stays blank here, as does the old one.
  EXPECT_EQ(s.p.con.vram_read_row(19), "");
  EXPECT_EQ(s.p.con.vram_read_row(24), "");
  EXPECT_EQ(s.p.con.con_window_top(), 1);
  EXPECT_EQ(s.p.con.con_window_bottom(), 19);
  EXPECT_EQ(s.p.con.con_where_x(), 7);
  EXPECT_EQ(s.p.con.con_where_y(), 19);
  EXPECT_EQ(s.margins, std::make_pair(1, 19));
  EXPECT_EQ(s.redraws, 1);
  EXPECT_EQ(s.p.con.cursor_form, 0x0041);  // top raster line 16
  EXPECT_EQ(s.m.crt.cursor_top, 16);
  EXPECT_EQ(s.m.crt.cursor_bottom, 19);
}

TEST(ConsoleLines, TwentyToTwentyFiveWidensTheWindow) {
  Hooked s;
  s.p.con.con_set_mode(1);
  s.p.con.con_set_window(1, 19);
  s.margins = {19, 19};
  s.text(19, "labels");
  // Row 10 fits both heights, so the cursor keeps its place.
  s.p.con.con_goto(3, 10);
  s.p.settings.lines = 25;
  s.p.con.con_apply_lines();
  EXPECT_FALSE(s.m.crt.rows20);
  EXPECT_EQ(s.p.con.con_window_bottom(), 24);
  // The old label row now lies inside the window and must not keep its labels.
  EXPECT_EQ(s.p.con.vram_read_row(19), "");
  EXPECT_EQ(s.p.con.con_where_x(), 3);
  EXPECT_EQ(s.p.con.con_where_y(), 10);
  EXPECT_EQ(s.margins, std::make_pair(18, 24));
  EXPECT_EQ(s.m.crt.cursor_top, 12);
}

TEST(ConsoleLines, NothingHappensWhenTheCrtAlreadyHasThatHeight) {
  Hooked s;
  s.text(22, "stays");
  s.p.con.con_apply_lines();
  EXPECT_EQ(s.redraws, 0);
  EXPECT_EQ(s.p.con.vram_read_row(22), "stays");
  EXPECT_EQ(s.p.con.cursor_form, Console::kDefaultCursorForm);
}

TEST(ConsoleLines, SwitchLinesForAWhileAndBack) {
  Screen s;
  s.p.con.con_switch_lines(0, 20);
  EXPECT_EQ(s.p.settings.lines, 20);
  EXPECT_EQ(s.p.con.con_sense_lines(), 20);
  // With 1 the remembered count of 25 returns; the 0 is not taken as a line count.
  s.p.con.con_switch_lines(1, 0);
  EXPECT_EQ(s.p.settings.lines, 25);
  EXPECT_EQ(s.p.con.con_sense_lines(), 25);
  EXPECT_EQ(s.p.con.con_window_bottom(), 25);
}

}  // namespace
}  // namespace tw
