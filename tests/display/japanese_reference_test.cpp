// Real Japanese text encoded by independent converters (glibc iconv, nkf) is
// received under each receive code and must show as iconv's Shift-JIS of the
// same text; Shift-JIS text sent under JIS and EUC must decode back with them.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "display/host_feed.h"
#include "support/stored_text.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string kTextPath = std::string(TW_SOURCE_DIR) + "/tests/display/data/japanese.txt";

// glibc iconv; an empty result with ok false when the text does not convert.
std::string iconv_text(std::string_view in, const char* from, const char* to, bool* ok = nullptr) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv cannot convert " << from << " to " << to;
    return {};
  }
  std::string out(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv(cd, nullptr, nullptr, &dst, &dst_left);  // back to the initial shift state
  iconv_close(cd);
  if (ok) *ok = r != static_cast<size_t>(-1);
  if (!ok) {
    EXPECT_NE(r, static_cast<size_t>(-1)) << from << " -> " << to;
  }
  out.resize(out.size() - dst_left);
  return out;
}

// nkf over a file of the given bytes.
std::string nkf(const std::string& options, std::string_view in) {
  test::TempDir dir;
  dir.file("in", std::string(in));
  const std::string cmd = "nkf " + options + " " + (dir / "in");
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) {
    ADD_FAILURE() << cmd;
    return out;
  }
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  EXPECT_EQ(pclose(f), 0) << cmd << ": is nkf installed (scripts/setup --test)?";
  return out;
}

std::string with_crlf(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string without_cr(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '\r') out += c;
  return out;
}

std::vector<std::string> lines_of(std::string_view s) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : s) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

// Shift-JIS text as characters (a lead byte and the byte after it are one).
std::vector<std::string> sjis_chars(std::string_view s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<uint8_t>(s[i]);
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    out.emplace_back(s.substr(i, lead && i + 1 < s.size() ? 2 : 1));
    if (lead) ++i;
  }
  return out;
}

char32_t code_point(const std::string& sjis_char) {
  const std::string u = iconv_text(sjis_char, "SHIFT_JIS", "UTF-32LE");
  if (u.size() != 4) return 0;
  return static_cast<char32_t>(static_cast<uint8_t>(u[0]) | static_cast<uint8_t>(u[1]) << 8 |
                               static_cast<uint8_t>(u[2]) << 16);
}

// Compares what was shown with iconv's Shift-JIS, character by character.
// The one difference allowed: with rkeiconv on, a box-drawing character of
// JIS row 8 (Shift-JIS 849F-84BE) is shown as the PC-9801's own box-drawing
// character, whose row 86A2-86ED holds U+2500-U+254B in Unicode order.
// Returns how many characters took that rule.
int expect_same_text(const std::string& expected, const std::string& shown, bool keiconv,
                     const std::string& where) {
  const std::vector<std::string> e = lines_of(expected), s = lines_of(shown);
  EXPECT_EQ(s.size(), e.size()) << where;
  int boxes = 0;
  for (size_t n = 0; n < std::min(e.size(), s.size()); ++n) {
    const auto ec = sjis_chars(e[n]), sc = sjis_chars(s[n]);
    EXPECT_EQ(sc.size(), ec.size()) << where << " line " << n + 1;
    for (size_t i = 0; i < std::min(ec.size(), sc.size()); ++i) {
      if (ec[i] == sc[i]) continue;
      const bool row8 = ec[i].size() == 2 && ec[i][0] == '\x84' &&
                        static_cast<uint8_t>(ec[i][1]) >= 0x9F &&
                        static_cast<uint8_t>(ec[i][1]) <= 0xBE;
      if (keiconv && row8) {
        const char32_t u = code_point(ec[i]);
        const std::string pc{'\x86', static_cast<char>(0xA2 + (u - 0x2500))};
        EXPECT_EQ(sc[i], pc) << where << " line " << n + 1 << " char " << i + 1;
        ++boxes;
        continue;
      }
      ADD_FAILURE() << where << " line " << n + 1 << " char " << i + 1;
    }
  }
  return boxes;
}

// Line by line, so that a failure names the line instead of the whole text.
void expect_same_lines(const std::string& got, const std::string& want, const std::string& where) {
  const auto g = lines_of(got), w = lines_of(want);
  EXPECT_EQ(g.size(), w.size()) << where;
  for (size_t n = 0; n < std::min(g.size(), w.size()); ++n)
    EXPECT_EQ(g[n], w[n]) << where << " line " << n + 1;
}

struct Received {
  std::string shown;   // what the scroll-back store kept, CRs taken out
  std::string screen;  // the rows left on the screen, as read back
};

Received receive(uint16_t rkanji, bool keiconv, const std::string& line_bytes) {
  DisplayRig r;
  HostFeed host(r.p);
  Received out;
  r.p.scroll.scroll_open(ScrollStore::Kind::Plain, 1000);  // kilobytes
  r.p.settings.rkanji = rkanji;
  r.p.settings.rkeiconv = keiconv;
  r.p.kanji.kanji_reset();
  host.send(line_bytes);
  out.shown = without_cr(stored_text(r.p.scroll));
  for (int row = 0; row < r.p.settings.lines - 1; ++row)
    out.screen += r.p.con.vram_read_row(row) + "\n";
  return out;
}

