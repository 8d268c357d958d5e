#include <gtest/gtest.h>

#include "display/display_rig.h"
#include "platform/encoding.h"

namespace tw {
namespace {

// What the decoder makes of bytes fed straight to it: single bytes and
// pairs as Shift-JIS text, graph codes as "{XX}", escape openings as "<c>".
std::string decode(DisplayRig& r, std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    const DecodedChar d = r.p.kanji.kanji_decode_byte(static_cast<uint8_t>(ch));
    switch (d.kind) {
      case DecodedChar::kNothing:
      case DecodedChar::kRetry:  // UTF8 only; these tests decode the other codes
        break;
      case DecodedChar::kByte:
        out.push_back(static_cast<char>(d.first));
        break;
      case DecodedChar::kPair:
        out.push_back(static_cast<char>(d.first));
        out.push_back(static_cast<char>(d.second));
        break;
      case DecodedChar::kGraph: {
        char buf[8];
        snprintf(buf, sizeof buf, "{%02X}", d.first);
        out += buf;
        break;
      }
      case DecodedChar::kEscape:
        out += '<';
        out.push_back(static_cast<char>(d.first));
        out += '>';
        break;
    }
  }
  return out;
}

const std::string kGeta = "\x81\xAC";

struct DecodeCase {
  const char* name;
  uint16_t rkanji;
  std::string bytes;
  std::string shown;
  void (*setup)(DisplayRig&) = nullptr;
};

class KanjiDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(KanjiDecode, ShowsWhatTheCodeMeans) {
  const DecodeCase& c = GetParam();
  DisplayRig r;
  r.p.settings.rkanji = c.rkanji;
  if (c.setup) c.setup(r);
  EXPECT_EQ(decode(r, c.bytes), c.shown);
}

void g0_kanji(DisplayRig& r) { r.p.kanji.cs.g[0] = Charset::Kanji; }
void g0_dec(DisplayRig& r) { r.p.kanji.cs.g[0] = Charset::Dec; }

const DecodeCase kDecodeCases[] = {
    {"SjisPair", kCodeSjis, "\x88\x9F" "a", "\x88\x9F" "a"},
    {"SjisLeadThenSpaceIsGeta", kCodeSjis, "\x81\x20" "a", kGeta + "a"},
    {"SjisKana", kCodeSjis, "\xB1", "\xB1"},
    {"SjisDropsBytesThatAreNeitherLeadNorKana", kCodeSjis, "\x80\xA0\xFD\xFE\xFF" "a", "a"},
    {"SjisLeadPutsG0BackToRoman", kCodeSjis, "\x30\x21\x82\xA0\x30", "\x88\x9F\x82\xA0\x30",
     [](DisplayRig& r) {
       r.p.kanji.cs.g[0] = Charset::Kanji;
       r.p.kanji.cs.g[2] = Charset::Kanji;
       r.p.kanji.cs.gl = 2;
       // the first two bytes are a JIS pair through G2: 0x30 0x21 is 亜
     }},
    {"JisPairInG0", kCodeJis, "\x30\x21", "\x88\x9F", g0_kanji},
    // A space (or 0xA0) as second byte of an odd row maps to no trail byte.
    {"JisPairOfNoCharacterIsGeta", kCodeJis, "\x21\x20" "\x23\xA0", kGeta + kGeta, g0_kanji},
    {"JisGrPairThroughG3", kCodeJis, "\xB0\xA1", "\x88\x9F",
     [](DisplayRig& r) { r.p.kanji.cs.gr = 3; }},
    {"JisGrKanaThroughG1", kCodeJis, "\xB1\x31", "\xB1" "1"},
    {"JisSpaceIsAlwaysASpace", kCodeJis, " ", " ", g0_kanji},
    {"JisEightBitControlsOpenSequences", kCodeJis, "\x8E\x8F\x9B", "<N><O><[>"},
    {"JisOtherEightBitBytesAreShownAsThey", kCodeJis, "\x80\xA0", "\x80\xA0"},
    {"EucPair", kCodeEuc, "\xB0\xA1" "a", "\x88\x9F" "a"},
    {"EucKanaAfterSingleShift2", kCodeEuc, "\xB1", "\xB1",
     [](DisplayRig& r) { r.p.kanji.cs.single_shift = 2; }},
    {"EucSingleShift3PairIsGeta", kCodeEuc, "\xA2\xF1" "a", kGeta + "a",
     [](DisplayRig& r) { r.p.kanji.cs.single_shift = 3; }},
    {"EucSingleShiftOpensASequence", kCodeEuc, "\x8E", "<N>"},
    {"Jis7BitSingleShiftUsesG2", kCodeJis, "\x31\x31", "\xB1" "1",
     [](DisplayRig& r) { r.p.kanji.cs.single_shift = 2; }},
    // A C1 byte after a single shift is no character of a 94-character set:
    // it must not reach the console as a control code (0x9B would be ESC).
    {"SingleShiftedC1ByteIsDropped", kCodeJis, "\x9B" "a", "a",
     [](DisplayRig& r) {
       r.p.kanji.cs.single_shift = 2;
       r.p.kanji.cs.g[2] = Charset::Ascii;
     }},
    {"SingleShiftedC1ByteIntoDecIsDropped", kCodeJis, "\x8D" "a", "a",
     [](DisplayRig& r) {
       r.p.kanji.cs.single_shift = 3;
       r.p.kanji.cs.g[3] = Charset::Dec;
     }},
    {"HojoPairIsOneGeta", kCodeJis, "\x30\x21", kGeta,
     [](DisplayRig& r) { r.p.kanji.cs.g[0] = Charset::Hojo; }},
    {"UnuseShowsA6", kCodeJis, "a", "\xA6",
     [](DisplayRig& r) { r.p.kanji.cs.g[0] = Charset::Unuse; }},
    {"KanaSetSetsBit7", kCodeJis, "1", "\xB1",
     [](DisplayRig& r) { r.p.kanji.cs.g[0] = Charset::Kana; }},
    // DEC special graphics: below 0x5F unchanged, 0x5F-0x7E by the table;
    // codes outside 0x20-0x7F are placed into the cell.
    {"DecGraphics", kCodeJis, "AZ^_`jqx~", "AZ^ {EA}{9B}{95}{96}{A5}", g0_dec},
    {"DecControlCodesAreGraphCodes", kCodeJis, "bde", "{09}{0D}{0A}", g0_dec},
    {"DecPrintableResultsAreSingleBytes", kCodeJis, "syz{}", "_<>{87}L", g0_dec},
    // JIS row 8 and Shift-JIS row 0x84 box drawing become the PC-9801's own.
    {"JisBoxDrawingConverted", kCodeJis, "\x28\x21\x28\x40\x28\x41", "\x86\xA2\x86\xE4\x84\xBF",
     g0_kanji},
    {"JisBoxDrawingKept", kCodeJis, "\x28\x21", "\x84\x9F",
     [](DisplayRig& r) {
       g0_kanji(r);
       r.p.settings.rkeiconv = 0;
     }},
    {"SjisBoxDrawingConverted", kCodeSjis, "\x84\x9F\x84\xBE\x84\xBF", "\x86\xA2\x86\xE4\x84\xBF"},
    {"SjisBoxDrawingKept", kCodeSjis, "\x84\x9F", "\x84\x9F",
     [](DisplayRig& r) { r.p.settings.rkeiconv = 0; }},
    {"EucBoxDrawingConverted", kCodeEuc, "\xA8\xA1", "\x86\xA2"},
    {"NoneDecodesShiftJisToo", kCodeNone, "\x88\x9F\xB1" "a", "\x88\x9F\xB1" "a"},
};

INSTANTIATE_TEST_SUITE_P(Cases, KanjiDecode, testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KanjiDecodeTable, SingleBytesGoThroughTheReceiveTablePairsAndGraphCodesDoNot) {
  DisplayRig r;
  r.p.settings.rkanji = kCodeJis;
  r.p.trans.rtrans['a'] = 'b';
  r.p.trans.rtrans[0xB1] = 'k';
  r.p.trans.rtrans[0x21] = '!';  // a JIS trail byte
  r.p.trans.rtrans[0x95] = 'q';  // a graph code
  EXPECT_EQ(decode(r, "a\xB1"), "bk");
  r.p.kanji.cs.g[0] = Charset::Kanji;
  EXPECT_EQ(decode(r, "\x30\x21"), "\x88\x9F");
  r.p.kanji.cs.g[0] = Charset::Dec;
  EXPECT_EQ(decode(r, "q"), "{95}");
}

TEST(KanjiDecodePairs, ResetPairDropsTheHalfReceivedCharacter) {
  DisplayRig r;
  r.p.settings.rkanji = kCodeSjis;
  EXPECT_EQ(decode(r, "\x88"), "");
  EXPECT_TRUE(r.p.kanji.pair_pending());
  r.p.kanji.kanji_reset_pair();
  EXPECT_EQ(decode(r, "\xA0"), "");  // 0xA0 alone is dropped: no pair is open any more
  EXPECT_EQ(decode(r, "a"), "a");
}

TEST(KanjiDecodePairs, ADroppedHojoPairDoesNotSpoilTheNextPair) {
  DisplayRig r;
  r.p.settings.rkanji = kCodeJis;
  r.p.kanji.cs.g[0] = Charset::Hojo;
  EXPECT_EQ(decode(r, "\x30"), "");
  r.p.kanji.kanji_reset_pair();  // a line feed came between the two bytes
  r.p.kanji.cs.g[0] = Charset::Kanji;
  EXPECT_EQ(decode(r, "\x30\x21"), "\x88\x9F");
}

TEST(KanjiAcosSwitch, PDesignatesKanjiQRoman) {
  DisplayRig r;
  r.p.settings.rkanji = kCodeSjis;  // under any receive code
  r.p.kanji.kanji_acos_switch('p');
  EXPECT_EQ(decode(r, "\x30\x21"), "\x88\x9F");
  r.p.kanji.kanji_acos_switch('x');  // dropped, changes nothing
  EXPECT_EQ(r.p.kanji.cs.g[0], Charset::Kanji);
  r.p.kanji.kanji_acos_switch('q');
  EXPECT_EQ(decode(r, "\x30\x21"), "0!");
}

}  // namespace
}  // namespace tw
