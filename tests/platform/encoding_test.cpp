// Shift-JIS <-> UTF-8 by the built-in tables against the system's iconv,
// worked one character at a time with the same fallbacks: every byte and
// pair, every code point, and malformed UTF-8.
#include "platform/encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "platform/linux/glyphs.h"

namespace tw {
namespace {

class Reference {
 public:
  Reference()
      : to_utf8_(iconv_open("UTF-8", "CP932")),
        to_cp932_(iconv_open("CP932", "UTF-8")),
        to_jis_(iconv_open("SHIFT_JIS", "UTF-8")) {}
  ~Reference() {
    for (iconv_t cd : {to_utf8_, to_cp932_, to_jis_})
      if (cd != kNone) iconv_close(cd);
  }
  bool usable() const { return to_utf8_ != kNone && to_cp932_ != kNone && to_jis_ != kNone; }

  std::string sjis(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      if (static_cast<unsigned char>(text[i]) < 0x80) {
        out += text[i++];
        continue;
      }
      if (one(to_cp932_, text, i, out) || one(to_jis_, text, i, out)) continue;
      i += std::min(text.size() - i, utf8_len(static_cast<unsigned char>(text[i])));
      out += '?';
    }
    return out;
  }
  std::string utf8(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      if (static_cast<unsigned char>(text[i]) < 0x80) {
        out += text[i++];
        continue;
      }
      if (one(to_utf8_, text, i, out)) continue;
      ++i;
      out += "\xEF\xBF\xBD";
    }
    return out;
  }

 private:
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
  static size_t utf8_len(unsigned char c) {
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
  }
  // The shortest prefix of up to four bytes at i that converts whole.
  static bool one(iconv_t cd, const std::string& text, size_t& i, std::string& out) {
    for (size_t n = 1; n <= 4 && i + n <= text.size(); ++n) {
      char buf[16];
      char* ip = const_cast<char*>(text.data() + i);
      size_t il = n, ol = sizeof buf;
      char* op = buf;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0) {
        out.append(buf, sizeof buf - ol);
        i += n;
        return true;
      }
    }
    return false;
  }
  iconv_t to_utf8_, to_cp932_, to_jis_;
};

std::string utf8_of(char32_t cp) {
  std::string s;
  glyphs::append_utf8(s, cp);
  return s;
}

TEST(Encoding, EveryShiftJisByteAndPairConvertsAsIconvDoes) {
  Reference ref;
  if (!ref.usable()) GTEST_SKIP() << "no CP932 converter in iconv";
  int differ = 0;
  for (int a = 0x80; a <= 0xFF; ++a) {
    // Alone, at the end of the text, and before every second byte.
    std::vector<std::string> texts{std::string(1, static_cast<char>(a)), std::string{static_cast<char>(a), 'A'}};
    for (int b = 0x00; b <= 0xFF; ++b) texts.push_back(std::string{static_cast<char>(a), static_cast<char>(b), 'z'});
    for (const std::string& t : texts) {
      if (utf8(t) == ref.utf8(t)) continue;
      if (++differ <= 5) ADD_FAILURE() << std::hex << a << " " << (t.size() > 1 ? static_cast<unsigned char>(t[1]) : 0);
    }
  }
  EXPECT_EQ(differ, 0);
}

TEST(Encoding, EveryCodePointConvertsAsIconvDoes) {
  Reference ref;
  if (!ref.usable()) GTEST_SKIP() << "no CP932 converter in iconv";
  int differ = 0;
  const auto check = [&](char32_t cp) {
    const std::string t = "a" + utf8_of(cp) + "b";
    if (sjis(t) != ref.sjis(t) && ++differ <= 5) ADD_FAILURE() << std::hex << static_cast<unsigned>(cp);
  };
  for (char32_t cp = 0x80; cp < 0x10000; ++cp)
    if (cp < 0xD800 || cp >= 0xE000) check(cp);
  for (char32_t cp = 0x10000; cp <= 0x10FFFF; cp += 0x3F) check(cp);
  for (char32_t cp = 0xDFF80; cp <= 0xE0100; ++cp) check(cp);  // the language tags, dropped
  EXPECT_EQ(differ, 0);
}

TEST(Encoding, MalformedUtf8BecomesWhatIconvMakesOfIt) {
  Reference ref;
  if (!ref.usable()) GTEST_SKIP() << "no CP932 converter in iconv";
  const std::string cases[] = {
      "\x80",                  // a continuation byte alone
      "\xC3",                  // cut short at the end
      "\xE3\x81",              // three bytes cut short
      "\xE3\x41\x42",          // a lead byte before plain text
      "\xC0\xAF",              // overlong
      "\xE0\x82\xA2",          // overlong of a character that has a code
      "\xED\xA0\x80",          // a surrogate
      "\xF4\x90\x80\x80",      // beyond U+10FFFF
      "\xF8\x88\x80\x80\x80",  // five bytes
      "\xFE\xFF",
      "\xE3\x81\x82\xE3",      // a good character, then one cut short
      "\xEF\xBD\xB1\xC2\xA5",  // half-width katakana, the yen sign
  };
  for (const std::string& c : cases) EXPECT_EQ(sjis(c), ref.sjis(c)) << testing::PrintToString(c);
}

}  // namespace
}  // namespace tw
