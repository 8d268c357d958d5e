// The folding line reader: text mode, tabs, the width with the kinsoku rule
// and its carry-over, the buffer's limit and the screen-line count.
#include "commands/kinsoku_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "commands/settings.h"
#include "platform/encoding.h"

namespace tw {
namespace {

struct Read {
  std::vector<std::string> lines;  // UTF-8, as the reader gave them
  std::vector<int> counts;
};

// Every line of a Shift-JIS text, as the upload reads it.
Read read_all(std::string_view sjis_text, int width, int tab, std::string_view kinsoku) {
  TextModeInput in(sjis_text);
  KinsokuReader reader;
  Read r;
  std::string line;
  for (int n = 0; n < 1000; ++n) {
    const int count = reader.read_upload_line(line, in, FoldRules{width, tab, kinsoku});
    if (count == 0) break;
    r.lines.push_back(utf8(line));
    r.counts.push_back(count);
  }
  return r;
}

const std::string& default_kinsoku() {
  static const std::string k = Settings().kinsoku;
  return k;
}

std::string a20() { return std::string(20, 'a'); }

TEST(KinsokuReader, FoldsAtTheWidthWithoutLettingAMarkBeginALine) {
  const struct {
    const char* name;
    std::string text;  // UTF-8
    int width, tab;
    std::vector<std::string> lines;
  } cases[] = {
      {"full-width comma hangs in columns 21-22", a20() + "，b\n", 20, 0, {a20() + "，\n", "b\n"}},
      {"four periods hang, the fifth starts the next line", a20() + ".....x\n", 20, 0,
       {a20() + "....\n", ".x\n"}},
      {"a kanji at column 21 goes to the next line whole", a20() + "漢字\n", 20, 0, {a20() + "\n", "漢字\n"}},
      {"a kanji starting at column 20 is never split", std::string(19, 'a') + "漢字\n", 20, 0,
       {std::string(19, 'a') + "漢\n", "字\n"}},
      {"small kana, long vowel mark and closing bracket hang", a20() + "ゃー」あ\n", 20, 0,
       {a20() + "ゃー\n", "」あ\n"}},
      {"、 and 。 hang at the end of the file", a20() + "、。", 20, 0, {a20() + "、。"}},
      {"a line exactly as wide is not followed by an empty line", a20() + "\n" + "b\n", 20, 0,
       {a20() + "\n", "b\n"}},
      {"each folded piece is folded again", std::string(45, 'a') + "\n", 20, 0,
       {a20() + "\n", a20() + "\n", "aaaaa\n"}},
      {"TAB at column 3 becomes five blanks", "abc\tx\n", 0, 8, {"abc     x\n"}},
      {"a TAB carried over is expanded on the next line", std::string(10, 'a') + "\tx\n", 10, 4,
       {std::string(10, 'a') + "\n", "    x\n"}},
      {"blanks of a TAB may pass the width", std::string(9, 'a') + "\txy\n", 10, 4,
       {std::string(9, 'a') + "   \n", "xy\n"}},
      {"without tab a TAB is sent as it is", "a\tb\n", 0, 0, {"a\tb\n"}},
      {"CR LF and lone LF read alike", "one\r\ntwo\nthree\r\n", 0, 0, {"one\n", "two\n", "three\n"}},
      {"a lone CR stays", "a\rb\n", 0, 0, {"a\rb\n"}},
      {"the last line without LF", "one\ntwo", 20, 0, {"one\n", "two"}},
      {"Ctrl-Z ends the file", "one\n\x1Atwo\n", 0, 0, {"one\n"}},
      {"empty file", "", 20, 8, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_all(sjis(c.text), c.width, c.tab, default_kinsoku()).lines, c.lines) << c.name;
  }
}

// The set is searched character by character: the trail byte of a kanji
// in the set is not an ASCII character of it.
TEST(KinsokuReader, TheSetComparesTwoByteCharactersWhole) {
  const std::string set = sjis("ア");  // 83 41: its trail byte is 'A'
  ASSERT_EQ(set[1], 'A');
  EXPECT_TRUE(KinsokuReader::in_kinsoku_set(set, set));
  EXPECT_FALSE(KinsokuReader::in_kinsoku_set(set, "A"));
  EXPECT_EQ(read_all(a20() + "AB\n", 20, 0, set).lines, (std::vector<std::string>{a20() + "\n", "AB\n"}));
  EXPECT_EQ(read_all(sjis(a20() + "アB\n"), 20, 0, set).lines,
            (std::vector<std::string>{a20() + "ア\n", "B\n"}));
  // A set without LF: a line exactly as wide is followed by an empty one.
  EXPECT_EQ(read_all(a20() + "\nb\n", 20, 0, ".").lines,
            (std::vector<std::string>{a20() + "\n", "\n", "b\n"}));
}

// A line longer than the buffer goes on as the next line, never cut, and
// never splits a two-byte character.
TEST(KinsokuReader, ALineLongerThanTheBufferComesInPieces) {
  const std::string long_line = std::string(600, 'x') + "\n";
  const Read plain = read_all(long_line, 0, 0, default_kinsoku());
  ASSERT_EQ(plain.lines.size(), 3u);
  EXPECT_EQ(plain.lines[0].size(), 255u);
  EXPECT_EQ(plain.lines[1].size(), 255u);
  EXPECT_EQ(plain.lines[2], std::string(90, 'x') + "\n");
  EXPECT_EQ(plain.counts, (std::vector<int>{4, 4, 2}));

  // With tab 8 the buffer keeps room for a TAB's blanks.
  const Read tabbed = read_all(long_line, 0, 8, default_kinsoku());
  EXPECT_EQ(tabbed.lines[0].size(), 256u - 8 - 2);

  const std::string kanji_at_end = std::string(254, 'x') + sjis("漢") + "\n";
  const Read split = read_all(kanji_at_end, 0, 0, default_kinsoku());
  EXPECT_EQ(split.lines, (std::vector<std::string>{std::string(254, 'x'), "漢\n"}));

  // A huge tab width still moves on: one character a line at least.
  EXPECT_EQ(read_all("ab\n", 0, 300, default_kinsoku()).lines, (std::vector<std::string>{"a", "b", "\n"}));
}

TEST(KinsokuReader, CountsEightyColumnScreenLines) {
  EXPECT_EQ(read_all(std::string(200, 'x') + "\n", 0, 0, "").counts, (std::vector<int>{3}));
  EXPECT_EQ(read_all(std::string(79, 'x') + "\n\n", 0, 0, "").counts, (std::vector<int>{1, 1}));
}

// A lead byte without its trail stands alone: the line end after it stays.
TEST(KinsokuReader, ABrokenPairDoesNotSwallowTheLineEnd) {
  for (const std::string_view text : {"\x88\nb\n", "\x88\r\nb\n"}) {
    TextModeInput in(text);
    KinsokuReader reader;
    std::string line;
    reader.read_upload_line(line, in, FoldRules{10, 0, ""});
    EXPECT_EQ(line, "\x88\n");
    reader.read_upload_line(line, in, FoldRules{10, 0, ""});
    EXPECT_EQ(line, "b\n");
  }
}

// A file is read as text mode reads it however its bytes fall in the reader's
// blocks: CR LF split between two blocks is one LF, a lone CR stays, Ctrl-Z
// ends the text; every byte comes once, in order, as from text in memory.
TEST(TextModeInput, AStreamGivesWhatTheSameTextInMemoryGives) {
  for (size_t at : {size_t{0}, size_t{4094}, size_t{4095}, size_t{4096}, size_t{8191}, size_t{12000}}) {
    std::string text;
    for (size_t i = 0; text.size() < at; ++i) text.push_back(static_cast<char>('a' + i % 26));
    text += "\r\nx\ry\r\n";
    text += std::string(5000, 'z') + "\x1A" + "after the end";
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    TextModeInput from_file(f);
    TextModeInput from_memory{std::string_view(text)};
    std::string a, b;
    for (int c; (c = from_file.get()) >= 0;) a.push_back(static_cast<char>(c));
    for (int c; (c = from_memory.get()) >= 0;) b.push_back(static_cast<char>(c));
    std::fclose(f);
    EXPECT_EQ(a, b) << at;
    EXPECT_EQ(a.size(), at + 5 + 5000) << at;  // LF x CR y LF, the z run; nothing after Ctrl-Z
    EXPECT_EQ(from_file.get(), -1) << at;
  }
}

}  // namespace
}  // namespace tw
