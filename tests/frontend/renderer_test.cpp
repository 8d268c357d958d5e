#include "platform/linux/renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "frontend/screen_fixture.h"
#include "frontend/vterm_model.h"
#include "platform/charset.h"
#include "platform/encoding.h"

#ifdef TW_HAVE_VTERM
namespace tw {
namespace {

using test::put_codes;
using test::put_sjis;
using test::VtModel;

// Each call of frame() composes anew from the present VRAM and CRT state, so a test can take a
// frame, edit the scene, take a second one and hand both to draw.
struct Scene {
  TextVram vram;
  Crt crt;
  Frame frame() const {
    Frame f;
    compose(vram, crt, f);
    return f;
  }
};

// A libvterm colour as "-" (the default), "iN" (indexed) or "r,g,b".
std::string colour_text(const VTermColor& c, bool fg) {
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return "-";
  if (VTERM_COLOR_IS_INDEXED(&c)) return "i" + std::to_string(c.indexed.idx);
  return std::to_string(c.rgb.red) + "," + std::to_string(c.rgb.green) + "," + std::to_string(c.rgb.blue);
}

std::string draw(const Frame* last, const Frame& next, RenderOptions opt = {}) {
  std::string out;
  render(last, next, opt, out);
  return out;
}

TEST(Renderer, FirstFrameShowsEveryCellAndTheCursor) {
  Scene s;
  put_sjis(s.vram, 0, 0, sjis("漢字とｶﾀｶﾅ ABC\\"));
  put_sjis(s.vram, 1, 3, sjis("┌──┐"), 0xA1);
  put_codes(s.vram, 2, 0, {0x9C, 0x95, 0x95, 0x9D, 0x87, 0xFC, 0xE8});
  put_sjis(s.vram, 3, 0, sjis("αβ①○"), 0x45);
  // The two kanji fill columns 76 to 79 of row 24, so the bottom right cell is written too. If
  // that made the terminal scroll, every row would be off and differs_from would report it.
  put_sjis(s.vram, 24, 76, sjis("末尾"), 0xE5);
  s.crt.cursor_row = 5;
  s.crt.cursor_col = 7;
  VtModel vt;
  const Frame f = s.frame();
  vt.feed(draw(nullptr, f));
  EXPECT_EQ(vt.differs_from(f), "");
  EXPECT_EQ(vt.row_text(0, 16), "漢字とｶﾀｶﾅ ABC¥ ");
  // Each box character takes two cells but is drawn as a narrow glyph, and the second cell
  // continues the line where one runs on to the right: the corner at column 3 is followed by a
  // line at 4, while the closing corner at 9 leaves 10 blank.
  EXPECT_EQ(vt.row_text(1, 11), "   ┌─────┐ ");
  EXPECT_EQ(vt.row_text(2, 8), "╭──╮█\\♠ ");
  EXPECT_EQ(vt.row_text(3, 8), "α β ① ○ ");
}

// A user-defined character's cell: a one-column one is a left half alone,
// a two-column one a pair of halves.
void put_gaiji(TextVram& vram, int row, int col, char32_t cp, int columns) {
  const uint16_t code = vram.gaiji.intern(cp, columns, 0);
  const charset::Pair j = charset::to_jis(static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code));
  vram.ch(0, row, col) = charset::vram_left(j.first, j.second);
  if (columns == 2) vram.ch(0, row, col + 1) = charset::vram_right(j.first, j.second);
}

TEST(Renderer, UserDefinedCharactersTakeTheirOwnColumns) {
  Scene s;
  const std::u32string narrow = U"┌─┐①αЖé";
  for (size_t i = 0; i < narrow.size(); ++i) put_gaiji(s.vram, 0, static_cast<int>(i), narrow[i], 1);
  put_gaiji(s.vram, 0, 7, U'😀', 2);
  put_gaiji(s.vram, 0, 9, U'𠮷', 2);
  s.vram.ch(0, 0, 11) = '|';
  VtModel vt;
  const Frame f = s.frame();
  vt.feed(draw(nullptr, f));
  EXPECT_EQ(vt.differs_from(f), "");
  EXPECT_EQ(vt.cp(0, 0), U'┌');
  EXPECT_EQ(vt.cp(0, 1), U'─');
  EXPECT_EQ(vt.cp(0, 3), U'①');
  EXPECT_EQ(vt.cp(0, 6), U'é');
  EXPECT_EQ(vt.cp(0, 7), U'😀');
  EXPECT_EQ(vt.cp(0, 9), U'𠮷');
  EXPECT_EQ(vt.cp(0, 11), U'|');
  EXPECT_EQ(frame_row_text(f, 0).substr(0, 27), "┌─┐①αЖé😀𠮷|");
}

TEST(Renderer, KanjiAndKatakanaStayOnTheirColumns) {
  Scene s;
  // The columns add up as 2+2+2 for the kanji and 1 for each of the four kana, which puts the bar
  // at column 10. A glyph drawn with the wrong width would shift everything after it, so the bar
  // shows any drift.
  put_sjis(s.vram, 4, 0, sjis("日本語ﾃｷｽﾄ|"));
  put_sjis(s.vram, 5, 1, sjis("ｱ漢ｲ字|"));
  VtModel vt;
  vt.feed(draw(nullptr, s.frame()));
  EXPECT_EQ(vt.cp(4, 0), U'日');
  EXPECT_EQ(vt.cp(4, 2), U'本');
  EXPECT_EQ(vt.cp(4, 4), U'語');
  EXPECT_EQ(vt.cp(4, 6), U'ﾃ');
  EXPECT_EQ(vt.cp(4, 10), U'|');
  EXPECT_EQ(vt.cp(5, 1), U'ｱ');
  EXPECT_EQ(vt.cp(5, 2), U'漢');
  EXPECT_EQ(vt.cp(5, 4), U'ｲ');
  EXPECT_EQ(vt.cp(5, 5), U'字');
  EXPECT_EQ(vt.cp(5, 7), U'|');
}

TEST(Renderer, AttributeBytesBecomeColoursAndRenditions) {
  struct Case {
    uint8_t attr;
    int fg;
    bool reverse, underline, blink;
  };
  // The top three bits add up to the ANSI colour: 0x80 gives 2, 0x40 gives 1 and 0x20 gives 4, so
  // 0xA1 is 2+4=6. Of the low bits, 0x04 is reverse, 0x08 underline and 0x02 blink; 0x8F therefore
  // has colour 2 and all three.
  const Case cases[] = {
      {0xE1, 7, false, false, false}, {0xA1, 6, false, false, false}, {0x81, 2, false, false, false},
      {0x41, 1, false, false, false}, {0x21, 4, false, false, false}, {0xC1, 3, false, false, false},
      {0x61, 5, false, false, false}, {0x01, 0, false, false, false}, {0xE5, 7, true, false, false},
      {0xA5, 6, true, false, false},  {0xE9, 7, false, true, false},  {0xE3, 7, false, false, true},
      {0x8F, 2, true, true, true},
  };
  Scene s;
  for (size_t i = 0; i < std::size(cases); ++i) put_sjis(s.vram, static_cast<int>(i), 0, "Xy", cases[i].attr);
  VtModel vt;
  vt.feed(draw(nullptr, s.frame()));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int r = static_cast<int>(i);
    // The second letter is read, so a rendition that held for the first cell alone would fail.
    const auto cell = vt.cell(r, 1);
    EXPECT_EQ(vt.cp(r, 1), U'y') << i;
    EXPECT_EQ(vt.fg(r, 1), cases[i].fg) << i;
    EXPECT_EQ(bool(cell.attrs.reverse), cases[i].reverse) << i;
    EXPECT_EQ(cell.attrs.underline != 0, cases[i].underline) << i;
    EXPECT_EQ(bool(cell.attrs.blink), cases[i].blink) << i;
  }
}

