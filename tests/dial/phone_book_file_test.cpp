/*
 * Feeds literal phone-book lines, small temporary files and modem answers to the parsing,
 * ID-table, stamping and dial-list code and compares the results exactly. Pure parsers take a
 * string, while the ID table is read from an open file that text_file supplies. The stamp tests go
 * through StampFixture: make writes the book and records the byte offset of the line after the
 * entry header together with the file's size and time, and write_stamp_in_place then needs both to
 * match the file on disk. The last two tests need no file.
 */
#include "dial/phone_book_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dial/multi_dial_list.h"
#include "dial/result_words.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

using test::TempDir;

// Only the first two commas separate fields, and the line end is dropped from the last one. Within
// the options a space and a semicolon both end a word, and a word is its first letter plus the
// rest, so "bg+64" gives 'b' and "g+64".
TEST(PhoneBookFile, HeaderFieldsAndOptionWords) {
  const BookHeader h = parse_book_header("My hosts,2400MNP,bg+64 x12;z\r\n");
  EXPECT_EQ(h.title, "My hosts");
  EXPECT_EQ(h.speed, "2400MNP");
  EXPECT_EQ(h.options, "bg+64 x12;z");
  const auto words = book_option_words(*h.options);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].letter, 'b');
  EXPECT_EQ(words[0].rest, "g+64");
  EXPECT_EQ(words[1].letter, 'x');
  EXPECT_EQ(words[1].rest, "12");
  EXPECT_EQ(words[2].letter, 'z');

  // A field whose comma is absent has no value at all, which callers can tell apart from an empty
  // one.
  const BookHeader title_only = parse_book_header("Only a title\n");
  EXPECT_EQ(title_only.title, "Only a title");
  EXPECT_FALSE(title_only.speed);
  EXPECT_FALSE(title_only.options);
}

// Numbers are split at spaces only, so "03-5678,,9" keeps its commas as one number. A run of
// spaces counts as one gap, a fifth number is dropped, the speed is lower-cased, and an empty name
// becomes kNoName.
TEST(PhoneBookFile, EntryHeaderFields) {
  struct Case {
    std::string line, name, speed;
    std::array<std::string, 4> numbers;
    bool reliable;
  };
  const std::string long_name(40, 'n');
  const std::vector<Case> cases = {
      {"Host,2400MNP,03-1234 03-5678,,9\n", "Host", "2400mnp", {"03-1234", "03-5678,,9", "", ""}, true},
      {",9600,123\n", std::string(kNoName), "9600", {"123", "", "", ""}, false},
      {"A,1200arq,1  2 3 4 5\n", "A", "1200arq", {"1", "2", "3", "4"}, true},
      {long_name + ",300\n", std::string(31, 'n'), "300", {"", "", "", ""}, false},
      {"NoSpeed\n", "NoSpeed", "", {"", "", "", ""}, false},
      {"B,2400hst,TNC\r\n", "B", "2400hst", {"TNC", "", "", ""}, true},
  };
  for (const Case& c : cases) {
    const EntryHeader e = parse_entry_header(c.line);
    EXPECT_EQ(e.name, c.name) << c.line;
    EXPECT_EQ(e.speed, c.speed) << c.line;
    EXPECT_EQ(e.numbers, c.numbers) << c.line;
    EXPECT_EQ(speed_is_reliable(e.speed), c.reliable) << c.line;
  }
  // A name cut at 31 bytes keeps a double-byte character whole.
  const std::string kanji_name = std::string(30, 'a') + "\x93\x64" + ",2400\n";
  // The lead byte would be the 31st and the trail byte the 32nd, so the name stops at 30 instead
  // of ending in half a character.
  EXPECT_EQ(parse_entry_header(kanji_name).name, std::string(30, 'a'));
  EXPECT_EQ(leading_speed("2400mnp"), 2400u);
  EXPECT_FALSE(leading_speed("mnp"));
}

// The caller owns the returned handle and wraps it in a FilePtr. Binary mode hands the bytes over
// unchanged.
std::FILE* text_file(TempDir& dir, const std::string& text) {
  dir.file("BOOK.DAT", text);
  return std::fopen((dir / "BOOK.DAT").c_str(), "rb");
}

