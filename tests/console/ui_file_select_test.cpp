#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "ui_rig.h"

namespace tw {
namespace {

using test::UiRig;

struct Files : UiRig {
  test::TempDir t;
  std::vector<std::string> seen;  // rows 1 and 2 at every key wait
  Files() {
    m.files.set_root(t.path());
    m.files.set_current_dir(t.path());
    on_wait([this] { seen.push_back(row(1) + "|" + row(2)); });
  }
  void in(const std::string& dir) { m.files.set_current_dir(t / dir); }
  // Each key comes 100 ms after the last, so the selector waits for each.
  // R is the cursor key right, which gives 0FFh and a control code.
  void keys(std::string_view s) {
    for (char c : s) {
      at_ += 100;
      if (c == 'R') {
        KeyEvent ev;
        ev.scan = scan::kRight;
        host.key_at(at_, ev);
      } else {
        type_at(at_, std::string(1, c));
      }
    }
  }
  int64_t at_ = 0;
  static bool has(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
  }
};

TEST(UiFileSelect, DriveAloneListsItsDirectoryAndChosenDirectoriesOpen) {
  Files f;
  f.t.file("top.txt");
  f.t.file("QX/QX.BCH");
  f.t.file("QX/LOG/x.log");
  f.in("QX");
  f.keys("\r"      // <..>: the parent, the root
         "\r"      // <QX>: below it
         "R\r"     // <LOG>
         "R\r");   // x.log
  const auto got = f.p.selector.file_select("A:");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, "A:\\QX\\LOG\\x.log");
  ASSERT_EQ(f.seen.size(), 6u);
  EXPECT_TRUE(Files::has(f.seen[0], " <..          >  <LOG         >   QX.BCH")) << f.seen[0];
  EXPECT_TRUE(Files::has(f.seen[0], "[[ A:*.* ]]")) << f.seen[0];
  EXPECT_TRUE(Files::has(f.seen[1], " <QX          >   top.txt")) << f.seen[1];
  EXPECT_TRUE(Files::has(f.seen[1], "[[ A:\\*.* ]]")) << f.seen[1];
  EXPECT_TRUE(Files::has(f.seen[2], "[[ A:\\QX\\*.* ]]")) << f.seen[2];
  EXPECT_TRUE(Files::has(f.seen[4], "[[ A:\\QX\\LOG\\*.* ]]")) << f.seen[4];
}

TEST(UiFileSelect, MovesOverTwelveEntries) {
  const struct {
    std::string keys;  // before Return
    const char* chosen;
  } cases[] = {
      {"\x04\x05", "F11"},                      // entry 1, up: 11
      {"\x04\x04\x04\x04\x04\x04\x04\x04\x04\x18", "F04"},  // entry 9, down: 4
      {"\x13", "F11"},                          // left from the first: the last
      {"\x13\x04", "F00"},                      // right from the last: the first
      {"\x18", "F05"},
      {"\x05", "F10"},                          // up from 0: 0 + 10
      {"\x04\x04\x04\x05", "F08"},              // up from 3: 13 is beyond, so 8
      {"R\x05", "F11"},                         // the cursor keys' 0FFh is skipped
  };
  for (const auto& c : cases) {
    Files f;
    for (int i = 0; i < 12; ++i) f.t.file((i < 10 ? "F0" : "F") + std::to_string(i));
    f.keys(c.keys + "\r");
    EXPECT_EQ(f.p.selector.file_select("*"), c.chosen) << c.keys;
  }
}

TEST(UiFileSelect, EscapeGivesNothingAndTheScreenComesBack) {
  Files f;
  f.t.file("a.txt");
  f.p.con.con_goto(3, 4);
  f.p.con.con_cputs("terminal");
  f.p.con.con_set_attr(0x41);
  const auto before = f.m.vram.chr;
  f.esc();
  EXPECT_FALSE(f.p.selector.file_select("*.txt").has_value());
  EXPECT_EQ(f.m.vram.chr, before);
  EXPECT_EQ(f.p.con.con_where_x(), 11);
  EXPECT_EQ(f.p.con.con_where_y(), 4);
  EXPECT_EQ(f.p.con.con_get_info().attr, 0x41);
}

TEST(UiFileSelect, TwentyRowScreenShowsTheListInTwentyFiveAndReturnsToTwenty) {
  Files f;
  f.t.file("a.txt");
  f.p.settings.lines = 20;
  f.p.con.con_set_mode(1);
  f.p.con.con_set_window(1, 19);
  int rows_while_listing = 0;
  f.on_wait([&] { rows_while_listing = f.p.con.con_sense_lines(); });
  f.keys("\r");
  EXPECT_EQ(f.p.selector.file_select(""), "a.txt");  // empty: *.*
  EXPECT_EQ(rows_while_listing, 25);
  EXPECT_EQ(f.p.con.con_sense_lines(), 20);
  EXPECT_EQ(f.p.settings.lines, 20);
  EXPECT_EQ(f.p.con.con_window_bottom(), 19);
}

TEST(UiFileSelect, NoMatchSaysSoAndWaitsForAKey) {
  Files f;
  f.keys("x");
  EXPECT_FALSE(f.p.selector.file_select("*.none").has_value());
  ASSERT_EQ(f.seen.size(), 1u);
  EXPECT_EQ(f.seen[0], utf8(sjis("該当するファイルが見つかりません．何かキーを押して下さい．")) + "|");
}

TEST(UiFileSelect, OnlyTheFirst119CanBeChosenAndDotsShowTheRest) {
  Files f;
  for (int i = 0; i < 125; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "N%03d", i);
    f.t.file(name);
  }
  std::string last_rows;
  f.on_wait([&] { last_rows = f.row(24) + "|" + f.row(25); });
  f.keys("\x13\r");  // left from the first: the last that can be chosen
  EXPECT_EQ(f.p.selector.file_select("  *"), "N118");  // leading blanks are skipped
  // Entries 115-118 on row 24, the dots after the last, the pattern below.
  EXPECT_EQ(last_rows, "  N115            N116            N117            N118"
                       "              ........|        [[ * ]]");
}

TEST(UiFileSelect, ShiftReturnInTheEditorReplacesTheTextWithTheChoice) {
  Files f;
  f.t.file("notes.txt");
  f.t.file("other.doc");
  f.p.con.con_goto(1, 5);
  f.type("*.TXT");
  f.shift_return();
  f.ret();             // notes.txt, the only match
  f.type("!\r");       // the cursor stands at the end of the name
  EXPECT_EQ(f.p.editor.line_edit(40), "notes.txt!");
}

TEST(UiFileSelect, PathSplitAtTheLastSeparator) {
  const struct {
    std::string path, dir, name;
  } cases[] = {
      {"A:\\QX\\QXV.DAT", "A:\\QX\\", "QXV.DAT"},
      {"QXV.DAT", "", "QXV.DAT"},
      {"A:", "A:", ""},
      {"a/b/", "a/b/", ""},
      {"B:x.log", "B:", "x.log"},
      {sjis("C:\\表"), "C:\\", sjis("表")},  // 表 is 95 5C: no separator inside
  };
  for (const auto& c : cases) {
    std::string dir = "junk", name = "junk";
    path_split(c.path, dir, name);
    EXPECT_EQ(dir, c.dir) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
}

}  // namespace
}  // namespace tw
