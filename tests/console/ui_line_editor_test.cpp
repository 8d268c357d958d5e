#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/sim/sim_line.h"
#include "ui_rig.h"

namespace tw {
namespace {

using test::UiRig;

// One key: the byte it gives and whether SHIFT is held with it.
struct K {
  std::string bytes;
  bool shift = false;
};
K shift(std::string b) { return K{std::move(b), true}; }

struct Editor : UiRig {
  Editor() { p.con.con_goto(1, 5); }
  void keys(const std::vector<K>& ks) {
    for (const K& k : ks) press(scan::kNone, k.shift ? shiftbit::kShift : 0, k.bytes);
  }
  std::optional<std::string> edit(int width = 78) { return p.editor.line_edit(width); }
};

TEST(UiLineEditor, EditingKeys) {
  const struct {
    const char* start;  // typed first (UTF-8)
    std::vector<K> keys;
    const char* result;  // UTF-8; X marks where the cursor was
  } cases[] = {
      {"abc def", {{"\x13"}}, "abc deXf"},
      {"abc def", {shift("\x13")}, "Xabc def"},
      {"abc def", {{"\x13"}, {"\x13"}, {"\x04"}}, "abc deXf"},
      {"abc def", {shift("\x13"), shift("\x04")}, "abc defX"},
      {"abc def", {{"\x01"}}, "abc Xdef"},
      {"abc def", {{"\x01"}, {"\x01"}}, "Xabc def"},
      {"abc def", {{"\x01"}, {"\x01"}, {"\x06"}}, "abc Xdef"},
      {"abc def", {{"\x08"}}, "abc deX"},
      {"abc def", {shift("\x08")}, "X"},                        // SHIFT+BS at the end: all
      {"abc def", {shift("\x13"), shift("\x07")}, "X"},         // SHIFT+CTRL+G at the start: all
      {"abc def", {shift("\x13"), {"\x07"}}, "Xbc def"},
      {"abc def", {{"\x13"}, {"\x13"}, shift("\x07")}, "abc dX"},
      {"abc def", {shift("\x13"), {"\x14"}}, "X def"},           // a run of word characters
      {"abc  def", {{"\x01"}, {"\x13"}, {"\x13"}, {"\x14"}}, "abcXdef"},  // a run of blanks
      {"abc def", {{"\x19"}}, "X"},
      {"abc def", {{"\x11"}, {"s"}}, "Xabc def"},
      {"abc def", {{"\x11"}, {"\x11"}}, "Xabc def"},             // to the start ...
      {"abc def", {shift("\x13"), {"\x11"}, {"Q"}}, "abc defX"},  // ... or, there, to the end
      {"abc def", {shift("\x13"), {"\x11"}, {"d"}}, "abc defX"},
      {"abc def", {{"\x13"}, {"\x13"}, {"\x13"}, {"\x11"}, {"y"}}, "abc X"},
      {"abc def", {{"\x11"}, {"z"}}, "abc defX"},                // other keys: nothing
      {"abc", {{"\x16"}, {"\x1B"}}, "abc\x1BX"},                 // CTRL+V ESC inserts ESC
      {"abc", {{"\x16"}, {"\x0D"}}, "abc\rX"},
      {"abc", {{"\t"}}, "abc\tX"},
      {"abc", {{"\x02"}, {"\x1C"}, {"\xFD"}}, "abcX"},           // ignored codes
      {"abc", {{"\xFF\x13"}}, "abXc"},                           // the cursor keys' codes
      {"abc", {{"\xFF\x07"}, {"\xFF\x13"}, {"\xFF\x07"}}, "abX"},
      {"abc", {{"\xFF" "Z"}}, "abczX"},                           // 0FFh and a key: the key, lower-cased
      {"漢字", {{"\x13"}}, "漢X字"},
      {"漢字", {{"\x08"}}, "漢X"},
      {"漢字", {shift("\x13"), {"\x07"}}, "X字"},
      {"漢字", {shift("\x13"), {"\x14"}}, "X字"},                 // at a kanji CTRL+T is CTRL+G
      {"漢字", {shift("\x13"), {"\x04"}}, "漢X字"},
      {"ab漢字cd", {{"\x01"}}, "ab漢字Xcd"},
      {"ab漢字cd", {{"\x01"}, {"\x01"}}, "Xab漢字cd"},
  };
  for (const auto& c : cases) {
    Editor e;
    e.type_utf8(c.start);
    e.keys(c.keys);
    e.type("X\r");
    const auto got = e.edit();
    ASSERT_TRUE(got.has_value()) << c.result;
    EXPECT_EQ(*got, sjis(c.result)) << c.result;
  }
}

TEST(UiLineEditor, EscAndCtrlUGiveNothingAndReturnGivesTheText) {
  for (const char* end : {"\x1B", "\x15"}) {
    Editor e;
    e.type(std::string("abc") + end);
    EXPECT_FALSE(e.edit().has_value());
    EXPECT_EQ(e.p.editor.history().entry(0), "");  // nothing kept
  }
  Editor e;
  e.type("\r");
  const auto empty = e.edit();
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, "");
  EXPECT_EQ(e.p.editor.history().write_pos(), 0);  // an empty line is not kept
  e.m.work.fkey_line = 1;
  e.type("dir\r");
  EXPECT_EQ(e.edit(), "dir");
  EXPECT_EQ(e.m.work.fkey_line, 0);
  e.type("dir\r");
  EXPECT_EQ(e.edit(), "dir");
  EXPECT_EQ(e.p.editor.history().write_pos(), 1);  // the same line twice is kept once
}

TEST(UiLineEditor, TheSeventyNinthByteRingsAndAKanjiWithoutRoomIsDroppedWhole) {
  const struct {
    std::string typed;  // Shift-JIS
    std::vector<K> before;  // keys before the last character
    std::string last;
    std::string result;
  } cases[] = {
      {std::string(78, 'a'), {}, "b", std::string(78, 'a')},
      {std::string(77, 'a'), {}, sjis("漢"), std::string(77, 'a')},
      // Inside the text the kanji's first byte goes as well, so that it
      // does not pair with the character after it.
      {std::string(75, 'a') + "bc", {{"\x13"}}, sjis("漢"), std::string(75, 'a') + "bc"},
  };
  for (const auto& c : cases) {
    Editor e;
    e.type(c.typed);
    e.keys(c.before);
    e.type(c.last);
    e.type("\r");
    EXPECT_EQ(e.edit(), c.result);
    EXPECT_EQ(e.host.beeps, 1);
  }
}

TEST(UiLineEditor, NarrowFieldScrollsAndNeverShowsHalfAKanji) {
  Editor e;
  e.p.con.con_goto(11, 5);
  e.p.con.con_cputs("|");  // a mark just after the field
  e.p.con.con_goto(1, 5);
  // 15 characters, kanji among them.
  const std::string text = sjis("ab漢字cdかな1234漢");
  int64_t t = 100;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool lead = charset::is_lead(static_cast<uint8_t>(text[i]));
    e.type_at(t, text.substr(i, lead ? 2 : 1));
    if (lead) ++i;
    t += 100;
  }
  for (int i = 0; i < 15; ++i, t += 100) e.type_at(t, "\x13");  // back to the start
  e.type_at(t, "\r");
  int looks = 0;
  bool scrolled = false;
  e.on_wait([&] {
    ++looks;
    const int x = e.p.con.con_where_x();
    EXPECT_GE(x, 1);
    EXPECT_LE(x, 10);
    EXPECT_EQ(e.cell(11, 5), '|');
    const uint16_t first = e.cell(1, 5), last = e.cell(10, 5);
    EXPECT_FALSE(first >= 0x100 && (first & 0x8000)) << "right half at the left edge";
    EXPECT_FALSE(last >= 0x100 && !(last & 0x8000)) << "left half at the right edge";
    if (e.row(5).find("ab") == std::string::npos) scrolled = true;
  });
  EXPECT_EQ(e.edit(10), text);
  EXPECT_GE(looks, 26);  // a look at every key
  EXPECT_TRUE(scrolled);
  EXPECT_EQ(e.row(5), utf8(sjis("ab漢字cdか")) + "|");  // back at the start
}

