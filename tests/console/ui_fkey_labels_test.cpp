#include <gtest/gtest.h>

#include <string>

#include "ui_rig.h"

namespace tw {
namespace {

using test::UiRig;

// The plain labels as the bottom row reads: 6 cells a label (the record's
// 0FEh, which tests read as ◆, and the 5 label bytes) and a gap.
const std::string kPlainRow = "    ◆電話  ◆自動  ◆送信  ◆編集  ◆ログ";

TEST(UiFkeyLabels, OwnLabelsStandAtTheirColumnsInTheFcolourColours) {
  UiRig r;
  r.p.fkeys.fkey_draw_labels();
  const std::string row = r.row(25);
  EXPECT_EQ(row, kPlainRow);
  const struct {
    int col;  // 1-based first cell of the label
    std::string label;
  } labels[] = {{5, "電話 "}, {12, "自動 "}, {19, "送信 "}, {26, "編集 "}, {33, "ログ "}};
  for (const auto& l : labels) {
    const std::string s = sjis(l.label);
    // The record's 0FEh, then 電 in two cells.
    const auto j = charset::to_jis(static_cast<uint8_t>(s[0]), static_cast<uint8_t>(s[1]));
    EXPECT_EQ(r.cell(l.col, 25), 0xFE) << l.label;
    EXPECT_EQ(r.cell(l.col + 1, 25), charset::vram_left(j.first, j.second)) << l.label;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.attr(l.col + i, 25), 0xE5) << l.label << i;
    EXPECT_EQ(r.attr(l.col + 6, 25), 0xE1) << l.label;  // the gap
  }
  // Labels 6-10 start at columns 43, 50, ... and are blank here.
  for (int i = 5; i < 10; ++i) {
    const int col = i * 7 + 8;
    EXPECT_EQ(r.attr(col, 25), 0xE5) << i;
    EXPECT_EQ(r.cell(col, 25), 0) << i;  // an empty definition
  }
  // The indicator cells are not written.
  for (int col : {1, 2, 3, 4, 40, 41, 42, 78, 79, 80}) EXPECT_EQ(r.attr(col, 25), 0xE1) << col;
}

TEST(UiFkeyLabels, FcolorWordFromItsArguments) {
  const struct {
    const char* arg;
    uint16_t start;
    uint16_t word;
  } cases[] = {
      {"5", 0x77E5, 0x55A5},      // one colour for all three sets
      {"5,,3", 0x77E5, 0x35A5},   // SHIFT takes the label colour, CTRL its own
      {"1,2,3", 0x77E5, 0x3225},
      {"", 0x1125, 0x77E5},       // nothing: all white
      {"9", 0x77E5, 0x1125},      // a digit's low three bits
      {"r", 0x77E9, 0x77E5},      // reverse, colour kept
      {"U", 0x1125, 0x1129},      // underline
      {"x", 0x3225, 0x3225},      // anything else: no change
  };
  for (const auto& c : cases) {
    UiRig r;
    if (c.start != FkeyLabels::kDefaultFcolor) {
      // Reach the start word through the command itself.
      if (c.start == 0x77E9) r.p.fkeys.set_fcolor("u");
      if (c.start == 0x1125) r.p.fkeys.set_fcolor("1");
      if (c.start == 0x3225) r.p.fkeys.set_fcolor("1,2,3");
      ASSERT_EQ(r.p.fkeys.fcolor(), c.start) << c.arg;
    }
    r.p.fkeys.set_fcolor(c.arg);
    EXPECT_EQ(r.p.fkeys.fcolor(), c.word) << c.arg;
    EXPECT_EQ(r.attr(5, 25), c.word & 0xFF) << c.arg;  // the labels were drawn again
  }
}

TEST(UiFkeyLabels, ShiftAndCtrlSetsUseTheirColoursAndUnderlineGapsGetTheVerticalLine) {
  UiRig r;
  r.p.fkeys.set_fcolor("5,3,2");
  r.p.fkeys.set_label_set(FkeyLabels::kSetShift);
  r.p.fkeys.fkey_draw_labels();
  EXPECT_EQ(r.row(25), "    ◆切断  ◆Break ◆Batch ◆DOS   ◆EdLog");
  EXPECT_EQ(r.attr(12, 25), 0x65);
  r.p.fkeys.set_label_set(FkeyLabels::kSetCtrl);
  r.p.fkeys.fkey_draw_labels();
  EXPECT_EQ(r.attr(12, 25), 0x45);
  EXPECT_EQ(r.attr(18, 25), 0xE1);
  r.p.fkeys.set_fcolor("u");  // underline: the gap is the label colour, no underline, vertical line
  EXPECT_EQ(r.attr(12, 25), 0x49);
  EXPECT_EQ(r.attr(18, 25), 0x51);
}

TEST(UiFkeyLabels, LabelsFollowShiftAndCtrl) {
  UiRig r;
  r.m.keyboard.set_reports_releases(true);
  r.p.fkeys.fkey_define(43, "\xFE" "Ctrl2" "x");  // CTRL+f·2
  r.p.fkeys.fkey_draw_labels();
  const struct {
    uint8_t shift;
    int set;
    const char* second;  // text of label 2 (f·2), cells 13-17
  } steps[] = {{shiftbit::kShift, FkeyLabels::kSetShift, "Break"},
               {shiftbit::kShift | shiftbit::kCtrl, FkeyLabels::kSetCtrl, "Ctrl2"},
               {0, FkeyLabels::kSetPlain, nullptr},
               {shiftbit::kCtrl, FkeyLabels::kSetCtrl, "Ctrl2"}};
  for (const auto& s : steps) {
    r.press(scan::kShift, s.shift);
    r.m.service();
    r.p.fkeys.fkey_label_follow();
    EXPECT_EQ(r.p.fkeys.label_set(), s.set);
    if (s.second) {
      EXPECT_EQ(r.text_at(13, 25, 5), s.second);
    } else {
      EXPECT_EQ(r.row(25), kPlainRow);
    }
  }
}

TEST(UiFkeyLabels, WithoutACtrlTableTheLabelsStayOnTheOtherSets) {
  UiRig r;
  r.m.keyboard.set_reports_releases(true);
  r.p.fkeys.set_tables(1, 11, 0);
  r.p.fkeys.fkey_draw_labels();
  r.press(scan::kShift, shiftbit::kShift);
  r.m.service();
  r.p.fkeys.fkey_label_follow();
  EXPECT_EQ(r.p.fkeys.label_set(), FkeyLabels::kSetShift);
  r.press(scan::kShift, shiftbit::kShift | shiftbit::kCtrl);
  r.m.service();
  r.p.fkeys.fkey_label_follow();
  EXPECT_EQ(r.p.fkeys.label_set(), FkeyLabels::kSetPlain);  // CTRL wins, and has no labels
  EXPECT_EQ(r.row(25), kPlainRow);
  r.p.fkeys.set_label_set(FkeyLabels::kSetCtrl);  // a missing table draws nothing
  r.p.fkeys.set_fcolor("3");
  EXPECT_EQ(r.attr(5, 25), 0xE5);
}

TEST(UiFkeyLabels, RunningBatchMakesTheSecondPlainLabelBlink) {
  UiRig r;
  r.p.fkeys.set_batch_running(true);
  r.p.fkeys.fkey_draw_labels();
  EXPECT_EQ(r.attr(12, 25), 0xE7);
  EXPECT_EQ(r.attr(5, 25), 0xE5);
  r.p.fkeys.fkey_draw_label(1);  // one label alone is drawn without the blink
  EXPECT_EQ(r.attr(12, 25), 0xE5);
}

TEST(UiFkeyLabels, DefiningAKeyRedrawsItsLabelOnlyInTheSetShown) {
  UiRig r;
  r.p.fkeys.fkey_draw_labels();
  r.m.work.fkey_line = 1;
  r.p.fkeys.fkey_define(13, "\xFE" "Other" "x");  // SHIFT+f·3: not shown now
  EXPECT_EQ(r.m.work.fkey_line, 0);               // MS-DOS's own line is switched off
  EXPECT_EQ(r.row(25), kPlainRow);
  r.p.fkeys.fkey_define(7, "\xFE" "Hello" "hi\r");
  EXPECT_EQ(r.text_at(51, 25, 5), "Hello");  // f·7 (label 6) from column 50, after its 0FEh
  EXPECT_EQ(r.m.keydefs.get(7), "\xFE" "Hello" "hi\r");
  // Definitions are cut to what the key holds.
  r.p.fkeys.fkey_define(3, std::string(20, 'z'));
  EXPECT_EQ(r.m.keydefs.get(3), std::string(15, 'z'));
}

TEST(UiFkeyLabels, WithSw1OffMsDosShowsItsOwnLine) {
  UiRig r;
  r.p.fkeys.set_fcolor("2");  // the program's labels would be in colour 2 (0x45)
  r.p.settings.sw1 = 0;
  r.m.work.fkey_line = 1;
  const auto before = screen_attrs(r.m.vram, 24);
  r.p.fkeys.fkey_define(3, "\xFE" + sjis("電話") + "X" "hi\r");
  EXPECT_EQ(r.m.work.fkey_line, 1);
  EXPECT_EQ(screen_attrs(r.m.vram, 24), before);  // the program drew nothing
  r.m.service();  // MS-DOS redraws its line from the definitions
  EXPECT_NE(r.row(25).find("電話X"), std::string::npos) << r.row(25);  // pairs drawn as kanji
  for (int col = 1; col <= 80; ++col) EXPECT_NE(r.attr(col, 25), 0x45) << col;
  // Switched on, the program's labels are drawn at once.
  r.p.set_commands.ssw("sw1=on", 1);
  EXPECT_EQ(r.m.work.fkey_line, 0);
  EXPECT_EQ(r.attr(5, 25), 0x45);
}

TEST(UiFkeyLabels, UserDefinitionsAreKeptAndGivenBack) {
  ProgramRig r;  // a fresh machine has MS-DOS's own definitions
  const std::string dos_f1 = r.m.keydefs.get(1);
  const std::string dos_down = r.m.keydefs.get(28);
  r.p.fkeys.fkey_keep_user(0);
  r.p.fkeys.fkey_install_own();
  EXPECT_EQ(r.m.keydefs.get(1), "\xFE" + sjis("電話 ") + "\xFF" "A");
  EXPECT_EQ(r.m.keydefs.get(15), "\xFE" "EdLog" "\xFF" "E\x0C\x0D");
  EXPECT_EQ(r.m.keydefs.get(21), "\xFD");
  EXPECT_EQ(r.m.keydefs.get(28), "\xFF\x18");
  EXPECT_EQ(r.m.keydefs.get(31), "\x1A");
  EXPECT_EQ(r.m.keydefs.get(6), "");
  r.p.fkeys.fkey_keep_user(1);
  EXPECT_EQ(r.m.keydefs.get(1), dos_f1);
  EXPECT_EQ(r.m.keydefs.get(28), dos_down);
  r.p.fkeys.fkey_ctrl_mode(1);
  EXPECT_EQ(r.m.work.ctrl_fkey_mode, 1);
  r.p.fkeys.fkey_ctrl_mode(0);
  EXPECT_EQ(r.m.work.ctrl_fkey_mode, 0);
}

TEST(UiFkeyLabels, OwnKeysSendTheMenuCodes) {
  UiRig r;
  const struct {
    uint8_t scan, shift;
    std::string bytes;
  } cases[] = {
      {scan::kF1, 0, "\xFF" "A"},         {scan::kF1 + 4, 0, "\xFE"},
      {scan::kF1, shiftbit::kShift, "\xFF" "O"}, {scan::kRollUp, 0, "\xFD"},
      {scan::kRollDown, 0, "\x7F"},       {scan::kHelp, 0, "\xFF" "H"},
      {scan::kHomeClr, shiftbit::kShift, "\x1A"}, {scan::kIns, 0, "\xFF" "1"},
  };
  for (const auto& c : cases) {
    r.press(c.scan, c.shift);
    std::string got;
    for (size_t i = 0; i < c.bytes.size(); ++i) got += static_cast<char>(r.p.con.con_getkey());
    EXPECT_EQ(got, c.bytes) << int(c.scan);
  }
}

}  // namespace
}  // namespace tw
