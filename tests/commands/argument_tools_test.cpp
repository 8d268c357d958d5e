#include "commands/argument_tools.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"

namespace tw {
namespace {

struct FieldCase {
  const char* src;
  const char* delims;
  std::string field;
  std::string rest;
  size_t pos;
};

class TakeField : public testing::TestWithParam<FieldCase> {};

TEST_P(TakeField, SplitsOneField) {
  const FieldCase& c = GetParam();
  std::string field = "junk", rest = "junk";
  EXPECT_EQ(take_field(c.src, &field, &rest, c.delims), c.pos);
  EXPECT_EQ(field, c.field);
  EXPECT_EQ(rest, c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakeField,
    testing::Values(
        FieldCase{"", ",", "", "", 0},
        FieldCase{"abc", ",", "abc", "", 3},
        // Blanks before the delimiter and at the end go, blanks at the start stay,
        // blanks after the delimiter are skipped.
        FieldCase{"  ab  ,  cd  ", ",", "  ab", "cd  ", 9},
        FieldCase{"ab   ", ",", "ab", "", 5},
        FieldCase{"   ,x", ",", " ", "x", 4},  // the first byte is always kept
        FieldCase{",x", ",", "", "x", 1},
        FieldCase{"a=b=c", "=", "a", "b=c", 2},
        // Double quotes decode escapes and let \" stand inside; after the closing
        // quote blanks, one delimiter and blanks are skipped.
        FieldCase{"\"a\\\"b\\r\"  ,  rest", ",", "a\"b\r", "rest", 13},
        FieldCase{"\"a,b\"xyz", ",", "a,b", "xyz", 5},  // no delimiter: the byte starts the rest
        FieldCase{"\"open\\e", ",", "open\\e", "", 7},  // no closing quote: what was copied
        // Single quotes keep everything as it is.
        FieldCase{"'a\\eb',c", ",", "a\\eb", "c", 7},
        FieldCase{"'x", ",", "x", "", 2}));

TEST(TakeField, FieldAndRestMayBeTheSourceOrMissing) {
  std::string s = "one, two";
  take_field(s, &s, nullptr, ",");
  EXPECT_EQ(s, "one");
  s = "one, two";
  EXPECT_EQ(take_field(s, nullptr, &s, ","), 5u);
  EXPECT_EQ(s, "two");
}

TEST(TakeField, BackslashThatIsASecondByteDoesNotEscapeTheQuote) {
  // 表 is 0x95 0x5C: its second byte is a backslash but must not take the quote.
  const std::string hyo = sjis("表");
  std::string field, rest;
  take_field("\"" + hyo + "\",x", &field, &rest, ",");
  EXPECT_EQ(field, hyo);
  EXPECT_EQ(rest, "x");
}

class TakeFieldRaw : public testing::TestWithParam<FieldCase> {};

TEST_P(TakeFieldRaw, KeepsQuotesAndBackslashes) {
  const FieldCase& c = GetParam();
  std::string field, rest;
  EXPECT_EQ(take_field_raw(c.src, &field, &rest, c.delims), c.pos);
  EXPECT_EQ(field, c.field);
  EXPECT_EQ(rest, c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakeFieldRaw,
    testing::Values(FieldCase{"\"a\\\"b\",  c", ",", "\"a\\\"b\"", "c", 9},
                    FieldCase{"'a,b'x,y", ",", "'a,b'x", "y", 7},
                    FieldCase{"ab  ,c", ",", "ab  ", "c", 5},  // nothing trimmed
                    FieldCase{"\"abc", ",", "\"abc", "", 4},
                    FieldCase{"abc", ",", "abc", "", 3}));

TEST(JoinPieces, JoinsQuotedAndUnquotedPieces) {
  struct {
    const char* text;
    std::string value;
  } cases[] = {
      {"\"ab\"+\"cd\"", "abcd"},
      {"ATZ,\"\\r\"", "ATZ\r"},
      {"\"ATZ\\r\"", "ATZ\r"},
      {".,!?", ".!?"},  // unquoted commas separate pieces and are lost
      {"\".,!?\"", ".,!?"},
      {"a + b", "ab"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string v = "old";
    join_pieces(v, c.text);
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(DecodeEscapes, EveryEscape) {
  struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"\\a\\b\\t\\n\\v\\f\\r\\e", "\a\b\t\n\v\f\r\x1B"},
      {"\\A\\E\\N", "\a\x1B\n"},  // letters in either case
      {"\\\\\\'\\\"\\?", "\\'\"?"},
      {"\\ ", "\xFE"},
      {"\\^c\\^[", std::string("\x03\x1B")},
      {"\\d065\\d7x\\d", std::string("A\x07x") + '\0'},
      {"\\d300", std::string(1, static_cast<char>(300 % 256))},
      {"\\x41\\x7\\X4a1", "A\x07J1"},
      {"\\q\\$", "q$"},  // any other byte stands for itself
      {"end\\", "end"},
  };
  for (auto& c : cases) {
    std::string t = c.in;
    decode_escapes(t);
    EXPECT_EQ(t, c.out) << c.in;
  }
}

TEST(DecodeEscapes, DoubleByteCharacterIsCopiedUnchanged) {
  std::string t = sjis("表") + "\\n";
  decode_escapes(t);
  EXPECT_EQ(t, sjis("表") + "\n");
}

TEST(ShowCodes, DisplayForms) {
  struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"\a\b\t\n\r\x1B", "\\a\\b\\t\\n\\r\\e"},
      {"\\", "\\\\"},
      {"\x0C\x1A", "\\^L\\^Z"},
      {std::string(1, '\0'), "\\^@"},
      {"\x7F\xF8\xFF", "\\x07F\\x0F8\\x0FF"},
      {"a\xA1", "a\xA1"},
      {sjis("、。"), sjis("、。")},
  };
  for (auto& c : cases) {
    std::string out;
    EXPECT_EQ(show_codes(out, c.in), c.out);
  }
}

}  // namespace
}  // namespace tw
