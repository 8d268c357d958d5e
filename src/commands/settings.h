// The settings record: every valued setting and switch by its batch-language
// name, the two batch registers, the setting and switch tables in their
// matching order, the kanji code names, and the name lookups of set/ssw.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

// Line kanji codes.
// UTF8 is ours, for today's hosts: the line speaks UTF-8, the program keeps
// Shift-JIS inside.
enum KanjiCode : uint16_t {
  kCodeNone = 0, kCodeSjis = 1, kCodeJis = 2, kCodeEuc = 3, kCodeAcos = 4, kCodeUtf8 = 5
};
inline constexpr std::array<std::string_view, 6> kKanjiCodeNames{"NONE", "SJIS", "JIS", "EUC", "ACOS",
                                                                 "UTF8"};

// Number of a kanji code name (exact, upper case), -1 when unknown.
int kanji_code_number(std::string_view name);
// Name of a kanji code number; "" outside 0-5.
std::string_view kanji_code_name(int code);

// txterm / rxterm values.
enum LineEnd : uint16_t { kEndCr = 1, kEndLf = 2, kEndCrLf = 3 };

struct Settings {
  // Text capacities in bytes; a longer value is cut.
  static constexpr size_t kRsmodeLen = 5;
  static constexpr size_t kFileNameLen = 15;  // recname and the charge-table name

  Settings();

  // --- valued settings (16-bit words unless a text) ---
  // 32 bits: 57600, 115200 and 230400 are kept as given (see rs_set_speed).
  uint32_t speed = 2400;
  std::string rsmode = "N81RN";
  uint16_t txterm = kEndCr;
  uint16_t rxterm = kEndCrLf;
  std::string initcmd = "S0=0E1F1M1Q0V1X4";
  std::string dialcmd = "D";
  std::string modemcmd;
  std::string relccmd;
  std::string unrelcmd;
  uint16_t busywait = 10;  // seconds, at least 2
  uint16_t maxdial = 0;
  uint16_t nocarrier = 0;
  uint16_t lag = 10;
  uint16_t tab = 0;
  uint16_t lndelay = 0;
  std::string kinsoku;  // the 103-byte default is made by the constructor
  std::string waitchar = "\n";
  std::string clrchar = "\x0C\x1A";
  uint16_t spcchr = 0;    // first byte low, second byte high
  uint16_t esc = 0;       // menu key code (CTRL-letter)
  uint16_t esc_flag = 0;  // 1 while esc is not 0
  uint16_t resend = 0;
  std::string editot = "+ez";
  std::string jump = " -";
  std::string logdir;
  std::string logname;
  std::string recname = "QX.REC";
  std::string feename = "QX.FEE";  // the charge-table part of recname
  std::string downdir;
  std::string bchf = "QX.BCH";
  uint16_t atwait = 200;
  uint16_t flying = 0;
  uint16_t xfl = 0;  // read as signed: negative = no transfer log
  uint16_t height = 20;
  uint16_t cdlost = 200;
  uint16_t xscript = 1;
  uint16_t lowvideo = 0xA1;   // attribute bytes; set changes the colour bits 5-7
  uint16_t highvideo = 0xE5;
  uint16_t scrlvideo = 0x81;
  uint16_t boxtype = 1;
  uint16_t lines = 25;  // start-up puts the sensed screen height here
  uint16_t bksla = 0;
  uint16_t skanji = kCodeSjis;
  uint16_t rkanji = kCodeSjis;
  std::string kin = "\x1B$B";
  std::string kout = "\x1B(J";

  // --- the batch registers (errono and temp write them) ---
  int32_t ERRORLEVEL = 0;
  int32_t temp_register = 0;

  // --- switches: 0 = OFF, 1 = ON; defaults come from the switch table ---
  uint16_t audible, visible, redundancy, holiday, comment, vanupl, chcnv, rbclr, localecho,
      novice, crtswap, bgauto, nostop, automark, printer, trace, echo, diskbios, usrset, xcmd,
      lt, nobkq, emultbkq, vt100, atwrap, keypad, cursor, metakey, reverse, origin, binlog,
      rawlog, rkeiconv, skeiconv, glreset, disconnect, verbose, crkline, bsstop, autobs, sw0,
      sw1, sw2, sw3, selfloop, vi;
  // Ours, after the others: today's hosts' private modes and strings are
  // taken quietly (see Vt100::esc_feed); the emulator is a VT102 (see
  // Vt100::vt102).
  uint16_t quietesc, vt102;
};