// Ours: a cell's extended rendition (the attribute word's high byte) is
// drawn with the terminal's bold and the colours as named, underline and
// blink still from the attribute byte; a reverse screen is the terminal's
// own reverse-video mode, the cells keeping their renditions.
TEST(Renderer, ExtendedRenditionsDrawBoldAndTheNamedColours) {
  using C = ExtColour;
  struct Case {
    ExtRendition ext;
    uint8_t attr;
    const char* fg;  // as colour_text gives it
    const char* bg;
    bool bold, reverse, underline;
  };
  const Case cases[] = {
      {{true, false, {}, {}}, 0xE1, "-", "-", true, false, false},
      {{false, false, {C::kIndexed, 1}, {}}, 0x41, "i1", "-", false, false, false},
      {{false, false, {C::kIndexed, 11}, {C::kIndexed, 12}}, 0x25, "i11", "i12", false, false, false},
      {{false, false, {C::kIndexed, 196}, {}}, 0x49, "i196", "-", false, false, true},
      {{true, true, {C::kRgb, 0, 10, 20, 30}, {C::kRgb, 0, 40, 50, 60}}, 0x05, "10,20,30", "40,50,60", true, true, false},
  };
  for (const bool reverse_screen : {false, true}) {
    Scene s;
    s.crt.reverse_screen = reverse_screen;
    for (size_t i = 0; i < std::size(cases); ++i) {
      s.vram.ext[i + 1] = cases[i].ext;
      put_sjis(s.vram, static_cast<int>(i), 0, "Xy", static_cast<uint8_t>(cases[i].attr));
      for (const int c : {0, 1}) s.vram.at(0, static_cast<int>(i), c) |= static_cast<uint16_t>((i + 1) << 8);
    }
    put_sjis(s.vram, 10, 0, "plain", 0xE1);
    const Frame plain = Scene{}.frame(), next = s.frame();
    for (const Frame* from : {static_cast<const Frame*>(nullptr), &plain}) {
      VtModel vt;
      if (from) vt.feed(draw(nullptr, *from));
      vt.feed(draw(from, next));
      for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int r = static_cast<int>(i);
        SCOPED_TRACE("case " + std::to_string(i) + " reverse screen " + std::to_string(reverse_screen) +
                     (from ? " incremental" : " whole"));
        const auto cell = vt.cell(r, 1);
        EXPECT_EQ(vt.cp(r, 1), U'y');
        EXPECT_EQ(colour_text(cell.fg, true), c.fg);
        EXPECT_EQ(colour_text(cell.bg, false), c.bg);
        EXPECT_EQ(bool(cell.attrs.bold), c.bold);
        // (libvterm reports a cell's reverse together with the screen's)
        EXPECT_EQ(bool(cell.attrs.reverse), c.reverse != reverse_screen);
        EXPECT_EQ(cell.attrs.underline != 0, c.underline);
      }
      const auto cell = vt.cell(10, 0);
      EXPECT_FALSE(cell.attrs.bold);
      EXPECT_EQ(bool(cell.attrs.reverse), reverse_screen);
      EXPECT_EQ(colour_text(cell.fg, true), "-");
      EXPECT_EQ(vt.reverse_screen, reverse_screen);
    }
  }
}