// The first block is the book's own head and gets no index. An ID is lower-cased and cut to eight
// characters, so "Alpha1234" is kept as "alpha123"; a block without an ID line is keyed by its
// host name. Extra empty lines add no block, since an index has to match the entry's position in
// the book.
TEST(PhoneBookFile, BbsIdTableBlocksAndKeys) {
  TempDir dir;
  std::string text = "Title,2400\nset a=1\n#\nset b=2\n\n";
  text += "#Alpha1234  first\nAlpha host,2400,1\n\n\n";
  text += "beta,2400,2\n;comment\n\n";
  text += "#idonly\n\n";  // an ID line and nothing else still counts as a block
  text += "#alpha\nSecond alpha,2400,3\n";
  FilePtr f(text_file(dir, text));
  const BbsIdTable t = read_bbs_id_table(f.get());
  ASSERT_EQ(t.ids, (std::vector<std::string>{"alpha123", "beta", "idonly", "alpha"}));
  EXPECT_EQ(t.find("ALPHA123"), 0);
  EXPECT_EQ(t.find("alpha123xyz"), 0);  // nine or more characters: the first eight count
  // The comparison is of whole keys, not of beginnings: "alpha" passes over "alpha123" at 0 and
  // finds block 3.
  EXPECT_EQ(t.find("alpha"), 3);
  EXPECT_EQ(t.find("gamma"), -1);
}

// Of the 93 blocks id0 to id92 the last is dropped without an error, so id91 at index 91 is the
// highest that can be found.
TEST(PhoneBookFile, BbsIdTableHoldsNinetyTwoBlocks) {
  TempDir dir;
  std::string text = "T\n\n";
  for (int n = 0; n < 93; ++n) text += "#id" + std::to_string(n) + "\nHost,2400,1\n\n";
  FilePtr f(text_file(dir, text));
  const BbsIdTable t = read_bbs_id_table(f.get());
  EXPECT_EQ(t.ids.size(), 92u);
  EXPECT_EQ(t.find("id91"), 91);
  EXPECT_EQ(t.find("id92"), -1);
}

TEST(PhoneBookFile, LongAndBinaryLinesKeepBlocksApart) {
  TempDir dir;
  // A line of exactly 255 characters and one of 300: neither leaves a
  // phantom empty line or a second line behind.
  std::string text = "T\n\n#one\n" + std::string(255, 'x') + "\n" + std::string(300, 'y') + "\n\n";
  const char binary[] = "#two\n\x01\x02\xff\x80 binary\0bytes\n\n";
  // The explicit length keeps the NUL inside the text, where a plain C string would end, and
  // leaves out only the terminator of the literal.
  text += std::string(binary, sizeof binary - 1);
  text += "#three\nHost,2400,1\n";
  FilePtr f(text_file(dir, text));
  EXPECT_EQ(read_bbs_id_table(f.get()).ids, (std::vector<std::string>{"one", "two", "three"}));
}

// A phone book on disk with one entry whose line after the header is given.
struct StampFixture {
  TempDir dir;
  TimeZone zone;
  // Built from zone, so zone has to be declared before it.
  DosFiles files{zone};
  std::string head = "T,2400\n\nHost,2400,1\n";
  // Byte position of the line after the entry header, where the stamp is to go.
  long offset = 0;
  BookStamp stamp;