struct Source {
  const char* name;
  uint16_t rkanji;
  std::string (*encode)(const std::string& utf8);
};

const Source kSources[] = {
    {"JisByNkf", kCodeJis, [](const std::string& t) { return nkf("-j -x", t); }},
    {"JisByIconv", kCodeJis, [](const std::string& t) { return iconv_text(t, "UTF-8", "ISO-2022-JP-3"); }},
    {"EucByIconv", kCodeEuc, [](const std::string& t) { return iconv_text(t, "UTF-8", "EUC-JP"); }},
    {"EucByNkf", kCodeEuc, [](const std::string& t) { return nkf("-e -x", t); }},
    {"SjisByIconv", kCodeSjis, [](const std::string& t) { return iconv_text(t, "UTF-8", "SHIFT_JIS"); }},
    {"SjisByNkf", kCodeSjis, [](const std::string& t) { return nkf("-s -x", t); }},
};

class JapaneseReceive : public testing::TestWithParam<Source> {};

TEST_P(JapaneseReceive, ShowsIconvsShiftJisOfTheText) {
  const Source& src = GetParam();
  const std::string text = read_file(kTextPath);
  ASSERT_GT(text.size(), 3000u);
  const std::string expected = iconv_text(text, "UTF-8", "SHIFT_JIS");
  const std::string line = with_crlf(src.encode(text));
  for (bool keiconv : {false, true}) {
    const std::string where = std::string(src.name) + (keiconv ? " rkeiconv on" : " rkeiconv off");
    const Received got = receive(src.rkanji, keiconv, line);
    const int boxes = expect_same_text(expected, got.shown, keiconv, where);
    // The text holds every box-drawing character of JIS row 8 at least once.
    if (keiconv) {
      EXPECT_GE(boxes, 32) << where;
    }
    // The screen keeps the last 23 lines, and the cursor's empty row.
    const auto e = lines_of(expected);
    std::string tail;
    for (size_t n = e.size() - 23; n < e.size(); ++n) tail += e[n] + "\n";
    expect_same_text(tail + "\n", got.screen, keiconv, where + " (screen)");
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, JapaneseReceive, testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

// Characters the host's code has and Shift-JIS has not (JIS X 0212) are
// shown as one geta mark each.
TEST(JapaneseReceiveOutsideShiftJis, SupplementaryKanjiIsOneGetaMark) {
  const std::string text = "a丂b\n";  // U+4E02 is in JIS X 0212 only
  bool ok = true;
  iconv_text(text, "UTF-8", "SHIFT_JIS", &ok);
  ASSERT_FALSE(ok) << "the character must be outside Shift-JIS for this test";
  struct Case {
    const char* code;
    uint16_t rkanji;
  };
  for (const Case c : {Case{"EUC-JP", kCodeEuc}, Case{"ISO-2022-JP-2", kCodeJis}}) {
    const Received got = receive(c.rkanji, true, with_crlf(iconv_text(text, "UTF-8", c.code)));
    EXPECT_EQ(got.shown, "a\x81\xAC" "b\n") << c.code;
  }
}

// Shift-JIS text sent under JIS and EUC, captured from the line and decoded
// by iconv or nkf, gives the text back.
TEST(JapaneseSend, DecodesBackToTheSameText) {
  const std::string text = read_file(kTextPath);
  const std::string sjis_text = with_crlf(iconv_text(text, "UTF-8", "SHIFT_JIS"));
  // What the receive side showed (PC-9801 box drawing, rkeiconv on) goes
  // back as JIS row 8 with skeiconv on.
  const std::string shown = with_crlf(receive(kCodeSjis, true, sjis_text).shown);
  ASSERT_NE(shown, sjis_text);
  struct Case {
    const char* name;
    uint16_t skanji;
    bool announce_a;  // the host sent ESC SP A: kana by ESC ( I instead of SO/SI
    std::string (*decode)(const std::string& line);
  };
  const Case cases[] = {
      {"JisDecodedByNkf", kCodeJis, false, [](const std::string& l) { return nkf("-J -w -x", l); }},
      {"JisAfterAnnouncerDecodedByIconv", kCodeJis, true,
       [](const std::string& l) { return iconv_text(l, "ISO-2022-JP-3", "UTF-8"); }},
      {"EucDecodedByIconv", kCodeEuc, false,
       [](const std::string& l) { return iconv_text(l, "EUC-JP", "UTF-8"); }},
      {"EucDecodedByNkf", kCodeEuc, false, [](const std::string& l) { return nkf("-E -w -x", l); }},
  };
  for (const Case& c : cases) {
    for (const std::string* in : {&sjis_text, &shown}) {
      DisplayRig r;
      HostFeed host(r.p);
      r.p.settings.skanji = c.skanji;
      if (c.announce_a) host.send("\x1B A");
      r.send(*in);
      expect_same_lines(without_cr(c.decode(r.line)), text,
                        std::string(c.name) + (in == &shown ? " (PC-9801 box drawing)" : ""));
    }
  }
}

}  // namespace
}  // namespace tw