TEST(Renderer, SecretCellsDrawBlank) {
  Scene s;
  put_sjis(s.vram, 0, 0, sjis("秘密abc"), 0xE4);  // reverse but not visible
  VtModel vt;
  vt.feed(draw(nullptr, s.frame()));
  EXPECT_EQ(vt.row_text(0, 8), "        ");
  // A reversed blank would still show as a solid block and give away where the hidden text is and
  // how long.
  EXPECT_FALSE(vt.cell(0, 0).attrs.reverse);
}

TEST(Renderer, LabelRowShowsTheLabelMarkAsABlank) {
  Scene s;
  std::string label = "\xFE" + sjis("電話 ");
  put_sjis(s.vram, 24, 4, label, 0xE5);
  VtModel vt;
  vt.feed(draw(nullptr, s.frame()));
  EXPECT_EQ(vt.row_text(24, 10), "     電話 ");
  EXPECT_TRUE(vt.cell(24, 4).attrs.reverse);
}

TEST(Renderer, CursorFollowsTheCrtPositionAndForm) {
  struct Case {
    int row, col;
    bool shown, steady;
    uint8_t top;
    int shape;
  };
  const Case cases[] = {
      {0, 0, true, false, 8, VTERM_PROP_CURSORSHAPE_BLOCK},
      {12, 40, true, true, 0, VTERM_PROP_CURSORSHAPE_BLOCK},
      {24, 79, true, false, 14, VTERM_PROP_CURSORSHAPE_UNDERLINE},
      {3, 5, false, false, 8, VTERM_PROP_CURSORSHAPE_BLOCK},
  };
  for (const auto& c : cases) {
    Scene s;
    s.crt.cursor_row = c.row;
    s.crt.cursor_col = c.col;
    s.crt.cursor_shown = c.shown;
    s.crt.cursor_steady = c.steady;
    s.crt.cursor_top = c.top;
    VtModel vt;
    const Frame f = s.frame();
    vt.feed(draw(nullptr, f));
    EXPECT_EQ(vt.differs_from(f), "") << c.row;
    EXPECT_EQ(vt.cursor_visible, c.shown) << c.row;
    // Shape and blink are compared only for a visible cursor. The position is compared even for a
    // hidden one, through differs_from.
    if (c.shown) {
      EXPECT_EQ(vt.cursor_shape, c.shape) << c.row;
      EXPECT_EQ(vt.cursor_blink, !c.steady) << c.row;
    }
  }
}

