#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "ui_rig.h"

namespace tw {
namespace {

using test::UiRig;

constexpr uint16_t kTopLeft = 0x9C;

struct Help : UiRig {
  test::TempDir t;
  std::vector<std::string> seen;  // row 1 and the prompt at every key wait
  int64_t at = 0;
  explicit Help(const std::string& file = {}) {
    m.files.set_root(t.path());
    m.files.set_current_dir(t.path());
    if (!file.empty()) t.file("qxv.hlp", file);
    p.help.links.home_dir = [] { return std::string("A:\\"); };
    on_wait([this] { seen.push_back(row(1) + "|" + text_at(62, 25, 19)); });
  }
  // Each key 100 ms after the last, so the viewer waits for each.
  void keys(std::string_view s) {
    for (char c : s) type_at(at += 100, std::string(1, c));
  }
  // Bytes that come together, as the two of a function key.
  void together(std::string_view s) { type_at(at += 100, s); }
  void key(uint8_t sc, uint8_t shift = 0, std::string bytes = {}) {
    KeyEvent ev;
    ev.scan = sc;
    ev.shift = shift;
    ev.bytes = std::move(bytes);
    host.key_at(at += 100, ev);
  }
};

const std::string kFile =
    "not shown\r\n"
    ";A the first\r\n"
    "one page\r\n"
    "of two lines\r\n"
    ";P three pages\r\n"
    "page one\r\n"
    ";;\r\n"
    "page two\r\n"
    ";; more\r\n"
    "page three\r\n"
    ";C the command\r\n"
    "call help\r\n"
    ";I the keys\r\n"
    "editing keys\r\n"
    ";=\r\n";

constexpr const char* kOnePage = " Push any key      ";
constexpr const char* kPages = "ROLL UP/DOWN or ESC";

TEST(UiHelpViewer, OnePageSectionLeavesOnAnyKeyAndGivesTheScreenBack) {
  Help h(kFile);
  h.p.con.con_goto(4, 6);
  h.p.con.con_cputs("terminal");
  const auto before = h.m.vram.chr;
  h.keys("x");
  uint8_t prompt_attr = 0;
  std::string second_row;
  h.on_wait([&] {
    h.seen.push_back(h.row(1) + "|" + h.text_at(62, 25, 19));
    second_row = h.row(2);
    prompt_attr = h.attr(62, 25);
  });
  h.p.help.help_show('A');
  ASSERT_EQ(h.seen.size(), 1u);
  EXPECT_EQ(h.seen[0], std::string("one page|") + kOnePage);
  EXPECT_EQ(second_row, "of two lines");
  EXPECT_EQ(prompt_attr, h.p.settings.lowvideo | 0x04);
  EXPECT_EQ(h.m.vram.chr, before);
  EXPECT_EQ(h.p.con.con_where_x(), 12);
  EXPECT_EQ(h.p.con.con_where_y(), 6);
  EXPECT_EQ(h.p.con.con_window_bottom(), 24);
}

TEST(UiHelpViewer, ThreePagesTurnWithTheRollKeysAndStopAtBothEnds) {
  Help h(kFile);
  for (uint8_t sc : {scan::kRollUp, scan::kRollUp, scan::kRollUp, scan::kRollDown, scan::kRollDown,
                     scan::kRollDown})
    h.key(sc);
  h.keys("\x1B");
  h.p.help.help_show('P');
  const std::string p = std::string("|") + kPages;
  const std::vector<std::string> want = {
      "page one" + p,   "page two" + p, "page three" + p,
      "page three" + p,  // a third ROLL UP does nothing
      "page two" + p,   "page one" + p,
      "page one" + p,  // at the first page ROLL DOWN does nothing
  };
  EXPECT_EQ(h.seen, want);
}

TEST(UiHelpViewer, PageKeys) {
  const struct {
    std::vector<std::string> keys;  // each comes at a time of its own
    std::vector<std::string> rows;  // row 1 at each wait
  } cases[] = {
      {{" ", "d", "\x1B"}, {"page one", "page two", "page one"}},
      {{"\r", "\x08", "q"}, {"page one", "page two", "page one"}},
      {{"\xFF\xFD", "\x05", "\x03"}, {"page one", "page two", "page one"}},  // 0FFh is skipped
      {{"Q"}, {"page one"}},  // lower-cased
  };
  for (const auto& c : cases) {
    Help h(kFile);
    for (const auto& k : c.keys) h.together(k);
    h.p.help.help_show('P');
    std::vector<std::string> rows;
    for (const auto& s : h.seen) rows.push_back(s.substr(0, s.find('|')));
    EXPECT_EQ(rows, c.rows) << c.keys[0];
  }
}

TEST(UiHelpViewer, ChooserStandsAboveALowCursorAndLeadsToTheTopic) {
  const struct {
    bool shift;
    const char* shown;
  } cases[] = {{false, "call help"}, {true, "editing keys"}};
  for (const auto& c : cases) {
    Help h(kFile);
    h.p.help.links.last_command_key = [] { return 'c'; };
    h.p.con.con_goto(70, 22);
    std::vector<uint16_t> corner;
    h.on_wait([&] {
      corner.push_back(h.cell(55, 18));
      h.seen.push_back(h.row(1));
    });
    h.key(scan::kNone, c.shift ? shiftbit::kShift : 0, "x");
    h.keys("\x1B");
    h.p.help.help_show('I');
    ASSERT_GE(corner.size(), 1u);
    EXPECT_EQ(corner[0], kTopLeft);
    ASSERT_EQ(h.seen.size(), 2u);
    EXPECT_EQ(h.seen[1], c.shown);
  }
}

TEST(UiHelpViewer, EscapeAtTheChooserLeaves) {
  Help h(kFile);
  h.keys("\x1B");
  h.p.help.help_show('I');
  EXPECT_EQ(h.seen.size(), 1u);
}

TEST(UiHelpViewer, MissingFileAndMissingTopic) {
  {
    Help h;
    h.p.help.help_show('H');
    EXPECT_EQ(h.row(2), utf8(sjis("ヘルプファイル 'qxv.hlp' がありません")));
    EXPECT_EQ(h.host.beeps, 1);
  }
  {
    Help h(kFile);
    h.p.help.help_show('Z');  // no key is waited for
    EXPECT_TRUE(h.seen.empty());
  }
  {
    Help h("x\r\n;E runs to the end\r\nno closing line\r\n");
    h.p.help.help_show('E');  // shown and taken away at once
    EXPECT_TRUE(h.seen.empty());
  }
}

TEST(UiHelpViewer, LongLinesComeInPieces) {
  Help h(";L\r\n" + std::string(200, 'a') + "\r\nafter\r\n;=\r\n");
  h.keys("x");
  std::string rows;
  h.on_wait([&] { rows = h.row(1) + "/" + h.row(2) + "/" + h.row(3) + "/" + h.row(4); });
  h.p.help.help_show('L');
  EXPECT_EQ(rows, std::string(80, 'a') + "/" + std::string(80, 'a') + "/" + std::string(40, 'a') +
                      "/after");
}

// A NUL byte starts the next piece of an over-long header line: the rest of
// the header is still skipped and the page begins on the next line. A NUL in
// page text is left out.
TEST(UiHelpViewer, NulBytesInLongHeadersAndInText) {
  const std::string nul(1, '\0');
  Help h(";L" + std::string(125, 'h') + nul + "rest of the header\r\n" + "first" + nul + "more\r\nsecond\r\n" +
         ";" + std::string(126, ';') + nul + "\r\nnot shown\r\n");
  h.keys("x");
  std::string rows;
  h.on_wait([&] { rows = h.row(1) + "/" + h.row(2) + "/" + h.row(3); });
  h.p.help.help_show('L');
  EXPECT_EQ(rows, "firstmore/second/");
}

TEST(UiHelpViewer, AnEnglishInterfaceShowsTheEnglishHelpWhereTheHomeHasIt) {
  const struct {
    Language lang;
    bool english_file;
    const char* first_row;
  } cases[] = {
      {Language::kJapanese, true, "japanese"},
      {Language::kEnglish, true, "english"},
      {Language::kEnglish, false, "japanese"},  // an older home: the help it has
  };
  for (const auto& c : cases) {
    Help h(";H\r\njapanese\r\n;=\r\n");
    if (c.english_file) h.t.file("QXVEN.HLP", ";H\r\nenglish\r\n;=\r\n");
    h.p.texts.set_language(c.lang);
    h.keys("x");
    std::string row;
    h.on_wait([&] { row = h.row(1); });
    h.p.help.help_show('H');
    EXPECT_EQ(row, c.first_row);
  }
}

// Our own help files, Japanese and English: built from their UTF-8 sources,
// every page fits the screen, and both have the same topics.
TEST(UiHelpViewer, OurHelpFilesMatchTheirSourcesAndFitTheScreen) {
  std::string first_topics;
  for (const std::string name : {"QXV.HLP", "QXVEN.HLP"}) {
  SCOPED_TRACE(name);
  std::ifstream src(std::string(TW_SOURCE_DIR) + "/tools/help/" + name + ".utf8", std::ios::binary);
  std::ifstream hlp(std::string(TW_SOURCE_DIR) + "/share/" + name, std::ios::binary);
  ASSERT_TRUE(src && hlp);
  std::stringstream s, h;
  s << src.rdbuf();
  h << hlp.rdbuf();
  std::string built;
  std::istringstream lines(s.str());
  for (std::string line; std::getline(lines, line);) built += sjis(line) + "\r\n";
  EXPECT_EQ(h.str(), built) << "run tools/make_help.sh";

  std::string topics;
  int page_lines = 0;
  std::istringstream file(h.str());
  for (std::string line; std::getline(file, line);) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    if (line[0] == ';') {
      if (line.size() > 1 && line[1] != ';') topics += line[1];
      page_lines = 0;
      continue;
    }
    EXPECT_LE(++page_lines, 23) << utf8(line);
    // A byte is a column (a kanji has two of each): this also keeps the
    // lines far below the 127 bytes the viewer reads at a time.
    EXPECT_LE(line.size(), 78u) << utf8(line);
  }
  for (char t : std::string("HMSABI")) EXPECT_NE(topics.find(t), std::string::npos) << t;
  if (first_topics.empty()) first_topics = topics;
  EXPECT_EQ(topics, first_topics);
  }
}

TEST(UiHelpViewer, OurHelpFileOpensAtTheTerminalKeys) {
  Help h;
  h.m.files.set_root(std::string(TW_SOURCE_DIR) + "/share");
  h.m.files.set_current_dir(std::string(TW_SOURCE_DIR) + "/share");
  std::string page;
  h.on_wait([&] { page = screen_text(h.m.vram); });
  h.keys("\x1B");
  h.p.help.help_show('H');
  EXPECT_NE(page.find("F1        電話"), std::string::npos) << page;
  EXPECT_NE(page.find(kPages), std::string::npos);
}

}  // namespace
}  // namespace tw