  StampFixture() { files.set_root(dir.path()); }
  // Replaces QXV.DAT with the head, the line under test and the rest. The stamp has to be taken
  // last, after the file time is set, or it would not describe the file that the test goes on to
  // use.
  void make(const std::string& body_line, const std::string& rest = "set speed=2400\n#\nsendln\n") {
    dir.file("QXV.DAT", head + body_line + rest);
    offset = static_cast<long>(head.size());
    // A date well in the past, so that the check is of this value.
    const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ::utimensat(AT_FDCWD, (dir / "QXV.DAT").c_str(), times, 0);
    stamp = *book_stamp_of(files, "\\QXV.DAT");
  }
  std::string contents() const {
    std::ifstream in(dir / "QXV.DAT", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

// The stamp overwrites 18 bytes from column 20, counted from the start of the line even when
// spaces come before the semicolon. Nothing is inserted, because later offsets and the file size
// must stay as they are.
TEST(PhoneBookFile, StampGoesOnlyIntoALongCommentLine) {
  struct Case {
    std::string line;
    StampWrite result;
  };
  const std::string comment = ";Host comment       - ----/--/-- --:--  more\n";
  const std::vector<Case> cases = {
      {comment, StampWrite::kWritten},
      {"   " + comment, StampWrite::kWritten},
      {";short comment\n", StampWrite::kNoCommentLine},
      {std::string(";") + std::string(37, 'c') + "\n", StampWrite::kNoCommentLine},  // 39 with its line end
      {std::string(";") + std::string(38, 'c') + "\n", StampWrite::kWritten},        // 40
      // No comment line: a long pre-dial command is left as it is.
      {"sendln \"a long command that reaches past column forty\"\n", StampWrite::kNoCommentLine},
      // A double-byte character across column 20 would be split.
      {std::string(";") + std::string(18, 'c') + "\x93\x64" + std::string(30, 'c') + "\n", StampWrite::kNoCommentLine},
  };
  for (const Case& c : cases) {
    StampFixture fx;
    fx.make(c.line);
    const std::string before = fx.contents();
    // The caller passes the 16 characters of date and time; the leading "- " is added by the write
    // and makes up the 18 bytes.
    EXPECT_EQ(write_stamp_in_place(fx.files, "\\QXV.DAT", fx.offset, fx.stamp, "2026/12/20 13:05"), c.result)
        << c.line;
    std::string expected = before;
    if (c.result == StampWrite::kWritten)
      expected.replace(static_cast<size_t>(fx.offset + kStampColumn), kStampBytes, "- 2026/12/20 13:05");
    // Comparing the whole file shows that a refusal leaves every byte alone and that a write
    // touches nothing beyond its field.
    EXPECT_EQ(fx.contents(), expected) << c.line;
    // The file keeps the date and time it had, and its size.
    EXPECT_EQ(book_stamp_of(fx.files, "\\QXV.DAT"), fx.stamp) << c.line;
  }
}

TEST(PhoneBookFile, StampLeavesAnEditedFileAlone) {
  StampFixture fx;
  fx.make(";Host comment       - ----/--/-- --:--  more\r\n");
  // Edited since it was read, even within the same two seconds: the size tells.
  BookStamp old = fx.stamp;
  old.size -= 1;
  const std::string before = fx.contents();
  EXPECT_EQ(write_stamp_in_place(fx.files, "\\QXV.DAT", fx.offset, old, "2026/12/20 13:05"), StampWrite::kChanged);
  BookStamp other_time = fx.stamp;
  // Flipping the lowest bit gives a different time whatever the value was, with the size still
  // equal, so the time alone must cause the refusal.
  other_time.time.time ^= 1;
  EXPECT_EQ(write_stamp_in_place(fx.files, "\\QXV.DAT", fx.offset, other_time, "2026/12/20 13:05"),
            StampWrite::kChanged);
  // Checked before the successful write below, which does alter the file.
  EXPECT_EQ(fx.contents(), before);
  EXPECT_EQ(write_stamp_in_place(fx.files, "\\NONE.DAT", 0, fx.stamp, "x"), StampWrite::kNoFile);
  // CR LF lines take the stamp the same way.
  EXPECT_EQ(write_stamp_in_place(fx.files, "\\QXV.DAT", fx.offset, fx.stamp, "2026/ 1/ 2 03:04"),
            StampWrite::kWritten);
  EXPECT_NE(fx.contents().find(";Host comment       - 2026/ 1/ 2 03:04  more\r\n"), std::string::npos);
}

// CONNECT 9600 matches although text follows the word, so where one word begins another the longer
// has to win: RINGING gives 11 and not the 4 of RING, CFIET 7 and CFIRT 3 and not the 4 of CFI.
// Case counts, and an echoed command or an empty line gives -1.
TEST(ResultWords, TableOrderDecides) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"CONNECT 9600\r\n", 1}, {"CN\n", 1},          {"BUSY\r\n", 7},      {"CFIET\n", 7},
      {"NO CARRIER\r\n", 3},   {"CFIRT\n", 3},       {"VOICE\n", 12},      {"OK\r\n", 0},
      {"VAL\r\n", 0},          {"RINGING\r\n", 11},  {"RING\r\n", 4},      {"NO DIALTONE\r\n", 4},
      {"NO ANSWER\r\n", 4},    {"HAND SET IN USE\n", 4}, {"ERROR\n", 4},   {"CFI\n", 4},
      {"\r\n", -1},            {"ATDT123\r\n", -1},  {"connect\n", -1},
  };
  for (const auto& [line, code] : cases) EXPECT_EQ(lookup_result_word(line), code) << line;
}

TEST(MultiDialList, RingOrderHeadAndRemoval) {
  MultiDialList l;
  for (int i : {3, 5, 3, 8}) ASSERT_TRUE(l.add(i));
  // Copies the indexes out, so that a result does not depend on records that a later remove takes
  // away.
  auto order = [&l] {
    std::vector<int> v;
    for (const DialRecord* r : l.in_order()) v.push_back(r->index);
    return v;
  };
  EXPECT_EQ(order(), (std::vector<int>{3, 5, 3, 8}));
  // Moves the head without removing anything. The order then starts at 5 and wraps round to the
  // first 3, which is why removing 5 leaves 3, 8, 3.
  l.advance();
  EXPECT_EQ(l.head().index, 5);
  l.remove(5);  // the head goes: the next record is the head
  EXPECT_EQ(order(), (std::vector<int>{3, 8, 3}));
  l.remove(3);  // every record of an index goes
  EXPECT_EQ(order(), (std::vector<int>{8}));
  EXPECT_TRUE(l.contains(8));
  EXPECT_FALSE(l.contains(3));
  l.clear();
  EXPECT_TRUE(l.empty());
  // The same index each time: the limit counts records, not different entries, and clear has given
  // back the full capacity.
  for (size_t n = 0; n < MultiDialList::kMaxRecords; ++n) ASSERT_TRUE(l.add(1));
  EXPECT_FALSE(l.add(1));
}

}  // namespace
}  // namespace tw
