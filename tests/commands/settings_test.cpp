#include "commands/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/encoding.h"

namespace tw {
namespace {

// As many different codes as rows means that no code repeats. The table reaches at least index 46,
// so 47 different codes between 1 and 47 leave no gap.
TEST(SettingTable, ActionCodesAreEachUsedOnceAndFollowTheirRows) {
  std::set<int> codes;
  for (const SettingRow& row : kSettingTable) codes.insert(row.code);
  EXPECT_EQ(codes.size(), kSettingTable.size());
  EXPECT_EQ(*codes.begin(), 1);
  EXPECT_EQ(*codes.rbegin(), 47);
  // Rows whose code is not their position.
  struct Case {
    int row;
    std::string_view name;
    int code;
  };
  // An action has to be chosen by row.code, not by the index. Counting rows from 1, initcmd is the
  // fifth with code 6 and dialcmd the sixth with code 5.
  for (const Case& c : {Case{4, "initcmd", 6}, Case{5, "dialcmd", 5}, Case{40, "lines", 42},
                        Case{41, "bksla", 41}, Case{46, "kout", 47}}) {
    EXPECT_EQ(kSettingTable[c.row].name, c.name);
    EXPECT_EQ(kSettingTable[c.row].code, c.code) << c.name;
  }
}

TEST(SettingTable, EveryRowButTheRegistersAndKanjiNamesItsField) {
  for (const SettingRow& row : kSettingTable) {
    const bool has_field = row.number || row.text;
    // speed is the one 32-bit word, set by its own action.
    const bool none_expected = row.kind == SettingKind::Register || row.name == "kanji" || row.name == "speed";
    // Two bools that differ: a row without a field must be one of the exceptions, and an exception
    // must not have a field.
    EXPECT_NE(has_field, none_expected) << row.name;
    EXPECT_EQ(row.capacity > 0, row.text != nullptr) << row.name;
  }
}

// At most four characters are compared, so speedy finds speed and relcmd finds relccmd. A shorter
// name has to match whole: tab is found but tabs is not, and kins passes over kin to kinsoku.
TEST(SettingLookup, FirstFourCharactersDecideInTableOrder) {
  struct Case {
    std::string_view given;
    std::string_view found;  // "" = none
  };
  const Case cases[] = {
      {"spee", "speed"},     {"speed", "speed"}, {"speedy", "speed"}, {"sp", ""},
      {"spe", ""},           {"relcmd", "relccmd"}, {"kin", "kin"},   {"kins", "kinsoku"},
      {"kinsokux", "kinsoku"}, {"tab", "tab"},   {"tabs", ""},        {"temp", "temp"},
      {"lowv", "lowvideo"},  {"editor", "editot"}, {"bchfile", "bchf"}, {"", ""},
      {"echo", ""},
  };
  for (const Case& c : cases) {
    // A negative index means no match and must not reach the table; the empty name stands for it.
    const int i = find_setting(c.given);
    EXPECT_EQ(i < 0 ? std::string_view{} : kSettingTable[i].name, c.found) << c.given;
  }
}

TEST(SwitchLookup, ExactNamesWinAndTwoPrefixMatchesAreAmbiguous) {
  struct Case {
    std::string_view given;
    SwitchMatch match;
    std::string_view found;
  };
  const Case cases[] = {
      {"visi", SwitchMatch::Found, "visible"}, {"vi", SwitchMatch::Found, "vi"},
      {"sw", SwitchMatch::Ambiguous, ""},      {"sw1", SwitchMatch::Found, "sw1"},
      {"v", SwitchMatch::Ambiguous, ""},       {"vt", SwitchMatch::Found, "vt100"},
      {"echo", SwitchMatch::Found, "echo"},    {"spe", SwitchMatch::Unknown, ""},
      {"audiblex", SwitchMatch::Unknown, ""},  {"loc", SwitchMatch::Found, "localecho"},
      {"q", SwitchMatch::Found, "quietesc"},
      // Ours never make a shortened name of the others ambiguous.
      {"vt10", SwitchMatch::Found, "vt100"},   {"vt102", SwitchMatch::Found, "vt102"},
      {"vt100", SwitchMatch::Found, "vt100"},  {"vt1020", SwitchMatch::Unknown, ""},
  };
  for (const Case& c : cases) {
    const SwitchLookup r = find_switch(c.given);
    EXPECT_EQ(r.match, c.match) << c.given;
    EXPECT_EQ(r.index < 0 ? std::string_view{} : kSwitchTable[r.index].name, c.found) << c.given;
  }
}

TEST(SettingDefaults, WordsAsTheTablesGiveThem) {
  const Settings s;
  struct Case {
    std::string_view name;
    uint16_t value;
  };
  const Case cases[] = {
      {"txterm", 1},     {"rxterm", 3},       {"busywait", 10},
      {"maxdial", 0},     {"lag", 10},       {"atwait", 200},     {"height", 20},
      {"cdlost", 200},    {"xscript", 1},    {"lowvideo", 0xA1},  {"highvideo", 0xE5},
      {"scrlvideo", 0x81}, {"boxtype", 1},   {"bksla", 0},        {"skanji", kCodeSjis},
      {"rkanji", kCodeSjis}, {"esc", 0},     {"spcchr", 0},       {"lines", 25},
  };
  for (const Case& c : cases) {
    const int i = find_setting(c.name);
    // Stops the test before a failed lookup, -1, is used as an index in the next line.
    ASSERT_GE(i, 0) << c.name;
    EXPECT_EQ(s.*kSettingTable[i].number, c.value) << c.name;
  }
  EXPECT_EQ(s.speed, 2400u);  // the one 32-bit word, outside the table's pointers
  EXPECT_EQ(s.esc_flag, 0);
  EXPECT_EQ(s.ERRORLEVEL, 0);
  EXPECT_EQ(s.temp_register, 0);
}

// The defaults hold the real control bytes, not their written form: waitchar is a single LF and
// clrchar the two bytes 0C 1A.
TEST(SettingDefaults, TextsAsTheTablesGiveThem) {
  const Settings s;
  struct Case {
    std::string_view name;
    std::string_view value;
  };
  const Case cases[] = {
      {"rsmode", "N81RN"},   {"initcmd", "S0=0E1F1M1Q0V1X4"}, {"dialcmd", "D"},
      {"modemcmd", ""},      {"relccmd", ""},       {"waitchar", "\n"},
      {"clrchar", "\x0C\x1A"}, {"editot", "+ez"},   {"jump", " -"},
      {"logdir", ""},        {"recname", "QX.REC"}, {"bchf", "QX.BCH"},
      {"kin", "\x1B$B"},     {"kout", "\x1B(J"},
  };
  for (const Case& c : cases) {
    const int i = find_setting(c.name);
    ASSERT_GE(i, 0) << c.name;
    EXPECT_EQ(s.*kSettingTable[i].text, c.value) << c.name;
  }
  EXPECT_EQ(s.feename, "QX.FEE");
}

// The 103 bytes are 10 ASCII marks, 17 half-width characters of one byte, CR LF, and 37 two-byte
// characters: 10 + 17 + 2 + 74. CR and LF belong to the set so that the end of a line exactly as
// wide as the limit can hang instead of making an empty line.
TEST(SettingDefaults, KinsokuIsTheShiftJisListOf103Bytes) {
  const Settings s;
  ASSERT_EQ(s.kinsoku.size(), 103u);
  EXPECT_EQ(s.kinsoku.substr(0, 10), ".,!?;:-)}]");
  EXPECT_EQ(s.kinsoku.substr(10, 3), "\xA4\xA1\xA5");  // ､｡･
  EXPECT_EQ(s.kinsoku.substr(27, 2), "\r\n");
  EXPECT_EQ(s.kinsoku.substr(29, 4), "\x81\x66\x81\x68");  // ’”
  // The two-byte part starts at 29, so offset 45 is its ninth character: 29 + 8 x 2.
  EXPECT_EQ(s.kinsoku.substr(45, 2), "\x81\x7C");          // the minus sign
  // CP932 reads 0x817C back as the full-width hyphen-minus.
  EXPECT_EQ(utf8(s.kinsoku.substr(29)),
            "’”．，！？；：－）｝］、。・ー」ぁぃぅぇぉっゃゅょんァィゥェォッャュョン");
  EXPECT_LE(s.kinsoku.size(), kSettingTable[find_setting("kinsoku")].capacity);
}

TEST(SettingDefaults, SwitchesStartAsTheirRows) {
  const Settings s;
  for (const SwitchRow& row : kSwitchTable) EXPECT_EQ(s.*row.word, row.on ? 1 : 0) << row.name;
  struct Case {
    uint16_t Settings::*word;
    uint16_t value;
  };
  for (const Case& c : {Case{&Settings::audible, 1}, Case{&Settings::visible, 0},
                        Case{&Settings::echo, 1}, Case{&Settings::bsstop, 0},
                        Case{&Settings::sw1, 1}, Case{&Settings::sw2, 0},
                        Case{&Settings::vi, 0}, Case{&Settings::origin, 1}})
    EXPECT_EQ(s.*c.word, c.value);
  EXPECT_EQ(kSwitchTable.front().name, "audible");
  EXPECT_EQ(kSwitchTable[45].name, "vi");
  EXPECT_EQ(kSwitchTable[46].name, "quietesc");
  EXPECT_EQ(kSwitchTable[47].name, "vt102");
  EXPECT_EQ(s.quietesc, 0);
  EXPECT_EQ(s.vt102, 0);
}

// Names must match whole and in capitals, so a caller has to raise small letters first. The codes
// run from 0 to 5, and 6, one past the end, gives an empty name.
TEST(KanjiCodes, NamesAndNumbersMatch) {
  for (int i = 0; i < 6; ++i) EXPECT_EQ(kanji_code_number(kanji_code_name(i)), i);
  EXPECT_EQ(kanji_code_number("EUC"), kCodeEuc);
  EXPECT_EQ(kanji_code_number("UTF8"), kCodeUtf8);
  EXPECT_EQ(kanji_code_number("euc"), -1);
  EXPECT_EQ(kanji_code_number("SJ"), -1);
  EXPECT_EQ(kanji_code_name(6), "");
}

}  // namespace
}  // namespace tw
