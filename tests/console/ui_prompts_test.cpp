#include <gtest/gtest.h>

#include <string>

#include "ui_rig.h"

namespace tw {
namespace {

using test::UiRig;

constexpr uint16_t kTopLeft = 0x9C, kTopRight = 0x9D, kBottomLeft = 0x9E, kBottomRight = 0x9F;
constexpr uint16_t kHorizontal = 0x95, kVertical = 0x96;

// Fills rows 1-24 with "row N" so that what a prompt covers can be told.
void fill_rows(UiRig& r) {
  for (int row = 1; row <= 24; ++row) {
    r.p.con.con_goto(1, row);
    r.p.con.con_cputs("row " + std::to_string(row));
  }
}

TEST(UiPrompts, BoxBelowTheLastRowsMovesUpToRows22To24) {
  UiRig r;
  fill_rows(r);
  r.p.con.con_goto(5, 7);
  r.type_at(100, "ok\r");
  bool looked = false;
  r.on_wait([&] {
    if (looked) return;
    looked = true;
    EXPECT_EQ(r.cell(10, 22), kTopLeft);
    EXPECT_EQ(r.cell(10 + 18, 22), kTopRight);  // width + 3 columns
    EXPECT_EQ(r.cell(10, 23), kVertical);
    EXPECT_EQ(r.cell(28, 23), kVertical);
    EXPECT_EQ(r.cell(10, 24), kBottomLeft);
    EXPECT_EQ(r.cell(11, 24), kHorizontal);
    EXPECT_EQ(r.cell(28, 24), kBottomRight);
    EXPECT_EQ(r.row(21), "row 21");  // the row above stays
    EXPECT_EQ(r.attr(10, 22), r.p.settings.lowvideo);
    EXPECT_EQ(r.p.con.con_where_x(), 11);  // the field inside the box
    EXPECT_EQ(r.p.con.con_where_y(), 23);
  });
  const auto got = r.p.prompts.ui_prompt(10, 24, "Find", std::nullopt, 16);
  EXPECT_TRUE(looked);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, "ok");
  // Screen, cursor and attribute as they were.
  for (int row = 21; row <= 24; ++row) EXPECT_EQ(r.row(row), "row " + std::to_string(row));
  EXPECT_EQ(r.p.con.con_where_x(), 5);
  EXPECT_EQ(r.p.con.con_where_y(), 7);
  EXPECT_EQ(r.p.con.con_get_info().attr, 0xE1);
  EXPECT_EQ(r.p.con.con_window_bottom(), 24);
}

TEST(UiPrompts, HeadingIsCutAndTheHintStandsRightInTheLowerEdge) {
  UiRig r;
  r.m.files.set_root("/");
  r.m.files.set_current_dir("/");
  r.type_at(100, "\x1B");
  r.on_wait([&] {
    const std::string top = r.row(5);
    // width 20: of "A-very-long-title <A:\>" the heading keeps 16 bytes.
    EXPECT_NE(top.find(" A-very-long-titl "), std::string::npos) << top;
    // " CR:list " from column x + width - strlen(hint) - 2 on the lower edge.
    EXPECT_EQ(r.text_at(3 + 20 - 7 - 2, 7, 9), " CR:list ");
  });
  EXPECT_FALSE(r.p.prompts.ui_prompt(3, 5, "A-very-long-title", "CR:list", 20).has_value());
}

TEST(UiPrompts, ReverseBoxesLeaveReverseOnForTheHeading) {
  UiRig r;
  r.p.settings.boxtype = 2;
  r.p.con.con_set_attr(0xA1);
  r.p.prompts.ui_draw_box(2, 3, 6, 3, 2);
  for (int col = 2; col <= 7; ++col) {
    EXPECT_EQ(r.attr(col, 3), 0xA5) << col;
    EXPECT_EQ(r.attr(col, 5), 0xA5) << col;
  }
  EXPECT_EQ(r.attr(2, 4), 0xA5);
  EXPECT_EQ(r.attr(7, 4), 0xA5);
  EXPECT_EQ(r.attr(4, 4), 0xE1);  // the inside is not drawn
  EXPECT_EQ(r.p.con.con_get_info().attr, 0xA5);
}

TEST(UiPrompts, PlainLineGivesTheEditorTheRestOfTheRowWhateverTheWidth) {
  UiRig r;
  r.p.settings.boxtype = 0;
  r.p.con.con_goto(1, 5);
  const std::string text(70, 'a');
  r.type_at(100, text);
  r.type_at(200, "\r");
  r.on_wait([&] {
    if (r.m.now_ms() < 100) return;  // the first wait comes before the keys
    // "Call - CR:list : " is 17 bytes: a field of 61 columns, scrolled so
    // that the cursor stays inside it.
    EXPECT_EQ(r.row(5), "Call - CR:list : " + std::string(60, 'a'));
    EXPECT_EQ(r.p.con.con_where_x(), 78);
    EXPECT_EQ(r.attr(1, 5), r.p.settings.lowvideo | 0x08);  // an underlined field
  });
  const auto got = r.p.prompts.ui_prompt(17, 10, "Call", "CR:list", 20);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, text);
  EXPECT_EQ(r.row(5), "");  // the row given back
}

TEST(UiPrompts, PromptLineGoesBelowTheCursorAndComesBack) {
  const struct {
    int x, y;         // cursor before
    int prompt_row;   // where the prompt stands
    int back_row;     // cursor row afterwards
  } cases[] = {
      {1, 5, 5, 5},     // at column 1: on the cursor's row
      {4, 5, 6, 5},     // else on the next row
      {4, 24, 24, 23},  // the last row scrolls: the prompt stays there, the row moved up
  };
  for (const auto& c : cases) {
    UiRig r;
    r.p.con.con_goto(1, c.y);
    r.p.con.con_cputs("abc");
    r.p.con.con_goto(c.x, c.y);
    r.type_at(100, "\x1B");
    r.on_wait([&] { EXPECT_EQ(r.row(c.prompt_row), "name?") << c.y; });
    EXPECT_FALSE(r.p.prompts.ui_prompt_line("name?").has_value());
    EXPECT_EQ(r.p.con.con_where_x(), c.x);
    EXPECT_EQ(r.p.con.con_where_y(), c.back_row);
    EXPECT_EQ(r.row(c.back_row), "abc") << c.y;
  }
}

}  // namespace
}  // namespace tw
