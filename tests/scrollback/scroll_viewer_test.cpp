#include "scrollback/scroll_viewer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>

#include "console/key_codes.h"
#include "platform/control_codes.h"
#include "scroll_rig.h"

namespace tw {
namespace {

using Kind = ScrollStore::Kind;

// The row begins with this numbered line (and not one with more digits).
bool shows_line(const std::string& row, std::string_view line) {
  return row.rfind(line, 0) == 0 && (row.size() == line.size() || !std::isdigit(static_cast<unsigned char>(row[line.size()])));
}

// 100 numbered lines in main memory, 25 rows, a window of 20.
struct ViewerRig : ScrollRig {
  explicit ViewerRig(const ScrollHome& home, int32_t size = 64, int last = 100) : ScrollRig(home) {
    p.settings.lines = 25;
    p.settings.height = 20;
    p.scroll.scroll_open(Kind::Plain, size);
    numbered_lines(1, last);
  }
  std::string status() const { return view_row(p.settings.height + 1); }
  std::string cursor_line() const { return view_row(p.viewer.cursor_row()); }
};

TEST(ScrollViewer, OpensOnTheNewestPageInASplitScreen) {
  ScrollHome home;
  ViewerRig r(home);
  r.open_viewer();
  ASSERT_TRUE(r.p.viewer.is_open());
  EXPECT_TRUE(shows_line(r.view_row(1), "line 82"));
  EXPECT_TRUE(shows_line(r.view_row(19), "line 100"));
  EXPECT_EQ(r.m.vram.ch(1, 18, 8), ScrollViewer::kLineEndMark);
  EXPECT_NE(r.status().find("[ BOTTOM 1% ]"), std::string::npos);  // 1,092 of 65,536 bytes
  ASSERT_EQ(r.m.crt.area_count, 2);
  EXPECT_EQ(r.m.crt.areas[0], (DisplayArea{0x1000, 21}));
  EXPECT_EQ(r.m.crt.areas[1], (DisplayArea{21 * 160, 4}));
  // The terminal goes on below while the viewer is open.
  r.receive("line 101\r\n");
  EXPECT_TRUE(shows_line(r.view_row(19), "line 100"));
  r.viewer_key('B');  // the new text is reachable at the next key
  EXPECT_TRUE(shows_line(r.view_row(19), "line 101"));
}

TEST(ScrollViewer, PagingAndLineSteps) {
  ScrollHome home;
  ViewerRig r(home);
  r.open_viewer();
  r.viewer_key(keycode::kRollUp);  // ROLL UP at the newest line: nothing moves
  EXPECT_TRUE(shows_line(r.view_row(1), "line 82"));
  const struct {
    int key;
    bool shift;
    const char* top;
  } steps[] = {
      {keycode::kRollDown, false, "line 63"}, {'D', false, "line 44"}, {keycode::kRollUp, false, "line 63"}, {' ', true, "line 64"},
      {'K', true, "line 62"},   {'T', false, "line 1"},  {keycode::kRollDown, false, "line 1"},  {'J', true, "line 3"},
      {'B', false, "line 82"},
  };
  for (const auto& s : steps) {
    r.viewer_key(s.key, s.shift);
    EXPECT_TRUE(shows_line(r.view_row(1), s.top)) << std::hex << s.key << ": " << r.view_row(1);
  }
  r.viewer_key('T');
  EXPECT_NE(r.status().find("[ TOP ]"), std::string::npos);
}

TEST(ScrollViewer, FindBoxSearchesBothWaysAndWraps) {
  ScrollHome home;
  ViewerRig r(home, 64, 2000);
  r.open_viewer();
  r.host.type("line 1234\r");
  r.viewer_key(ScrollViewer::kFindBackKey);  // prompt, then back
  EXPECT_TRUE(shows_line(r.cursor_line(), "line 1234")) << r.cursor_line();
  EXPECT_NE(r.status().find("line 1234"), std::string::npos);
  r.viewer_key(kCr, true);  // SHIFT+Return: the next one below (none: "line 12340" does not exist)
  EXPECT_NE(r.status().find("見つかりません. "), std::string::npos);
  r.host.type("line 12\r");
  r.viewer_key(ScrollViewer::kFindBackKey);
  EXPECT_TRUE(shows_line(r.cursor_line(), "line 1233"));  // the nearest above
  r.viewer_key(ScrollViewer::kPageUpKey);
  EXPECT_TRUE(shows_line(r.cursor_line(), "line 1232"));
  r.viewer_key(keycode::kDown, true);  // SHIFT+down: forward
  EXPECT_TRUE(shows_line(r.cursor_line(), "line 1233"));
  // An empty entry keeps the text.
  r.host.type("\r");
  r.viewer_key('F');
  EXPECT_EQ(r.p.viewer.find_text(), "line 12");
}

TEST(ScrollViewer, ASearchOverTheRingsEndAndAKanjiOverASoftBreak) {
  ScrollHome home;
  ScrollRig r(home);
  r.p.settings.height = 5;
  r.p.scroll.scroll_open(Kind::Plain, 1024);  // bytes: wraps often
  r.numbered_lines(1, 200);
  r.put(std::string(79, 'a') + sjis("漢字") + "\n");
  r.numbered_lines(201, 203);
  ASSERT_TRUE(r.p.scroll.wrapped());
  r.open_viewer();
  r.host.type(sjis("a漢") + "\r");
  r.viewer_key(ScrollViewer::kFindBackKey);
  // The match begins on the folded line's first row; the kanji stand whole on the next.
  EXPECT_EQ(r.view_row(r.p.viewer.cursor_row()), std::string(79, 'a'));
  EXPECT_EQ(r.view_row(r.p.viewer.cursor_row() + 1).rfind("漢字", 0), 0u);
  // Backwards from the newest text over the ring's end to the oldest lines.
  r.host.type("line 19\r");
  r.viewer_key(ScrollViewer::kFindBackKey);
  EXPECT_TRUE(shows_line(r.view_row(r.p.viewer.cursor_row()), "line 199"));
  r.viewer_key(ScrollViewer::kPageUpKey);
  r.viewer_key(ScrollViewer::kPageUpKey);
  r.viewer_key(ScrollViewer::kPageUpKey);
  EXPECT_TRUE(shows_line(r.view_row(r.p.viewer.cursor_row()), "line 196"));
}

// A UTF-8 host's one-column characters keep their columns in the store and
// the viewer (80 box lines are one row, not two), an emoji its two, and the
// Find box finds a character by the Shift-JIS it is typed as.
TEST(ScrollViewer, AUtf8HostsCharactersKeepTheirColumnsAndAreFound) {
  ScrollHome home;
  ScrollRig r(home);
  r.p.settings.height = 5;
  r.p.settings.rkanji = kCodeUtf8;
  r.p.scroll.scroll_open(Kind::Plain, 64);
  std::string box;
  for (int i = 0; i < 80; ++i) box += "─";
  r.receive(box + "\r\nx\r\n①α😀 end\r\nlast\r\n");
  EXPECT_EQ(r.kept().find('\0'), std::string::npos) << "no soft break";
  r.open_viewer();
  int box_row = 0;
  for (int row = 1; row <= 5; ++row)
    if (r.view_row(row) == box) box_row = row;
  ASSERT_NE(box_row, 0);
  EXPECT_EQ(r.view_row(box_row + 1), "x◆");
  EXPECT_EQ(r.view_row(box_row + 2), "①α😀 end◆");
  r.host.type(sjis("α") + "\r");
  r.viewer_key(ScrollViewer::kFindBackKey);        // prompt, then back: nothing above
  r.viewer_key(kCr, true);  // SHIFT+Return: the next one below
  EXPECT_EQ(r.view_row(r.p.viewer.cursor_row()), "①α😀 end◆");
}

TEST(ScrollViewer, MarksInTheViewer) {
  ScrollHome home;
  ViewerRig r(home);
  r.open_viewer();
  r.viewer_key(keycode::kRollDown);
  r.viewer_key('#');  // SHIFT+3 on the keyboard: mark 3 at the page top
  EXPECT_NE(r.status().find("Mark #3"), std::string::npos);
  r.viewer_key('B');
  r.viewer_key('3');
  EXPECT_TRUE(shows_line(r.view_row(1), "line 62"));  // the line before the mark
  r.viewer_key('7');  // mark 7 is not set: nothing
  EXPECT_TRUE(shows_line(r.view_row(1), "line 62"));
  r.viewer_key('0', true);
  EXPECT_EQ(r.m.vram.ch(1, 20, 1), '#');
  EXPECT_EQ(r.m.vram.ch(1, 20, 2), '0');
}

TEST(ScrollViewer, WritingAStretchToTheLog) {
  ScrollHome home;
  ViewerRig r(home);
  r.p.settings.redundancy = 0;
  r.open_viewer();
  r.viewer_key(keycode::kRollDown);   // top: line 63
  r.viewer_key(keycode::kDown);   // cursor row 2: line 64
  r.viewer_key('W');    // no mark 0: from the top of the page to the end of the cursor line
  EXPECT_FALSE(r.p.log.is_open());  // opened for the stretch, closed again
  // The cursor line's first cell stays marked, once, through the status redraws.
  EXPECT_TRUE(r.m.vram.at(1, 1, 0) & attr::kReverse);
  EXPECT_FALSE(r.m.vram.at(1, 0, 0) & attr::kReverse);
  std::ifstream f(r.m.files.posix_path(r.p.log.last_path()), std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("line 63"), std::string::npos) << text;
  EXPECT_NE(text.find("line 64"), std::string::npos);
  EXPECT_EQ(text.find("line 65"), std::string::npos);
  // Mark 0 after the end: told, nothing written.
  r.viewer_key(keycode::kDown);
  r.viewer_key('0', true);  // mark 0 on row 3
  r.viewer_key(keycode::kUp);
  r.viewer_key(keycode::kUp);
  r.viewer_key('W');
  EXPECT_NE(r.status().find("マークの前後関係が逆です"), std::string::npos);
}

TEST(ScrollViewer, WindowHeightKeys) {
  ScrollHome home;
  ViewerRig r(home);
  r.p.settings.height = 1;
  r.open_viewer();
  r.viewer_key(keycode::kLeft);
  EXPECT_EQ(r.p.settings.height, 1);
  for (int i = 0; i < 30; ++i) r.viewer_key(keycode::kRight);
  EXPECT_EQ(r.p.settings.height, 24);  // never over the last row
  EXPECT_EQ(r.m.crt.area_count, 1);
  EXPECT_EQ(r.m.crt.areas[0], (DisplayArea{0x1000, 25}));
}

TEST(ScrollViewer, TwentyRowsAndReopeningWhereItWasLeft) {
  ScrollHome home;
  ViewerRig r(home);
  r.p.settings.lines = 20;
  r.open_viewer();
  EXPECT_EQ(r.p.settings.height, 19);  // at most lines - 1
  EXPECT_EQ(r.m.crt.area_count, 1);
  r.viewer_key(keycode::kRollDown);
  r.viewer_key(keycode::kRollDown);
  const std::string shown = r.view_row(1);
  r.viewer_key(kEsc);
  EXPECT_FALSE(r.p.viewer.is_open());
  EXPECT_EQ(r.m.crt.areas[0], (DisplayArea{0, 20}));
  EXPECT_EQ(r.view_row(1), "");
  r.open_viewer(keycode::kRollUp, true);  // SHIFT: the page that was left
  EXPECT_EQ(r.view_row(1), shown);
  r.viewer_key('R');
  r.open_viewer(keycode::kRollUp);
  EXPECT_TRUE(shows_line(r.view_row(18), "line 100"));
}

TEST(ScrollViewer, QCopiesTheWindowOntoTheTerminal) {
  ScrollHome home;
  ViewerRig r(home);
  r.open_viewer();
  r.viewer_key(keycode::kRollDown);
  r.p.con.con_goto(1, 5);  // inside the rows that are copied
  r.viewer_key('Q');
  EXPECT_FALSE(r.p.viewer.is_open());
  EXPECT_TRUE(shows_line(screen_row(r.m.vram, 0), "line 63"));
  EXPECT_EQ(r.p.con.con_where_y(), 21);  // the cursor below the copied rows
}

TEST(ScrollViewer, TheRingWrappingWhileOpen) {
  ScrollHome home;
  ViewerRig r(home, 2048, 20);
  r.open_viewer();
  r.viewer_key(keycode::kRollDown);
  r.numbered_lines(21, 2000);  // the ring goes round many times under the open viewer
  for (int k : {int{keycode::kRollDown}, int{keycode::kRollDown}, int{keycode::kRollUp}, int{'T'}, int{'J'}, int{'B'}}) r.viewer_key(k);
  EXPECT_TRUE(shows_line(r.view_row(19), "line 2000"));
  r.viewer_key('T');
  EXPECT_LT(r.p.scroll.view_pos, r.p.scroll.size());
}

TEST(ScrollViewer, NoBufferNoViewer) {
  ScrollHome home;
  ScrollRig r(home);
  r.p.scroll.scroll_open(Kind::Plain, 0);
  r.open_viewer();
  EXPECT_FALSE(r.p.viewer.is_open());
  EXPECT_EQ(r.m.crt.area_count, 1);
}

}  // namespace
}  // namespace tw
