#include <gtest/gtest.h>

#include "display/display_rig.h"
#include "platform/encoding.h"

namespace tw {
namespace {

// Announcers a host may send, as their effect on the send invocations.
void announce_a(CodeSet& cs) {  // ESC SP A: only G0, in GL
  cs.gl = 0;
  cs.send = {Invoke::Gl, Invoke::Unuse, Invoke::Unuse, Invoke::Unuse};
}

struct SendCase {
  const char* name;
  uint16_t skanji;
  const char* text;  // UTF-8
  std::string line;  // bytes expected on the line
  void (*setup)(DisplayRig&) = nullptr;
};

class KanjiSend : public testing::TestWithParam<SendCase> {};

TEST_P(KanjiSend, GivesTheLineBytes) {
  const SendCase& c = GetParam();
  DisplayRig r;
  r.p.settings.skanji = c.skanji;
  if (c.setup) c.setup(r);
  EXPECT_EQ(r.send(sjis(c.text)), c.line);
}

const SendCase kSendCases[] = {
    {"JisKanjiThenAscii", kCodeJis, "あa", "\x1B$B\x24\x22\x1B(Ja"},
    {"EucKanjiThenAscii", kCodeEuc, "あa", "\xA4\xA2\x61"},
    {"SjisPassesThrough", kCodeSjis, "あa", "\x82\xA0" "a"},
    {"AcosUsesSubPAndSubQ", kCodeAcos, "あa", "\x1Ap\x24\x22\x1Aqa"},
    // Reset state: G1 holds KANA and is sent by LS1 (SO); SI closes it.
    {"JisKanaAfterKanjiShiftsOut", kCodeJis, "亜ｱa", "\x1B$B\x30\x21\x1B(J\x0E\x31\x0F" "a"},
    {"JisKanaAfterAnnouncerA", kCodeJis, "亜ｱa", "\x1B$B\x30\x21\x1B(J\x1B(I\x31\x1B(Ja",
     [](DisplayRig& r) { announce_a(r.p.kanji.cs); }},
    {"JisCrClosesKanji", kCodeJis, "あ\r", "\x1B$B\x24\x22\x1B(J\r"},
    {"JisLfClosesKana", kCodeJis, "ｱ\n", "\x0E\x31\x0F\n"},
    {"JisEscClosesKanji", kCodeJis, "あ\x1B", "\x1B$B\x24\x22\x1B(J\x1B"},
    {"JisTabLeavesKanjiOpen", kCodeJis, "あ\tい", "\x1B$B\x24\x22\t\x24\x24"},
    {"JisKanjiRunSharesOneKanjiIn", kCodeJis, "漢字", "\x1B$B\x34\x41\x3B\x7A"},
    {"EucKana", kCodeEuc, "ｶﾅ", "\x8E\xB6\x8E\xC5"},
    {"SjisKana", kCodeSjis, "ｶ", "\xB6"},
    {"AcosKanaIsSentAsIs", kCodeAcos, "ｶ", "\xB6"},
    // The kanji-in and kanji-out sequences are settings.
    {"JisOwnKinAndKout", kCodeJis, "あa", "\x1B$@\x24\x22\x1B(Ba",
     [](DisplayRig& r) {
       r.p.settings.kin = "\x1B$@";
       r.p.settings.kout = "\x1B(B";
     }},
    // Invocations a host's announcers can ask for.
    // A set in GL is announced by designation all the same: the host's
    // ESC $ B or ESC ( I for its own output designated it.
    {"JisKanjiInGlIsDesignated", kCodeJis, "あa", "\x1B$B\x24\x22\x1B(Ja",
     [](DisplayRig& r) { r.p.kanji.cs.g[0] = Charset::Kanji; }},
    {"JisKanaInGlIsDesignated", kCodeJis, "ｱa", "\x1B(I\x31\x1B(Ja",
     [](DisplayRig& r) { r.p.kanji.cs.g[0] = Charset::Kana; }},
    {"JisKanjiInGr", kCodeJis, "あa", "\xA4\xA2" "a",
     [](DisplayRig& r) { r.p.kanji.cs.send[3] = Invoke::Gr; }},
    {"JisKanjiByLs2", kCodeJis, "あいa", "\x1Bn\x24\x22\x24\x24\x0F" "a",
     [](DisplayRig& r) { r.p.kanji.cs.send[3] = Invoke::Ls2; }},
    {"JisKanjiByLs3r", kCodeJis, "あa", "\x1B|\xA4\xA2\x0F" "a",
     [](DisplayRig& r) { r.p.kanji.cs.send[3] = Invoke::Ls3r; }},
    {"JisKanjiBySs3On8BitLine", kCodeJis, "あa", "\x8F\x24\x22" "a",
     [](DisplayRig& r) { r.p.kanji.cs.send[3] = Invoke::Ss3; }},
    {"JisKanjiBySs2On7BitLine", kCodeJis, "あa", "\x1BN\x24\x22" "a",
     [](DisplayRig& r) {
       r.p.kanji.cs.send[3] = Invoke::Ss2;
       r.p.settings.rsmode = "E71RN";
     }},
    {"JisKanaInGr", kCodeJis, "ｱa", "\xB1" "a",
     [](DisplayRig& r) { r.p.kanji.cs.send[1] = Invoke::Gr; }},
    {"JisKanaByLs1r", kCodeJis, "ｱa", "\x1B~\xB1\x0F" "a",
     [](DisplayRig& r) { r.p.kanji.cs.send[1] = Invoke::Ls1r; }},
    {"JisKanaBySs2", kCodeJis, "ｱｲ", "\x8E\x31\x8E\x32",
     [](DisplayRig& r) {
       r.p.kanji.cs.g[1] = Charset::Roman;
       r.p.kanji.cs.send[2] = Invoke::Ss2;
     }},
    // Without a G set for the character nothing is sent for it.
    {"JisNoKanjiSetSendsNothing", kCodeJis, "あa", "a",
     [](DisplayRig& r) { r.p.kanji.cs.g[3] = Charset::Ascii; }},
    {"JisNoKanaSetSendsNothing", kCodeJis, "ｱa", "a",
     [](DisplayRig& r) { r.p.kanji.cs.g[1] = r.p.kanji.cs.g[2] = Charset::Roman; }},
    // The lowest G set holding KANJI wins.
    {"JisLowestKanjiSetIsUsed", kCodeJis, "あ", "\x0E\x24\x22",
     [](DisplayRig& r) { r.p.kanji.cs.g[1] = Charset::Kanji; }},
};

INSTANTIATE_TEST_SUITE_P(Cases, KanjiSend, testing::ValuesIn(kSendCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KanjiSendSequences, ShiftAndDesignationSequencesArePacedSingleBytesAreNot) {
  DisplayRig r;
  r.p.settings.skanji = kCodeJis;
  r.send(sjis("亜ｱa"));
  // SO (the shift code of LS1) is a sequence of the table; SI ending it is a single byte.
  EXPECT_EQ(r.paced, (std::vector<std::string>{"\x1B$B", "\x1B(J", "\x0E"}));
}

TEST(KanjiSendBoxDrawing, PcBoxDrawingBecomesTheJisRowWhenSkeiconvIsOn) {
  struct Case {
    uint16_t skanji;
    bool skeiconv;
    std::string line;
  };
  // 0x86 0xA2 is the PC-9801's horizontal line; 0x84 0x9F the one of JIS row 8.
  const Case cases[] = {
      {kCodeSjis, true, "\x84\x9F"},
      {kCodeSjis, false, "\x86\xA2"},
      {kCodeJis, true, "\x1B$B\x28\x21\x1B(J"},
      {kCodeEuc, true, "\xA8\xA1"},
  };
  for (const Case& c : cases) {
    DisplayRig r;
    r.p.settings.skanji = c.skanji;
    r.p.settings.skeiconv = c.skeiconv;
    EXPECT_EQ(r.send("\x86\xA2\r"), c.line + "\r") << c.skanji << " " << c.skeiconv;
  }
  DisplayRig r;  // the last of the table: 0x86 0xED is a cross
  EXPECT_EQ(r.send("\x86\xED\x86\xEE"), "\x84\xB4\x86\xEE");
}

TEST(KanjiSendNone, SendsThroughTheSendTableOnly) {
  DisplayRig r;
  r.p.settings.skanji = kCodeNone;
  r.p.trans.strans['a'] = 'b';
  EXPECT_EQ(r.send("a\x82\xA0\x1B"), "b\x82\xA0\x1B");
}

TEST(KanjiSendTable, AppliesToSingleBytesNotToPairs) {
  DisplayRig r;
  r.p.trans.strans['a'] = 'b';
  r.p.trans.strans[0xA0] = 'x';  // a trail byte: pairs are not translated
  EXPECT_EQ(r.send("a\x82\xA0"), "b\x82\xA0");
  r.p.settings.skanji = kCodeJis;
  r.p.trans.strans['c'] = 0xB1;  // a translation into a katakana is sent as kana
  EXPECT_EQ(r.send("c"), "\x0E\x31");
}

TEST(KanjiSendPair, ALeadByteWithoutItsTrailDoesNotTakeTheNextByte) {
  for (const uint16_t code : {kCodeSjis, kCodeJis, kCodeEuc}) {
    DisplayRig r;
    r.p.settings.skanji = code;
    EXPECT_EQ(r.send("a\x88\r"), "a\r") << code;
    EXPECT_EQ(r.send("\x88\x9F"), code == kCodeSjis ? "\x88\x9F" : code == kCodeJis ? "\x1B$B\x30\x21" : "\xB0\xA1")
        << code;
  }
}

TEST(KanjiSendReturn, ClosesWhatIsOpenAndNothingElse) {
  DisplayRig r;
  r.p.settings.skanji = kCodeJis;
  r.p.kanji.kanji_send_return();
  EXPECT_EQ(r.line, "");
  r.send(sjis("ｱ"));
  r.line.clear();
  r.p.kanji.kanji_send_return();
  EXPECT_EQ(r.line, "\x0F");
  EXPECT_EQ(r.p.kanji.designation(), Kanji::kPlain);
  EXPECT_EQ(r.p.kanji.shift_state(), Kanji::kNoShift);
}

TEST(KanjiReset, PutsTheCodeSetBackAndKeepsAPendingSentLead) {
  DisplayRig r;
  r.p.settings.skanji = kCodeSjis;
  r.p.kanji.cs.g = {Charset::Kanji, Charset::Dec, Charset::Hojo, Charset::Unuse};
  r.p.kanji.cs.gl = 2;
  r.p.kanji.cs.gr = 3;
  r.p.kanji.cs.single_shift = 2;
  r.p.kanji.cs.send = {Invoke::Ss2, Invoke::Ss2, Invoke::Ss2, Invoke::Ss2};
  r.send("\x82");  // a lead byte waits for its trail
  r.p.kanji.kanji_reset();
  const CodeSet fresh;
  EXPECT_EQ(r.p.kanji.cs.g, fresh.g);
  EXPECT_EQ(r.p.kanji.cs.gl, 0);
  EXPECT_EQ(r.p.kanji.cs.gr, 1);
  EXPECT_EQ(r.p.kanji.cs.single_shift, 0);
  EXPECT_EQ(r.p.kanji.cs.send,
            (std::array<Invoke, 4>{Invoke::Gl, Invoke::Ls1, Invoke::Unuse, Invoke::Unuse}));
  r.line.clear();
  r.p.kanji.kanji_send_byte(0xA0);
  EXPECT_EQ(r.line, "\x82\xA0");
}

}  // namespace
}  // namespace tw