TEST(Renderer, TwentyRowModeLeavesTheRowsBelowBlank) {
  Scene s;
  put_sjis(s.vram, 22, 0, "below");
  put_sjis(s.vram, 19, 0, "last");
  VtModel vt;
  const Frame f25 = s.frame();
  vt.feed(draw(nullptr, f25));
  s.crt.set_mode(1);
  const Frame f20 = s.frame();
  // The model still shows "below" on row 22 from the 25-row frame, so the difference has to erase
  // it.
  vt.feed(draw(&f25, f20));
  EXPECT_EQ(vt.differs_from(f20), "");
  EXPECT_EQ(vt.row_text(19, 4), "last");
  EXPECT_EQ(vt.row_text(22, 5), "     ");
}

TEST(Renderer, SplitScreenShowsPageOneAboveTheNormalPage) {
  Scene s;
  put_sjis(s.vram, 0, 0, "page0 top");
  put_sjis(s.vram, 11, 0, "page0 row11");
  put_sjis(s.vram, 0, 0, "page1 top", 0x81, 1);
  put_sjis(s.vram, 10, 0, "status", 0x81, 1);
  s.crt.areas[0] = DisplayArea{0x1000, 11};
  // A row is 80 cells of 2 bytes, so 11 * 160 is the offset of row 11 in page zero. With 11 rows
  // above and 14 here the areas fill all 25 rows, and the top of page zero stays out of sight.
  s.crt.areas[1] = DisplayArea{11 * 160, 14};
  s.crt.area_count = 2;
  VtModel vt;
  const Frame f = s.frame();
  vt.feed(draw(nullptr, f));
  EXPECT_EQ(vt.differs_from(f), "");
  EXPECT_EQ(vt.row_text(0, 9), "page1 top");
  EXPECT_EQ(vt.row_text(10, 6), "status");
  EXPECT_EQ(vt.row_text(11, 11), "page0 row11");
}

TEST(Renderer, UnchangedFrameSendsNothingAndOneCellAFewBytes) {
  Scene s;
  put_sjis(s.vram, 3, 0, sjis("一行目の文章です"));
  const Frame a = s.frame();
  EXPECT_EQ(draw(&a, a), "");
  put_sjis(s.vram, 12, 40, "x");
  const Frame b = s.frame();
  const std::string bytes = draw(&a, b);
  EXPECT_LT(bytes.size(), 24u) << bytes;
  VtModel vt;
  vt.feed(draw(nullptr, a));
  vt.feed(bytes);
  // Few bytes are not enough: they must also leave the cursor where frame b has it, after the
  // write at row 12.
  EXPECT_EQ(vt.differs_from(b), "");
}