// What a setting row holds; the set command acts on the row's code.
enum class SettingKind : uint8_t {
  Number,         // plain 16-bit word
  Text,           // byte string of the row's capacity
  Codes,          // byte string of control characters, shown through show_codes
  LineEnd,        // txterm / rxterm
  TwoBytes,       // spcchr
  ControlLetter,  // esc
  FileNames,      // recname: file name and charge-table name
  Colour,         // colour bits of an attribute byte
  Lines,          // screen height
  CodeName,       // kanji code name
  Register,       // writes ERRORLEVEL or the temp register
};

struct SettingRow {
  std::string_view name;
  uint8_t code;  // number in the set command's action list
  SettingKind kind;
  uint8_t capacity;                         // bytes for texts and codes, else 0
  uint16_t Settings::*number = nullptr;     // the word, for word-valued rows
  std::string Settings::*text = nullptr;    // the string, for text-valued rows
};

struct SwitchRow {
  std::string_view name;
  bool on;  // default
  uint16_t Settings::*word;
};

// Order decides which row a shortened name finds.
inline constexpr std::array<SettingRow, 47> kSettingTable{{
    {"speed", 1, SettingKind::Number, 0},  // Settings::speed, the one wider word
    {"rsmode", 2, SettingKind::Text, Settings::kRsmodeLen, nullptr, &Settings::rsmode},
    {"txterm", 3, SettingKind::LineEnd, 0, &Settings::txterm},
    {"rxterm", 4, SettingKind::LineEnd, 0, &Settings::rxterm},
    {"initcmd", 6, SettingKind::Text, 55, nullptr, &Settings::initcmd},
    {"dialcmd", 5, SettingKind::Text, 23, nullptr, &Settings::dialcmd},
    {"modemcmd", 7, SettingKind::Text, 55, nullptr, &Settings::modemcmd},
    {"relccmd", 8, SettingKind::Text, 15, nullptr, &Settings::relccmd},
    {"unrelcmd", 9, SettingKind::Text, 15, nullptr, &Settings::unrelcmd},
    {"busywait", 10, SettingKind::Number, 0, &Settings::busywait},
    {"maxdial", 11, SettingKind::Number, 0, &Settings::maxdial},
    {"nocarrier", 12, SettingKind::Number, 0, &Settings::nocarrier},
    {"lag", 13, SettingKind::Number, 0, &Settings::lag},
    {"tab", 14, SettingKind::Number, 0, &Settings::tab},
    {"lndelay", 15, SettingKind::Number, 0, &Settings::lndelay},
    {"kinsoku", 16, SettingKind::Text, 127, nullptr, &Settings::kinsoku},
    {"waitchar", 17, SettingKind::Codes, 3, nullptr, &Settings::waitchar},
    {"clrchar", 18, SettingKind::Codes, 3, nullptr, &Settings::clrchar},
    {"spcchr", 19, SettingKind::TwoBytes, 0, &Settings::spcchr},
    {"esc", 20, SettingKind::ControlLetter, 0, &Settings::esc},
    {"resend", 21, SettingKind::Number, 0, &Settings::resend},
    {"editot", 22, SettingKind::Text, 79, nullptr, &Settings::editot},
    {"jump", 23, SettingKind::Text, 3, nullptr, &Settings::jump},
    {"logdir", 24, SettingKind::Text, 63, nullptr, &Settings::logdir},
    {"logname", 25, SettingKind::Text, 79, nullptr, &Settings::logname},
    {"recname", 26, SettingKind::FileNames, Settings::kFileNameLen, nullptr, &Settings::recname},
    {"downdir", 27, SettingKind::Text, 63, nullptr, &Settings::downdir},
    {"bchf", 28, SettingKind::Text, 79, nullptr, &Settings::bchf},
    {"atwait", 29, SettingKind::Number, 0, &Settings::atwait},
    {"flying", 30, SettingKind::Number, 0, &Settings::flying},
    {"xfl", 31, SettingKind::Number, 0, &Settings::xfl},
    {"height", 32, SettingKind::Number, 0, &Settings::height},
    {"cdlost", 33, SettingKind::Number, 0, &Settings::cdlost},
    {"xscript", 34, SettingKind::Number, 0, &Settings::xscript},
    {"lowvideo", 35, SettingKind::Colour, 0, &Settings::lowvideo},
    {"highvideo", 36, SettingKind::Colour, 0, &Settings::highvideo},
    {"scrlvideo", 37, SettingKind::Colour, 0, &Settings::scrlvideo},
    {"boxtype", 38, SettingKind::Number, 0, &Settings::boxtype},
    {"errono", 39, SettingKind::Register, 0},
    {"temp", 40, SettingKind::Register, 0},
    {"lines", 42, SettingKind::Lines, 0, &Settings::lines},
    {"bksla", 41, SettingKind::Number, 0, &Settings::bksla},
    {"kanji", 43, SettingKind::CodeName, 0},
    {"skanji", 44, SettingKind::CodeName, 0, &Settings::skanji},
    {"rkanji", 45, SettingKind::CodeName, 0, &Settings::rkanji},
    {"kin", 46, SettingKind::Codes, 4, nullptr, &Settings::kin},
    {"kout", 47, SettingKind::Codes, 4, nullptr, &Settings::kout},
}};

