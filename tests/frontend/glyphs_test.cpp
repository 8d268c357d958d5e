#include "platform/linux/glyphs.h"

#include <gtest/gtest.h>

#include "platform/charset.h"
#include "platform/encoding.h"

namespace tw {
namespace {

using glyphs::Width;

TEST(Glyphs, SingleByteCodesHaveTheirPc98Faces) {
  struct Case {
    uint8_t code;
    char32_t cp;
  };
  const Case cases[] = {
      {0x41, U'A'},  {0x5C, U'¥'}, {0xFC, U'\\'}, {0xFE, U' '}, {0x00, U' '},
      {0xA1, U'｡'}, {0xB1, U'ｱ'}, {0xDF, U'ﾟ'},  {0x95, U'─'}, {0x96, U'│'},
      {0x9C, U'╭'}, {0x9F, U'╯'}, {0x87, U'█'},  {0xE0, U'═'}, {0x1C, U'→'},
      {0x1F, U'↓'}, {0x7F, glyphs::kPlaceholder}, {0xF1, glyphs::kPlaceholder},
  };
  for (const auto& c : cases) EXPECT_EQ(glyphs::single(c.code), c.cp) << std::hex << int(c.code);
}

// Takes one character whose Shift-JIS form is a pair, because to_jis needs both bytes; a
// half-width ｱ has no second one.
char32_t kanji_of(std::string_view utf8_char) {
  const std::string sj = sjis(utf8_char);
  const auto j = charset::to_jis(static_cast<uint8_t>(sj[0]), static_cast<uint8_t>(sj[1]));
  return glyphs::kanji(j.first, j.second);
}

TEST(Glyphs, KanjiCellsGoThroughShiftJis) {
  EXPECT_EQ(kanji_of("漢"), U'漢');
  EXPECT_EQ(kanji_of("ア"), U'ア');
  EXPECT_EQ(kanji_of("┌"), U'┌');
  EXPECT_EQ(kanji_of("①"), U'①');  // NEC special row
  const auto box = [](uint8_t s2) {
    const auto j = charset::to_jis(0x86, s2);
    return glyphs::kanji(j.first, j.second);
  };
  EXPECT_EQ(box(0xA2), U'─');  // the one-cell box-drawing row
  EXPECT_EQ(box(0xA4), U'│');
  EXPECT_EQ(box(0xED), U'╋');
  // One past ╋, the last cell of the row.
  EXPECT_EQ(box(0xEE), 0u);
  const auto j = charset::to_jis(0x85, 0x40);  // no Unicode form
  EXPECT_EQ(glyphs::kanji(j.first, j.second), 0u);
}

TEST(Glyphs, WidthClasses) {
  struct Case {
    char32_t cp;
    Width w;
  };
  const Case cases[] = {{U'A', Width::kNarrow}, {U'¥', Width::kNarrow}, {U'ｶ', Width::kNarrow},
                        {U'漢', Width::kWide},  {U'ア', Width::kWide},  {U'　', Width::kWide},
                        {U'Ａ', Width::kWide},  {U'─', Width::kAmbiguous}, {U'α', Width::kAmbiguous},
                        {U'○', Width::kAmbiguous}, {U'①', Width::kAmbiguous}};
  for (const auto& c : cases) EXPECT_EQ(glyphs::width_of(c.cp), c.w) << uint32_t(c.cp);
}

TEST(Glyphs, ContinuationClosesBoxFrames) {
  struct Case {
    char32_t left, right;
  };
  // The right half carries on the arm that leaves the character on its right, in that arm's
  // weight: ┏ gives ━, but ┠, with a heavy stem and a light arm, gives ─. Without a right arm, as
  // in ┐, it is a blank.
  const Case cases[] = {{U'─', U'─'}, {U'━', U'━'}, {U'┌', U'─'}, {U'┐', U' '}, {U'┏', U'━'},
                        {U'┣', U'━'}, {U'┠', U'─'}, {U'┼', U'─'}, {U'╋', U'━'}, {U'│', U' '},
                        {U'┘', U' '}, {U'α', U' '}, {U'―', U'―'}};
  for (const auto& c : cases) EXPECT_EQ(glyphs::continuation(c.left), c.right) << uint32_t(c.left);
}

TEST(Glyphs, NarrowStandIns) {
  EXPECT_EQ(glyphs::narrow_stand_in(U'─'), '-');
  EXPECT_EQ(glyphs::narrow_stand_in(U'│'), '|');
  EXPECT_EQ(glyphs::narrow_stand_in(U'╭'), '+');
  EXPECT_EQ(glyphs::narrow_stand_in(U'█'), '#');
  EXPECT_EQ(glyphs::narrow_stand_in(U'→'), '>');
  // A character without a likeness in ASCII becomes a question mark.
  EXPECT_EQ(glyphs::narrow_stand_in(U'♠'), '?');
}

}  // namespace
}  // namespace tw