TEST(Renderer, AmbiguousWideTerminalGetsStandInsAndNoContinuations) {
  Scene s;
  put_codes(s.vram, 0, 0, {0x98, 0x95, 0x99});
  put_sjis(s.vram, 1, 0, sjis("┌┐"));
  RenderOptions wide;
  wide.ambiguous_wide = true;
  VtModel vt;
  vt.feed(draw(nullptr, s.frame(), wide));
  EXPECT_EQ(vt.row_text(0, 3), "+-+");
  // libvterm itself draws ambiguous glyphs narrow: the pair's glyph is sent once.
  EXPECT_EQ(vt.cp(1, 0), U'┌');
  // Unlike in the first test, no line continues the corner into its second cell.
  EXPECT_EQ(vt.cp(1, 1), U' ');
  EXPECT_EQ(vt.cp(1, 2), U'┐');
}

// Random edits of every kind a screen sees: text, kanji (also cut in half),
// graph codes, renditions, cursor moves, mode and split changes. After each
// frame the independent model must show exactly the new frame.
TEST(Renderer, IncrementalFramesKeepAnIndependentTerminalInStep) {
  // The fixed seed repeats the same edits on each run, so the step number in a failure leads back
  // to the same frame.
  std::mt19937 rng(20240611);
  const std::string pieces[] = {sjis("漢字"), sjis("ｶﾅ"), sjis("┌─┐"), sjis("αβ"), sjis("あいう"),
                                "abc",        "\\~",       sjis("①"),    sjis("│"),  "    "};
  const uint8_t attrs[] = {0xE1, 0xA1, 0x81, 0xE5, 0x45, 0xE9, 0xE3, 0xE0, 0x01};
  Scene s;
  VtModel vt;
  Frame last = s.frame();
  vt.feed(draw(nullptr, last));
  for (int step = 0; step < 400; ++step) {
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      const int row = static_cast<int>(rng() % 25), col = static_cast<int>(rng() % 80);
      switch (rng() % 8) {
        case 0: case 1: case 2:
          // A kanji that starts at column 79 does not fit: put_sjis stores its first byte there as
          // a single code and stops.
          put_sjis(s.vram, row, col, pieces[rng() % std::size(pieces)], attrs[rng() % std::size(attrs)]);
          break;
        case 3:
          put_codes(s.vram, row, col, {static_cast<uint8_t>(0x80 + rng() % 32)}, attrs[rng() % std::size(attrs)]);
          break;
        case 4:  // half a kanji overwritten
          // Only the code changes and the attribute stays. If the cell held one half of a kanji,
          // the other half is left without its partner.
          s.vram.ch(0, row, col) = static_cast<uint16_t>('A' + rng() % 26);
          break;
        case 5:
          s.crt.cursor_row = row;
          s.crt.cursor_col = col;
          s.crt.cursor_shown = rng() % 4 != 0;
          break;
        case 6:
          if (rng() % 10 == 0) s.crt.set_mode(rng() % 2);
          break;
        default:
          if (rng() % 10 == 0) {
            s.crt.areas[0] = DisplayArea{0x1000, static_cast<uint8_t>(1 + rng() % 20)};
            // The second area starts at the page zero row just below the split, for example 5 *
            // 160 = 800 after 5 rows. Its 25 rows are more than remain on the screen.
            s.crt.areas[1] = DisplayArea{static_cast<uint16_t>((s.crt.areas[0].rows) * 160), 25};
            s.crt.area_count = static_cast<int>(rng() % 2) + 1;
          }
          break;
      }
    }
    const Frame next = s.frame();
    vt.feed(draw(&last, next));
    // The test stops at the first mismatch, because later differences would build on a screen that
    // is already wrong.
    ASSERT_EQ(vt.differs_from(next), "") << "step " << step;
    last = next;
  }
}

}  // namespace
}  // namespace tw
#endif