TEST(UiLineEditor, RecallFindsEntriesThatBeginWithTheTextTyped) {
  const struct {
    std::string keys;
    std::string result;
  } cases[] = {
      {"dir\x05", "dir b"},
      {"dir\x05\x05", "dir a"},
      {"dir\x05\x05\x05", "dir b"},  // round again
      {"dir\x05\x18", "dir a"},      // forward from there, round the ring
      {"zz\x05", ""},                // none: back where it started, the empty slot
      {"\x05", "cd x"},              // no prefix: one step each
      {"\x05\x05", "dir b"},
      {"\x05\x18", ""},
      {"dir\x05x\x05", ""},          // typing starts a new search: "dir bx" is not there
      {"dir\x05\x19l\x05", "ls"},
      {"\xFF\x05\xFF\x05", "dir b"},  // the up key
  };
  for (const auto& c : cases) {
    Editor e;
    for (const char* line : {"dir a", "ls", "dir b", "cd x"}) e.p.editor.history_add(line, 0);
    e.type(c.keys + "\r");
    EXPECT_EQ(e.edit(), c.result) << c.keys;
  }
}

TEST(UiLineEditor, InsAddsTheLineToTheHistoryWithTheBell) {
  Editor e;
  e.type("abc\xFF" "1\x19\x05\r");
  EXPECT_EQ(e.edit(), "abc");
  EXPECT_EQ(e.host.beeps, 1);
}

