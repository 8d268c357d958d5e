// The UTF8 line code: received UTF-8 shown as the program's Shift-JIS (with
// the geta mark for what has none and for each broken sequence), controls
// and escapes as under NONE, characters split across reads and the ring's
// wrap, and typed Shift-JIS sent as UTF-8, checked against iconv.
#include <gtest/gtest.h>
#include <iconv.h>

#include "display/display_rig.h"
#include "display/kanji_tables.h"
#include "platform/charset.h"
#include "platform/encoding.h"
#include "session/terminal_rig.h"

namespace tw {
namespace {

const std::string G = "\x81\xAC";  // the geta mark

struct ReceiveCase {
  const char* name;
  std::string bytes;   // UTF-8 from the host
  std::string stored;  // Shift-JIS as the screen and the scroll-back take it
  void (*setup)(SessionRig&) = nullptr;
};

class Utf8Receive : public testing::TestWithParam<ReceiveCase> {};

TEST_P(Utf8Receive, ShowsTheShiftJisFormOrTheGetaMark) {
  const ReceiveCase& c = GetParam();
  SessionRig r;
  r.p.settings.rkanji = kCodeUtf8;
  if (c.setup) c.setup(r);
  r.receive(c.bytes);
  EXPECT_EQ(r.stored(), c.stored);
}

void keiconv_off(SessionRig& r) { r.p.settings.rkeiconv = 0; }

const ReceiveCase kReceiveCases[] = {
    {"AsciiKanaKanji", "a\xE3\x81\x82\xE6\xBC\xA2\xE5\xAD\x97", "a" + sjis("あ漢字")},
    {"FullWidthFormsGreekCyrillic", "\xEF\xBC\xA1\xCE\xB1\xD0\x96", sjis("ＡαЖ")},
    {"HalfWidthKatakanaIsOneByte", "\xEF\xBD\xB1\xEF\xBE\x9F\xEF\xBD\xA1", "\xB1\xDF\xA1"},
    {"YenSignAndOverlineAreTheJisRomanBytes", "\xC2\xA5\xE2\x80\xBE", "\\~"},
    {"JisFormsOfCp932Marks", "\xE3\x80\x9C\xE2\x88\x92\xC2\xA2", "\x81\x60\x81\x7C\x81\x91"},
    {"NecRowCharacters", "\xE2\x91\xA0\xE3\x8E\x9D", "\x87\x40\x87\x70"},
    // ─ │ ┌ into the box row, as rkeiconv does for JIS; ┄ is only there.
    {"BoxDrawingIntoTheBoxRow", "\xE2\x94\x80\xE2\x94\x82\xE2\x94\x8C\xE2\x94\x84",
     "\x86\xA2\x86\xA4\x86\xAE\x86\xA6"},
    {"BoxDrawingWithoutRkeiconvIsTheJisRow", "\xE2\x94\x80\xE2\x94\x82\xE2\x94\x8C\xE2\x94\x84",
     "\x84\x9F\x84\xA0\x84\xA1\x86\xA6", keiconv_off},
    {"DoubleLineBoxHasNoForm", "\xE2\x95\x90", G},
    {"NoShiftJisForm", "\xC3\xA9\xE4\xB8\x82", G + G},  // é, 丂
    {"FourByteEmojiIsOneGeta", "\xF0\x9F\x98\x80" "a", G + "a"},
    {"C1ControlAsUtf8IsNoControl", "\xC2\x9B" "2J", G + "2J"},
    // Broken UTF-8: one geta mark for each maximal bad subsequence.
    {"StrayContinuationBytes", "\x80\xBF" "a", G + G + "a"},
    {"OverlongTwoBytes", "\xC0\xAF\xC1\xBF", G + G + G + G},
    {"OverlongThreeBytes", "\xE0\x80\xAF", G + G + G},
    {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", G + G + G + G},
    {"Surrogate", "\xED\xA0\x80" "a", G + G + G + "a"},
    {"PastU10FFFF", "\xF4\x90\x80\x80", G + G + G + G},
    {"BytesF5ToFF", "\xF5\xF8\x88\xFE\xFF", G + G + G + G + G},
    {"TruncatedThenAscii", "\xE3\x81" "a", G + "a"},
    {"TruncatedFourThenAscii", "\xF0\x9F\x98" "b", G + "b"},
    {"TruncatedThenANewCharacter", "\xE3\x81\xE3\x81\x82", G + sjis("あ")},
    {"LeadAfterLead", "\xC3\xC3\xA9\xE3\x81\x82", G + G + sjis("あ")},
    // A control code ends a broken character and still acts.
    {"TruncatedThenLineEnd", "\xE3\x81\r\n\x82", G + "\n" + G},
    {"TruncatedThenTab", "\xE2\x94\tx", G + "      x"},
    {"ReceiveTableTakesSingleBytes", "a\xEF\xBD\xB1\xE3\x81\x82",
     "b" "k" + sjis("あ"), [](SessionRig& r) {
       r.p.trans.rtrans['a'] = 'b';
       r.p.trans.rtrans[0xB1] = 'k';
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Receive, testing::ValuesIn(kReceiveCases),
                         [](const auto& info) { return std::string(info.param.name); });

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
  const std::string shown = "a" + sjis("×漢") + G + "\xB1z";
  for (size_t cut = 1; cut < text.size(); ++cut) {
    TerminalRig r;
    r.p.settings.rkanji = kCodeUtf8;
    r.line.after(100).reply(text.substr(0, cut)).after(100).reply(text.substr(cut));
    r.esc_at(1000);
    r.p.term.terminal_loop();
    EXPECT_EQ(r.stored(), shown) << "cut after byte " << cut;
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
    ASSERT_GE(r.stored().size(), shown.size());
    EXPECT_EQ(r.stored().substr(r.stored().size() - shown.size()), shown) << into;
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
        if (d.kind == DecodedChar::kPair) back = {static_cast<char>(d.first), static_cast<char>(d.second)};
      }
      ASSERT_EQ(back, pair) << std::hex << int(j1) << int(j2);
    }
  }
  EXPECT_EQ(characters, 6879);  // the standard's count: a table that came out short fails here
}

}  // namespace
}  // namespace tw
