// The UTF8 line code: received UTF-8 shown as the program's Shift-JIS (with
// the geta mark for what has none and for each broken sequence), controls
// and escapes as under NONE, characters split across reads and the ring's
// wrap, and typed Shift-JIS sent as UTF-8, checked against iconv.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>

#include "display/display_rig.h"
#include "display/kanji_tables.h"
#include "platform/charset.h"
#include "platform/encoding.h"
#include "session/terminal_rig.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

const std::string G = "\x81\xAC";  // the geta mark

struct ReceiveCase {
  const char* name;
  std::string bytes;  // UTF-8 from the host
  std::string shown;  // UTF-8: the screen row, and the scroll-back's text
  int columns;        // the columns it takes, as wcwidth counts them
  void (*setup)(SessionRig&) = nullptr;
};

class Utf8Receive : public testing::TestWithParam<ReceiveCase> {};

// What the scroll-back keeps, read as its viewer and a UTF-8 log read it.
std::string stored_utf8(const SessionRig& r) { return r.m.vram.gaiji.to_utf8(r.stored()); }

TEST_P(Utf8Receive, TakesTheColumnsAUtf8HostCounts) {
  const ReceiveCase& c = GetParam();
  SessionRig r;
  r.p.settings.rkanji = kCodeUtf8;
  if (c.setup) c.setup(r);
  r.receive(c.bytes);
  EXPECT_EQ(r.row(1), c.shown);
  EXPECT_EQ(r.x(), c.columns + 1);
  EXPECT_EQ(stored_utf8(r), c.shown);
}

void keiconv_off(SessionRig& r) { r.p.settings.rkeiconv = 0; }

