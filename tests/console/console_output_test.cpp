/*
 * Compares the four ways text reaches the screen: the fast path, the console path, the direct
 * writer and the echo writer. Each string goes through put() and the result is read back from text
 * VRAM as character and attribute words. The paths agree on joining a kanji whose two bytes come
 * in separate calls, but differ in line ends, in glyph replacement and in what becomes of a lead
 * byte without its trail. That pending lead is state kept between calls, so the order of the bytes
 * matters even across them.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/charset.h"
#include "support/program_rig.h"

namespace tw {
namespace {

enum class Path { Fast, Console, Direct, Echo };
const char* name(Path p) {
  switch (p) {
    case Path::Fast: return "fast";
    case Path::Console: return "console";
    case Path::Direct: return "direct";
    case Path::Echo: return "echo";
  }
  return "";
}

// Attribute of the direct writer's cells; comparing with TextVram::kPlainAttr tells which cells it
// has touched.
constexpr uint16_t kWriteAttr = 0x45;

// The empty write also sets the attribute, since vram_putc is given none. It leaves the cells
// alone, unlike a write with no string, which blanks the row. cell() and attr_at() count from 0,
// whereas con_goto counts from 1.
struct Screen : ProgramRig {
  Screen() {
    p.con.con_set_mode(0);
    p.con.vram_write_string(0, "", kWriteAttr);  // direct writer at the top left
  }
  // One string through one path, as a single call.
  void put(Path path, std::string_view s) {
    switch (path) {
      case Path::Fast: p.con.con_puts(s); break;
      case Path::Console: p.con.con_cputs(s); break;
      case Path::Direct:
        for (char c : s) p.con.vram_putc(static_cast<uint8_t>(c));
        break;
      case Path::Echo: p.con.vram_echo_puts(s); break;
    }
  }
  uint16_t cell(int col, int row = 0) const { return m.vram.ch(0, row, col); }
  uint16_t attr_at(int col, int row = 0) const { return m.vram.at(0, row, col); }
};

constexpr Path kAllPaths[] = {Path::Fast, Path::Console, Path::Direct, Path::Echo};

// 亜 is 88 9F in Shift-JIS, 30 21 in JIS.
constexpr uint16_t kAiLeft = charset::vram_left(0x30, 0x21);
constexpr uint16_t kAiRight = charset::vram_right(0x30, 0x21);

TEST(ConsoleOutput, KanjiSplitAcrossTwoCallsIsOneCharacterOnEveryPath) {
  for (Path path : kAllPaths) {
    Screen s;
    s.put(path, "\x88");
    s.put(path, "\x9F");
    // A plain byte after the pair shows that the lead is no longer pending: it must land in the
    // third cell as itself.
    s.put(path, "x");
    EXPECT_EQ(s.cell(0), kAiLeft) << name(path);
    EXPECT_EQ(s.cell(1), kAiRight) << name(path);
    EXPECT_EQ(s.cell(2), 'x') << name(path);
    EXPECT_EQ(screen_row(s.m.vram, 0), "亜x") << name(path);
  }
}

TEST(ConsoleOutput, DirectWriterGivesEveryCellOneAttributeWord) {
  Screen s;
  s.put(Path::Direct, "a\x88\x9F" "b");
  // The kanji fills two cells, so the string covers columns 0 to 3 and column 4 must keep the
  // plain attribute.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(s.attr_at(c), kWriteAttr) << c;
  EXPECT_EQ(s.attr_at(4), TextVram::kPlainAttr);
}

TEST(ConsoleOutput, LeadWithoutTrailOnTheDirectAndEchoWriters) {
  struct Case {
    Path path;
    std::string shown;  // row 0 afterwards
    int next_col;       // where the following 'z' lands
  };
  const Case cases[] = {
      {Path::Direct, " 1z", 2},  // a space and the byte in two cells
      {Path::Echo, "1z", 1},     // only the byte
  };
  for (const Case& c : cases) {
    Screen s;
    // '1' (31h) is below the range of Shift-JIS trail bytes, so the pair is broken. The 'z' goes
    // in a second call to show how far the writer moved: two cells for the direct writer, one for
    // the echo writer.
    s.put(c.path, "\x88" "1");
    s.put(c.path, "z");
    EXPECT_EQ(screen_row(s.m.vram, 0), c.shown) << name(c.path);
    EXPECT_EQ(s.cell(c.next_col), 'z') << name(c.path);
  }
  Screen s;
  s.put(Path::Direct, "\x88" "1");
  EXPECT_EQ(s.attr_at(0), kWriteAttr);
  EXPECT_EQ(s.attr_at(1), kWriteAttr);
  EXPECT_EQ(s.attr_at(2), TextVram::kPlainAttr);
}

// A backslash becomes FCh when bksla applies, or EFh if nobkq is set as well; a backquote becomes
// DEh with nobkq alone. A bksla of 2 leaves the fast path unchanged, so the same setting can give
// different cells on different paths.
TEST(ConsoleOutput, BackslashAndBackquoteGlyphsFollowBkslaAndNobkq) {
  struct Case {
    uint16_t bksla;
    uint16_t nobkq;
    Path path;
    uint8_t ch;
    uint16_t cell;
  };
  const Case cases[] = {
      // bksla 2: the console path and the echo writer show the glyph, the fast path does not.
      {2, 0, Path::Console, 0x5C, 0xFC},
      {2, 0, Path::Echo, 0x5C, 0xFC},
      {2, 0, Path::Fast, 0x5C, 0x5C},
      {1, 0, Path::Fast, 0x5C, 0xFC},
      {1, 1, Path::Fast, 0x5C, 0xEF},
      {1, 1, Path::Console, 0x5C, 0xEF},
      {1, 1, Path::Echo, 0x5C, 0xEF},
      {0, 0, Path::Console, 0x5C, 0x5C},
      {1, 0, Path::Direct, 0x5C, 0x5C},  // nothing is special to the direct writer
      {0, 1, Path::Fast, 0x60, 0xDE},
      {0, 1, Path::Console, 0x60, 0xDE},
      {0, 1, Path::Echo, 0x60, 0xDE},
      {0, 1, Path::Direct, 0x60, 0x60},
      {0, 0, Path::Fast, 0x60, 0x60},
  };
  for (const Case& c : cases) {
    Screen s;
    s.p.settings.bksla = c.bksla;
    s.p.settings.nobkq = c.nobkq;
    // The kanji after the character would come out wrong if the console stayed in graph mode once
    // the glyph was written.
    s.put(c.path, std::string(1, static_cast<char>(c.ch)) + "\x88\x9F");
    const std::string what = std::string(name(c.path)) + " bksla " + std::to_string(c.bksla) +
                             " nobkq " + std::to_string(c.nobkq) + " ch " + std::to_string(c.ch);
    EXPECT_EQ(s.cell(0), c.cell) << what;
    // The glyph is one cell, and the console is back in kanji mode after it.
    EXPECT_EQ(s.cell(1), kAiLeft) << what;
    EXPECT_FALSE(s.m.console.graph_mode()) << what;
  }
}

TEST(ConsoleOutput, BackslashAsTrailByteIsPartOfTheKanji) {
  // 表 is 95 5C: its trail byte must not become the glyph.
  for (Path path : kAllPaths) {
    Screen s;
    // With bksla on, a lone 5Ch is open to replacement, so a path has to check for a pending lead
    // before it looks for a backslash.
    s.p.settings.bksla = 1;
    s.put(path, "\x95\x5C");
    EXPECT_EQ(screen_row(s.m.vram, 0), "表") << name(path);
  }
}

TEST(ConsoleOutput, FastPathAddsCarriageReturnConsolePathDoesNot) {
  Screen s;
  s.p.con.con_printf("ab\ncd");
  EXPECT_EQ(screen_row(s.m.vram, 1), "cd");
  s.p.con.con_goto(1, 5);
  s.p.con.con_cprintf("ab\ncd");
  // Without the carriage return the cursor stays in the third column after "ab", hence the two
  // blanks before "cd".
  EXPECT_EQ(screen_row(s.m.vram, 5), "  cd");
}

TEST(ConsoleOutput, NewlineOnTheFastPathKeepsAPendingLead) {
  Screen s;
  s.p.settings.bksla = 1;
  // Counts glyph cells over the top three rows, so the checks do not depend on where the newline
  // left the cursor.
  auto glyphs = [&] {
    int n = 0;
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 80; ++col) n += s.cell(col, row) == 0xFC;
    return n;
  };
  s.p.con.con_fast_putc(0x88);
  s.p.con.con_fast_putc('\n');
  s.p.con.con_fast_putc(0x5C);  // still the trail byte: written as it is
  EXPECT_EQ(glyphs(), 0);
  s.p.con.con_fast_putc(0x5C);  // the pair is complete: now a backslash
  EXPECT_EQ(glyphs(), 1);
}

TEST(ConsoleOutput, FormattedOutputReturnsItsLengthAndIsCutAtTheBuffer) {
  Screen s;
  EXPECT_EQ(s.p.con.con_printf("%s=%d", "speed", 2400), 10);
  EXPECT_EQ(screen_row(s.m.vram, 0), "speed=2400");
  EXPECT_EQ(s.p.con.con_puts("x"), 0);
  s.p.con.con_goto(1, 1);
  const std::string big(700, 'y');
  // The return value is the length after the cut, not the 700 asked for. 618 characters fill seven
  // rows of 80 and leave 58 on the eighth, which is row 7 counted from 0.
  EXPECT_EQ(s.p.con.con_cprintf("%s", big.c_str()), 618);
  EXPECT_EQ(screen_row(s.m.vram, 7), std::string(618 - 7 * 80, 'y'));
}

TEST(ConsoleOutput, EchoWriterUsesTheCurrentAttributeAndRunsOnIntoTheNextRow) {
  Screen s;
  s.p.con.con_set_attr(0x25);
  s.p.con.con_goto(79, 3);
  // Starting in column 79, 'a' and 'b' use up the row and the kanji takes the first two cells of
  // the next. The cursor ends in column 3 of row 4, counted from 1.
  s.put(Path::Echo, "ab\x88\x9F");
  EXPECT_EQ(s.cell(78, 2), 'a');
  EXPECT_EQ(s.cell(79, 2), 'b');
  EXPECT_EQ(s.cell(0, 3), kAiLeft);
  EXPECT_EQ(s.attr_at(1, 3), 0x25);
  EXPECT_EQ(s.p.con.con_where_x(), 3);
  EXPECT_EQ(s.p.con.con_where_y(), 4);
}

TEST(ConsoleOutput, EchoWriterZeroDropsAPendingLead) {
  Screen s;
  // The length is given because the text contains a zero byte. 'A' (41h) would be a valid trail
  // byte, so it shows as itself only if the zero has cancelled the lead; the zero takes no cell.
  s.put(Path::Echo, std::string("\x88\0" "A", 3));
  EXPECT_EQ(screen_row(s.m.vram, 0), "A");
}

TEST(ConsoleOutput, WriteStringWithoutTextBlanksTheRowInItsAttribute) {
  Screen s;
  s.p.con.con_puts("leftover");
  s.p.con.vram_write_string(0, std::nullopt, 0x81);
  EXPECT_EQ(screen_row(s.m.vram, 0), "");
  // The whole row takes the attribute, to its last column, and the row below is not touched.
  EXPECT_EQ(s.attr_at(79), 0x81);
  EXPECT_EQ(s.attr_at(0, 1), TextVram::kPlainAttr);
  // vram_locate counts column and row from 0, unlike con_goto.
  s.p.con.vram_locate(5, 2);
  s.put(Path::Direct, "ok");
  EXPECT_EQ(screen_row(s.m.vram, 2), "     ok");
}

}  // namespace
}  // namespace tw