// Order decides prefix matches.
// The switches before ours.
inline constexpr size_t kPartSwitches = 46;
inline constexpr std::array<SwitchRow, 48> kSwitchTable{{
    {"audible", true, &Settings::audible},       {"visible", false, &Settings::visible},
    {"redundancy", true, &Settings::redundancy}, {"holiday", false, &Settings::holiday},
    {"comment", true, &Settings::comment},       {"vanupl", false, &Settings::vanupl},
    {"chcnv", false, &Settings::chcnv},          {"rbclr", false, &Settings::rbclr},
    {"localecho", false, &Settings::localecho},  {"novice", true, &Settings::novice},
    {"crtswap", false, &Settings::crtswap},      {"bgauto", true, &Settings::bgauto},
    {"nostop", false, &Settings::nostop},        {"automark", false, &Settings::automark},
    {"printer", false, &Settings::printer},      {"trace", false, &Settings::trace},
    {"echo", true, &Settings::echo},             {"diskbios", false, &Settings::diskbios},
    {"usrset", false, &Settings::usrset},        {"xcmd", false, &Settings::xcmd},
    {"lt", false, &Settings::lt},                {"nobkq", false, &Settings::nobkq},
    {"emultbkq", false, &Settings::emultbkq},    {"vt100", true, &Settings::vt100},
    {"atwrap", true, &Settings::atwrap},         {"keypad", false, &Settings::keypad},
    {"cursor", false, &Settings::cursor},        {"metakey", false, &Settings::metakey},
    {"reverse", false, &Settings::reverse},      {"origin", true, &Settings::origin},
    {"binlog", false, &Settings::binlog},        {"rawlog", false, &Settings::rawlog},
    {"rkeiconv", true, &Settings::rkeiconv},     {"skeiconv", true, &Settings::skeiconv},
    {"glreset", true, &Settings::glreset},       {"disconnect", true, &Settings::disconnect},
    {"verbose", true, &Settings::verbose},       {"crkline", true, &Settings::crkline},
    {"bsstop", false, &Settings::bsstop},        {"autobs", true, &Settings::autobs},
    {"sw0", true, &Settings::sw0},               {"sw1", true, &Settings::sw1},
    {"sw2", false, &Settings::sw2},              {"sw3", true, &Settings::sw3},
    {"selfloop", false, &Settings::selfloop},    {"vi", false, &Settings::vi},
    {"quietesc", false, &Settings::quietesc},    {"vt102", false, &Settings::vt102},
}};

// Row of the setting table that a (lower-cased) name finds: the first row
// that agrees with it in the first four characters, a shorter name having
// to end where the row's name ends. -1 when none.
int find_setting(std::string_view name);

enum class SwitchMatch { Found, Unknown, Ambiguous };
struct SwitchLookup {
  SwitchMatch match;
  int index;  // row of the switch table when Found, else -1
};
// Switch a (lower-cased) name finds: an exact name at once, else the one
// row it is a prefix of; two such rows before an exact one are ambiguous.
// Our own switches count only for a name that is a prefix of none of the
// others, so that no shortened name changes its meaning (vt stays vt100).
SwitchLookup find_switch(std::string_view name);

}  // namespace tw