const ReceiveCase kReceiveCases[] = {
    {"AsciiKanaKanji", "a\xE3\x81\x82\xE6\xBC\xA2\xE5\xAD\x97", "aあ漢字", 7},
    {"FullWidthFormWideGreekAndCyrillicNarrow", "\xEF\xBC\xA1\xCE\xB1\xD0\x96", "ＡαЖ", 4},
    {"HalfWidthKatakana", "\xEF\xBD\xB1\xEF\xBE\x9F\xEF\xBD\xA1", "ｱﾟ｡", 3},
    {"YenSignAndOverlineAreTheJisRomanBytes", "\xC2\xA5\xE2\x80\xBE", "\\~", 2},
    // 〜 is wide and shown as the Shift-JIS mark; − and ¢ are narrow.
    {"JisFormsOfCp932Marks", "\xE3\x80\x9C\xE2\x88\x92\xC2\xA2", "～−¢", 4},
    {"NecRowCircledDigitNarrowUnitWide", "\xE2\x91\xA0\xE3\x8E\x9D", "①㎝", 3},
    {"SymbolsNarrowPostalMarkWide", "※〒◎○●△□■→", "※〒◎○●△□■→", 10},
    {"BoxDrawingOneColumnEach", "┌─┬─┐│┄═╋", "┌─┬─┐│┄═╋", 9},
    {"BoxDrawingWithoutRkeiconv", "┌─┐", "┌─┐", 3, keiconv_off},
    {"BoxBeforeKanji", "┌──┐ 罫線", "┌──┐ 罫線", 9},
    {"NoShiftJisFormNarrowAndWide", "\xC3\xA9\xE4\xB8\x82", "é丂", 3},
    {"EmojiTwoColumns", "\xF0\x9F\x98\x80" "a", "😀a", 3},
    {"PrivateUseIsACharacterOfItsOwn", "\xEE\x80\x80" "a", "\xEE\x80\x80" "a", 2},
    {"CombiningMarkIsDropped", "e\xCC\x81x", "ex", 2},
    {"ZeroWidthJoinerAndVariationSelectorDropped", "\xF0\x9F\x98\x80\xE2\x80\x8D\xE2\x9D\xA4\xEF\xB8\x8F" "a",
     "😀❤a", 4},
    {"ZeroWidthSpaceDropped", "a\xE2\x80\x8B" "b", "ab", 2},
    {"UnprintableIsOneReplacementCharacter", "\xC2\x9B" "2J\xCD\xB8", "\uFFFD2J\uFFFD", 4},
    // Broken UTF-8: one geta mark for each maximal bad subsequence.
    {"StrayContinuationBytes", "\x80\xBF" "a", "〓〓a", 5},
    {"OverlongTwoBytes", "\xC0\xAF\xC1\xBF", "〓〓〓〓", 8},
    {"OverlongThreeBytes", "\xE0\x80\xAF", "〓〓〓", 6},
    {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", "〓〓〓〓", 8},
    {"Surrogate", "\xED\xA0\x80" "a", "〓〓〓a", 7},
    {"PastU10FFFF", "\xF4\x90\x80\x80", "〓〓〓〓", 8},
    {"BytesF5ToFF", "\xF5\xF8\x88\xFE\xFF", "〓〓〓〓〓", 10},
    {"TruncatedThenAscii", "\xE3\x81" "a", "〓a", 3},
    {"TruncatedFourThenAscii", "\xF0\x9F\x98" "b", "〓b", 3},
    {"TruncatedThenANewCharacter", "\xE3\x81\xE3\x81\x82", "〓あ", 4},
    {"LeadAfterLead", "\xC3\xC3\xA9\xE3\x81\x82", "〓éあ", 5},
    {"TruncatedThenTab", "\xE2\x94\tx", "〓      x", 9},
    {"ReceiveTableTakesSingleBytes", "a\xEF\xBD\xB1\xE3\x81\x82", "bkあ", 4, [](SessionRig& r) {
       r.p.trans.rtrans['a'] = 'b';
       r.p.trans.rtrans[0xB1] = 'k';
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Receive, testing::ValuesIn(kReceiveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The columns of what the host sends are the columns `wc -L` counts in a
// UTF-8 locale (glibc's wcwidth, as every full-screen program on the host).
std::string wc_columns(const test::TempDir& dir, const std::string& text) {
  const std::string path = dir / "text";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return "no file";
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  const std::string cmd = "LANG=C.UTF-8 LC_ALL=C.UTF-8 timeout 10 wc -L < '" + path + "'";
  std::FILE* wc = popen(cmd.c_str(), "r");
  if (wc == nullptr) return "no wc";
  char buf[32] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, wc);
  pclose(wc);
  std::string out(buf, n);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

TEST(Utf8Receive, ColumnsAreWhatWcCountsOnTheHost) {
  const char* const kTexts[] = {
      "┌─┬─┐ │x│", "┌──┐ 罫線", "① ② ③ ※ 〒 ◎ ○ ● △ □ ■ ◆ ★", "→←↑↓⇒⇔", "αβγ ΑΩ ЖЯж",
      "日本語のテキスト、ｶﾀｶﾅ", "ＡＢＣ１２３　全角", "😀🎉👍 emoji", "e\u0301 a\u0308 combining", "zero\u200Bwidth",
      "Latin: café naïve ß ø", "±×÷°′″§¶", "〜−‖¢£¬", "𠮷野家 𩸽", "\uE000\uE001 private", "½ ¼ ™ ©®",
  };
  test::TempDir dir;
  for (const char* text : kTexts) {
    SessionRig r;
    r.p.settings.rkanji = kCodeUtf8;
    r.receive(text);
    EXPECT_EQ(std::to_string(r.x() - 1), wc_columns(dir, text)) << text;
  }
}

// What the logs keep of a UTF-8 host's characters: the text itself in a
// UTF-8 log, the Shift-JIS stand-ins (the geta mark for none) in another.
TEST(Utf8Receive, LogsKeepTheCharactersOrTheirShiftJisForms) {
  const std::string host = "┌─┐①😀é あ\r\n";
  for (const bool utf8_files : {false, true}) {
    SessionRig r;
    r.p.settings.rkanji = kCodeUtf8;
    r.p.state.utf8_files = utf8_files;
    r.p.settings.binlog = 0;  // a text log (the file stays as it was opened): a UTF-8 one is converted
    r.receive(host);
    const std::string sjis_form = "\x86\xAE\x86\xA2\x86\xB2\x87\x40" + G + G + " " + sjis("あ") + "\n";
    EXPECT_EQ(r.logged(), utf8_files ? "┌─┐①😀é あ\n" : sjis_form) << utf8_files;
  }
}

// A control code ends a broken character and still acts.
TEST(Utf8Receive, TruncatedThenLineEnd) {
  SessionRig r;
  r.p.settings.rkanji = kCodeUtf8;
  r.receive("\xE3\x81\r\n\x82");
  EXPECT_EQ(r.stored(), G + "\n" + G);
}

TEST(Utf8Receive, EscapeAfterABrokenCharacterIsStillASequence) {
  SessionRig r;
  r.p.settings.rkanji = kCodeUtf8;
  r.receive("\xE3\x81\x1B[7mA\x1B[0m\xE3\x81\x1B[3;5HB");
  EXPECT_EQ(r.stored(), G + "A" + G + "B");
  EXPECT_EQ(r.row(1), "〓A〓");
  EXPECT_EQ(r.row(3), "    B");
  EXPECT_EQ(r.p.vt.unrecognised().size(), 0);
}

// The same controls, sequences and ASCII under UTF8 as under NONE: cursor
// addressing, tab, backspace, SGR, DEC line drawing by designation.
TEST(Utf8Receive, ControlsAndEscapesActAsUnderNone) {
  const std::string host =
      "ab\x1B[2;5Hc\td\bE\x1B[1;33m-\x1B[m\x1B(0qx\x1B(B!\r\n\x1B[?5h\x1B[4;1Hz\x07\x1B[99z";
  SessionRig none, utf8;
  none.p.settings.rkanji = kCodeNone;
  utf8.p.settings.rkanji = kCodeUtf8;
  none.receive(host);
  utf8.receive(host);
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(utf8.row(row), none.row(row)) << row;
  EXPECT_EQ(utf8.x(), none.x());
  EXPECT_EQ(utf8.y(), none.y());
  EXPECT_EQ(utf8.stored(), none.stored());
  EXPECT_EQ(utf8.p.settings.reverse, 1);
}

TEST(Utf8Receive, LogsAndCountersSeeWhatTheySeeForTheOtherCodes) {
  const std::string host = "\xE3\x81\x82\xE2\x94\x80x\r\n";
  for (const uint16_t raw : {0, 1}) {
    SessionRig r;
    r.p.settings.rkanji = kCodeUtf8;
    r.p.settings.rawlog = raw;
    r.receive(host);
    EXPECT_EQ(r.logged(), raw ? host : sjis("あ") + "\x86\xA2x\n") << raw;
    EXPECT_EQ(r.p.pump.counters.at(0xE3), 1);
    EXPECT_EQ(r.p.pump.counters.at(0x82), 1);
    EXPECT_EQ(r.p.pump.counters.at(0x81), 1);
  }
}

TEST(Utf8Receive, TheCodeSetSettingDropsAHalfCharacter) {
  SessionRig r;
  r.p.settings.rkanji = kCodeUtf8;
  r.receive("\xE3\x81");
  r.p.kanji.kanji_reset();
  r.receive("\x82" "a");
  EXPECT_EQ(r.stored(), G + "a");  // the continuation alone is broken
}

// Host text in reads split at every byte, and placed so that every byte
// boundary of a 4-byte character falls on the receive ring's wrap.
TEST(Utf8Receive, CharactersSplitAcrossReadsAndTheRingsWrapComeOutWhole) {
  const std::string text = "a\xC3\x97\xE6\xBC\xA2\xF0\x9F\x98\x80\xEF\xBD\xB1z";  // a × 漢 😀 ｱ z
  const std::string shown = "a×漢😀ｱz";
  for (size_t cut = 1; cut < text.size(); ++cut) {
    TerminalRig r;
    r.p.settings.rkanji = kCodeUtf8;
    r.line.after(100).reply(text.substr(0, cut)).after(100).reply(text.substr(cut));
    r.esc_at(1000);
    r.p.term.terminal_loop();
    EXPECT_EQ(r.m.vram.gaiji.to_utf8(r.stored()), shown) << "cut after byte " << cut;
  }
  for (size_t into = 1; into <= 3; ++into) {
    TerminalRig r;
    r.p.settings.rkanji = kCodeUtf8;
    r.p.settings.speed = 9600;
    constexpr size_t kEmojiAt = 6;  // the emoji's first byte in text
    const std::string filler(RxRing::kSize - kEmojiAt - into, 'x');
    r.line.feed(filler + text);
    r.esc_at(60000);
    r.p.term.terminal_loop();
    const std::string stored = r.m.vram.gaiji.to_utf8(r.stored());
    ASSERT_GE(stored.size(), shown.size());
    EXPECT_EQ(stored.substr(stored.size() - shown.size()), shown) << into;
    EXPECT_EQ(r.p.serial.ring().read_pos(), text.size() - kEmojiAt - into) << "wrapped inside the emoji";
  }
}

// --- sending ---

struct SendCase {
  const char* name;
  std::string sjis_text;
  std::string line;  // UTF-8
  void (*setup)(DisplayRig&) = nullptr;
};

class Utf8Send : public testing::TestWithParam<SendCase> {};

TEST_P(Utf8Send, SendsTheUtf8Form) {
  const SendCase& c = GetParam();
  DisplayRig r;
  r.p.settings.skanji = kCodeUtf8;
  if (c.setup) c.setup(r);
  EXPECT_EQ(r.send(c.sjis_text), c.line);
  EXPECT_TRUE(r.paced.empty());
}

const SendCase kSendCases[] = {
    {"AsciiAndKanji", "a" + sjis("漢字") + "\r", "a\xE6\xBC\xA2\xE5\xAD\x97\r"},
    {"HalfWidthKatakana", "\xB1\xDF", "\xEF\xBD\xB1\xEF\xBE\x9F"},
    {"BackslashStaysBackslash", "\\~", "\\~"},
    {"JisBoxRow", "\x84\x9F", "\xE2\x94\x80"},
    {"BoxRowBackToTheBoxBlock", "\x86\xA2\x86\xED", "\xE2\x94\x80\xE2\x95\x8B"},
    {"BoxRowWithoutSkeiconvIsTheGeta", "\x86\xA2", "\xE3\x80\x93",
     [](DisplayRig& r) { r.p.settings.skeiconv = 0; }},
    {"PairOfNoCharacterIsTheGeta", "\x85\x40", "\xE3\x80\x93"},
    {"ByteOfNoCharacterIsTheGeta", "\x80\xA0", "\xE3\x80\x93\xE3\x80\x93"},
    {"SendTableTakesSingleBytes", "a\xB1", "b\xEF\xBE\x80",
     [](DisplayRig& r) {
       r.p.trans.strans['a'] = 'b';
       r.p.trans.strans[0xB1] = 0xC0;
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Send, testing::ValuesIn(kSendCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A user-defined character (a UTF-8 host's, or typed) goes to a UTF-8 host as
// the character it holds; any other code gets its Shift-JIS stand-in, or
// nothing when Shift-JIS has none.
TEST(Utf8Send, AUserDefinedCharacterGoesAsItselfOrAsItsStandIn) {
  const struct {
    char32_t cp;
    int columns;
    uint16_t stand_in;
    uint16_t skanji;
    std::string line;
  } cases[] = {
      {U'😀', 2, 0, kCodeUtf8, "\xF0\x9F\x98\x80"},
      {U'〜', 2, 0x8160, kCodeUtf8, "\xE3\x80\x9C"},
      {U'─', 1, 0x86A2, kCodeUtf8, "\xE2\x94\x80"},
      {U'😀', 2, 0, kCodeSjis, ""},
      {U'〜', 2, 0x8160, kCodeSjis, "\x81\x60"},
      {U'〜', 2, 0x8160, kCodeEuc, "\xA1\xC1"},
      {U'─', 1, 0x86A2, kCodeSjis, "\x84\x9F"},  // the box row as skeiconv sends it
      {U'é', 1, 0, kCodeJis, ""},
  };
  for (const auto& c : cases) {
    DisplayRig r;
    r.p.settings.skanji = c.skanji;
    const uint16_t code = r.m.vram.gaiji.intern(c.cp, c.columns, c.stand_in);
    const std::string pair{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    EXPECT_EQ(r.send(pair + "a"), c.line + "a") << static_cast<uint32_t>(c.cp) << " code " << c.skanji;
  }
}

std::string iconv_one(std::string_view in, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out(16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || src_left != 0) return {};
  out.resize(out.size() - dst_left);
  return out;
}

// Every character of JIS X 0208 (as iconv's SHIFT_JIS defines the set) sent
// as UTF-8 is what iconv makes of it, goes back to the same pair through
// iconv's CP932, and comes back as the same pair through our own decoder.
TEST(Utf8Send, WholeJisX0208TableRoundTripsThroughIconv) {
  DisplayRig r;
  r.p.settings.skanji = kCodeUtf8;
  r.p.settings.rkanji = kCodeUtf8;
  r.p.settings.rkeiconv = 0;
  int characters = 0;
  for (uint8_t j1 = 0x21; j1 <= 0x74; ++j1) {
    for (uint8_t j2 = 0x21; j2 <= 0x7E; ++j2) {
      const charset::Pair s = charset::to_sjis(j1, j2);
      const std::string pair{static_cast<char>(s.first), static_cast<char>(s.second)};
      if (iconv_one(pair, "SHIFT_JIS", "UTF-8").empty()) continue;  // no character there
      ++characters;
      const std::string sent = r.send(pair);
      ASSERT_EQ(sent, iconv_one(pair, "CP932", "UTF-8")) << std::hex << int(j1) << int(j2);
      ASSERT_EQ(iconv_one(sent, "UTF-8", "CP932"), pair) << std::hex << int(j1) << int(j2);
      std::string back;
      for (char ch : sent) {
        const DecodedChar d = r.p.kanji.kanji_decode_byte(static_cast<uint8_t>(ch));
        // A one-column character comes back as a user-defined one whose
        // stand-in is the pair.
        if (d.kind != DecodedChar::kPair) continue;
        const uint16_t w = r.m.vram.gaiji.stand_in(d.first, d.second);
        back = {static_cast<char>(w >> 8), static_cast<char>(w & 0xFF)};
      }
      ASSERT_EQ(back, pair) << std::hex << int(j1) << int(j2);
    }
  }
  EXPECT_EQ(characters, 6879);  // the standard's count: a table that came out short fails here
}

}  // namespace
}  // namespace tw
