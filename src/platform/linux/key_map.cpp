/*
 * Turns what a terminal sends, be it a character, the number or final byte of an escape sequence,
 * or a kitty key code, into a PC-9801 scan code. The lookups are pure functions over constant
 * tables, so they share no state and need no order of calls. Input that has no key gives
 * scan::kNone; the SS3 keypad lookup gives a character instead, or 0, and keypad_scan can turn
 * that character into a scan code.
 */
#include "platform/linux/key_map.h"

#include <array>
#include <string_view>

namespace tw::keymap {

namespace {

// The PC-9801 (JIS) layout: each ASCII character and the key it is on.
struct CharKey {
  char c;
  uint8_t scan;
};
// Two characters on one key share its scan code, as '1' and '!' do at 0x01; Shift is not recorded.
// Capitals are left out because make_char_table derives them.
constexpr CharKey kCharKeys[] = {
    {'1', 0x01}, {'!', 0x01}, {'2', 0x02}, {'"', 0x02}, {'3', 0x03}, {'#', 0x03}, {'4', 0x04},
    {'$', 0x04}, {'5', 0x05}, {'%', 0x05}, {'6', 0x06}, {'&', 0x06}, {'7', 0x07}, {'\'', 0x07},
    {'8', 0x08}, {'(', 0x08}, {'9', 0x09}, {')', 0x09}, {'0', 0x0A}, {'-', 0x0B}, {'=', 0x0B},
    {'^', 0x0C}, {'~', 0x0C}, {'\\', 0x0D}, {'|', 0x0D}, {'q', 0x10}, {'w', 0x11}, {'e', 0x12},
    {'r', 0x13}, {'t', 0x14}, {'y', 0x15}, {'u', 0x16}, {'i', 0x17}, {'o', 0x18}, {'p', 0x19},
    {'@', 0x1A}, {'`', 0x1A}, {'[', 0x1B}, {'{', 0x1B}, {'a', 0x1D}, {'s', 0x1E}, {'d', 0x1F},
    {'f', 0x20}, {'g', 0x21}, {'h', 0x22}, {'j', 0x23}, {'k', 0x24}, {'l', 0x25}, {';', 0x26},
    {'+', 0x26}, {':', 0x27}, {'*', 0x27}, {']', 0x28}, {'}', 0x28}, {'z', 0x29}, {'x', 0x2A},
    {'c', 0x2B}, {'v', 0x2C}, {'b', 0x2D}, {'n', 0x2E}, {'m', 0x2F}, {',', 0x30}, {'<', 0x30},
    {'.', 0x31}, {'>', 0x31}, {'/', 0x32}, {'?', 0x32}, {'_', 0x33}, {' ', scan::kSpace},
};

constexpr std::array<uint8_t, 128> make_char_table() {
  std::array<uint8_t, 128> t{};
  for (auto& s : t) s = scan::kNone;
  for (const auto& k : kCharKeys) t[static_cast<unsigned char>(k.c)] = k.scan;
  // Must follow the loop above, since it copies finished lower-case entries: 'Q' takes 0x10 from
  // 'q'.
  for (char c = 'A'; c <= 'Z'; ++c) t[static_cast<unsigned char>(c)] = t[static_cast<unsigned char>(c - 'A' + 'a')];
  return t;
}
constexpr auto kCharTable = make_char_table();

// A character's position is its offset from scan::kKeypadFirst, so the order is fixed: '5' is at
// index 7 and gives kKeypadFirst + 7.
constexpr std::string_view kKeypad = "-/789*456+123=0,.";

struct Tilde {
  int n;
  uint8_t scan;
};
// Numbers 9, 10, 16, 22 and 27 have no entry and end as kNone. F11 and F12 (23 and 24) run on into
// the kVf1 keys.
constexpr Tilde kTilde[] = {
    {1, scan::kHomeClr}, {2, scan::kIns}, {3, scan::kDel}, {4, scan::kHelp},
    {5, scan::kRollDown}, {6, scan::kRollUp}, {7, scan::kHomeClr}, {8, scan::kHelp},
    {11, scan::kF1}, {12, scan::kF1 + 1}, {13, scan::kF1 + 2}, {14, scan::kF1 + 3},
    {15, scan::kF1 + 4}, {17, scan::kF1 + 5}, {18, scan::kF1 + 6}, {19, scan::kF1 + 7},
    {20, scan::kF1 + 8}, {21, scan::kF1 + 9}, {23, scan::kVf1}, {24, scan::kVf1 + 1},
    {25, scan::kVf1 + 2}, {26, scan::kVf1 + 3}, {28, scan::kVf1 + 4},
};

}  // namespace

// The table has 128 entries, so a code point beyond ASCII must be turned away before the index.
uint8_t scan_of_char(char32_t c) { return c < 128 ? kCharTable[c] : scan::kNone; }

uint8_t keypad_scan(char c) {
  const size_t i = kKeypad.find(c);
  return i == kKeypad.npos ? scan::kNone : static_cast<uint8_t>(scan::kKeypadFirst + i);
}

uint8_t scan_of_tilde(int n) {
  for (const auto& t : kTilde)
    if (t.n == n) return t.scan;
  return scan::kNone;
}

uint8_t scan_of_final(char final) {
  switch (final) {
    case 'A': return scan::kUp;
    case 'B': return scan::kDown;
    case 'C': return scan::kRight;
    case 'D': return scan::kLeft;
    case 'H': return scan::kHomeClr;
    case 'F': return scan::kHelp;
    case 'P': return scan::kF1;
    case 'Q': return scan::kF1 + 1;
    case 'R': return scan::kF1 + 2;
    case 'S': return scan::kF1 + 3;
    default: return scan::kNone;
  }
}

// The finals taken here and in scan_of_final do not overlap, so no byte is claimed by both. 'u'
// gives '0' + 5, which is '5'.
char keypad_char_of_ss3(char final) {
  if (final >= 'p' && final <= 'y') return static_cast<char>('0' + (final - 'p'));
  switch (final) {
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: return 0;
  }
}

KittyKey kitty_key(int code) {
  KittyKey k;
  // kF13 gives kVf1 + 2, the same key as tilde number 25.
  if (code >= kitty::kF13 && code <= kitty::kF13 + 2) k.scan = static_cast<uint8_t>(scan::kVf1 + 2 + (code - kitty::kF13));
  else if (code >= kitty::kKp0 && code <= kitty::kKp0 + 9) k.keypad = static_cast<char>('0' + (code - kitty::kKp0));
  else if (code >= kitty::kKp0 + 10 && code <= kitty::kKp0 + 17) {
    // KP_DECIMAL, DIVIDE, MULTIPLY, SUBTRACT, ADD, ENTER, EQUAL, SEPARATOR
    constexpr std::string_view kOps = "./*-+\r=,";
    // Code 57414 is index 5, the '\r' that marks Enter instead of a keypad character.
    const char c = kOps[code - kitty::kKp0 - 10];
    if (c == '\r') k.enter = true;
    else k.keypad = c;
  } else if (code >= 57417 && code <= 57426) {
    // The keypad's own cursor and editing keys (NumLock off).
    constexpr uint8_t kNav[] = {scan::kLeft, scan::kRight, scan::kUp, scan::kDown, scan::kRollDown,
                                scan::kRollUp, scan::kHomeClr, scan::kHelp, scan::kIns, scan::kDel};
    k.scan = kNav[code - 57417];
  } else if (code == kitty::kLeftShift || code == kitty::kRightShift) k.scan = scan::kShift;
  else if (code == kitty::kLeftCtrl || code == kitty::kRightCtrl) k.scan = scan::kCtrl;
  else if (code == kitty::kLeftAlt || code == kitty::kRightAlt) k.scan = scan::kNfer;
  // The branches above set only the character of a keypad key; its scan code is filled in here.
  if (k.keypad) k.scan = keypad_scan(k.keypad);
  if (k.enter) k.scan = scan::kReturn;
  return k;
}

}  // namespace tw::keymap