TEST(UiLineEditor, HistoryKeptInABlockComesBackInOrder) {
  UiRig r;
  for (int i = 0; i < 22; ++i) r.p.editor.history_add("line " + std::to_string(i), 0);
  InputHistory::Block block{};
  r.p.editor.history_keep(block, 0);
  // Oldest first; the most recent is second to last, then the next slot to write.
  EXPECT_EQ(std::string(block.data() + 18 * InputHistory::kEntrySize), "line 21");
  EXPECT_EQ(std::string(block.data() + 19 * InputHistory::kEntrySize), "line 2");
  EXPECT_EQ(std::string(block.data() + 0 * InputHistory::kEntrySize), "line 3");
  UiRig fresh;
  fresh.p.editor.history_keep(block, 1);
  EXPECT_EQ(fresh.p.editor.history().write_pos(), 19);
  fresh.p.con.con_goto(1, 5);
  fresh.type("\x05\r");
  EXPECT_EQ(fresh.p.editor.line_edit(78), "line 21");
}

TEST(UiLineEditor, HistoryFromAScreenRow) {
  UiRig r;
  r.p.con.con_goto(1, 3);
  r.p.con.con_cputs("  copy this  ");
  r.p.editor.history_from_screen(2);
  EXPECT_EQ(r.p.editor.history().entry(0), "  copy this");
  EXPECT_EQ(r.host.beeps, 1);
}

TEST(UiLineEditor, InsertedPathsComeFromTheirLinks) {
  const struct {
    std::string key;
    std::string result;
  } cases[] = {{"\x0B", "A:\\QX\\QX"}, {"\x0C", "A:\\LOG\\1220.LOG"}, {"\x0F", "OLD.LOG"}};
  for (const auto& c : cases) {
    Editor e;
    e.p.editor.links.home_dir = [] { return std::string("A:\\QX\\"); };
    e.p.editor.links.log_path_now = [] { return std::string("A:\\LOG\\1220.LOG"); };
    e.p.editor.links.log_path_previous = [] { return std::string("OLD.LOG"); };
    e.type(c.key + "\r");
    EXPECT_EQ(e.edit(), c.result);
  }
}

TEST(UiLineEditor, CaretWithShiftGivesBackquoteWhenAsked) {
  for (uint16_t on : {0, 1}) {
    Editor e;
    e.p.settings.emultbkq = on;
    e.press(scan::kCaret, shiftbit::kShift, "^");
    e.type("\r");
    EXPECT_EQ(e.edit(), on ? "`" : "^");
  }
}

TEST(UiLineEditor, LineModeShowsReceivedTextAboveAndKeepsTheLine) {
  UiRig r;
  SimLine& line = attach_sim_line(r.m);
  r.p.serial.rs_setup();
  line.after(150).reply("HELLO\r\n");
  // What the line-mode command leaves: the terminal's cursor and attribute
  // on the stacks, the field alone in row 24.
  r.p.con.con_goto(1, 3);
  r.p.con.con_cursor_stack(0);
  r.p.con.con_attr_stack(0);
  r.p.con.con_set_window(24, 24);
  r.p.con.con_goto(1, 1);
  r.type_at(100, "ab");   // before the host's text ...
  r.type_at(300, "c\r");  // ... and after it
  EXPECT_EQ(r.p.editor.line_edit(-78), "abc");
  EXPECT_EQ(r.row(3), "HELLO");
  EXPECT_EQ(r.row(24), "abc");
  EXPECT_EQ(r.p.con.con_where_x(), 4);
  EXPECT_EQ(r.p.con.con_window_top(), 24);
  EXPECT_EQ(r.p.con.con_window_bottom(), 24);
}

TEST(UiLineEditor, CtrlKInLineModeStepsTheCodesAndRewritesTheRuler) {
  UiRig r;
  r.p.con.con_set_window(24, 24);
  r.press(scan::kNone, 0, "\x0B");
  r.press(scan::kNone, shiftbit::kShift, "\x0B");
  r.press(scan::kNone, shiftbit::kShift, "\x0B");
  r.type("\r");
  EXPECT_EQ(r.p.editor.line_edit(-78), "");
  EXPECT_EQ(r.p.settings.skanji, kCodeJis);
  EXPECT_EQ(r.p.settings.rkanji, kCodeEuc);
  EXPECT_EQ(r.row(23).substr(74), "+-[JE]");
  EXPECT_EQ(r.attr(1, 23), r.p.settings.lowvideo);
}

}  // namespace
}  // namespace tw
