#include "platform/linux/glyphs.h"

#include <array>
#include <string_view>

#include "platform/charset.h"
#include "platform/encoding.h"

namespace tw::glyphs {

namespace {

constexpr char32_t P = kPlaceholder;

// Single-byte codes 0x00-0x1F and 0x80-0xFF that are not ASCII or katakana.
// 0x01-0x1B show their control pictures, 0x1C-0x1F the cursor arrows; the
// graph codes are blocks, box drawing and card symbols. 0xFE starts every
// function-key label in the bottom row and must draw as a blank.
constexpr std::array<char32_t, 32> kLow = {
    U' ',      U'\u2401', U'\u2402', U'\u2403', U'\u2404', U'\u2405', U'\u2406', U'\u2407',
    U'\u2408', U'\u2409', U'\u240A', U'\u240B', U'\u240C', U'\u240D', U'\u240E', U'\u240F',
    U'\u2410', U'\u2411', U'\u2412', U'\u2413', U'\u2414', U'\u2415', U'\u2416', U'\u2417',
    U'\u2418', U'\u2419', U'\u241A', U'\u241B', U'\u2192', U'\u2190', U'\u2191', U'\u2193'};
constexpr std::array<char32_t, 32> kGraph80 = {
    U'▁', U'▂', U'▃', U'▄', U'▅', U'▆', U'▇', U'█', U'▏', U'▎', U'▍', U'▌', U'▋', U'▊', U'▉', U'┼',
    U'┴', U'┬', U'┤', U'├', U'▔', U'─', U'│', U'▕', U'┌', U'┐', U'└', U'┘', U'╭', U'╮', U'╰', U'╯'};
constexpr std::array<char32_t, 32> kGraphE0 = {
    U'═', U'╞', U'╪', U'╡', U'◢', U'◣', U'◥', U'◤', U'♠', U'♥', U'♦', U'♣', U'●', U'○', U'╱', U'╲',
    U'╳', P,    P,    P,    P,    P,    P,    P,    P,    P,    P,    P,    U'\\', P,   U' ', P};

// Right arm of each box-drawing character U+2500-U+254B: L light, H heavy,
// D a dashed line that repeats itself, 0 none.
constexpr std::string_view kRightArm =
    "LH00DD00DD00" "LHLH" "0000" "LHLH" "0000" "LHLLLHHH" "00000000"
    "LLHHLLHH" "LLHHLLHH" "LLHHLLLLHLHHHLHH";
static_assert(kRightArm.size() == 0x4C);

// The PC-9801's box-drawing row: Shift-JIS 86A2-86ED in the order of U+2500-U+254B.
constexpr uint8_t kBoxRowFirst = 0xA2;
constexpr int kBoxRowCount = 0x4C;

char32_t decode_utf8(std::string_view s) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  int n = 0;
  char32_t cp = 0;
  if (b0 < 0x80) return b0;
  if ((b0 & 0xE0) == 0xC0) n = 1, cp = b0 & 0x1F;
  else if ((b0 & 0xF0) == 0xE0) n = 2, cp = b0 & 0x0F;
  else if ((b0 & 0xF8) == 0xF0) n = 3, cp = b0 & 0x07;
  else return 0;
  if (static_cast<int>(s.size()) != n + 1) return 0;
  for (int i = 1; i <= n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return cp;
}

// Kanji glyphs indexed by the 7-bit halves of a cell word, each looked up at
// its first use: a screen touches a few rows of the table, not all 64 KB.
struct KanjiTable {
  static constexpr char32_t kKnown = 0x80000000;  // set on an entry once converted
  std::array<char32_t, 128 * 128> cp{};
  char32_t get(int j1, int j2) {
    char32_t& e = cp[static_cast<size_t>((j1 - 0x20) * 128 + j2)];
    if (!(e & kKnown)) e = convert(j1, j2) | kKnown;
    return e & ~kKnown;
  }
  static char32_t convert(int j1, int j2) {
    const auto s = charset::to_sjis(static_cast<uint8_t>(j1), static_cast<uint8_t>(j2));
    if (!charset::is_lead(s.first) || !charset::is_trail(s.second)) return 0;
    if (s.first == 0x86 && s.second >= kBoxRowFirst && s.second < kBoxRowFirst + kBoxRowCount)
      return U'\u2500' + (s.second - kBoxRowFirst);
    const char bytes[2] = {static_cast<char>(s.first), static_cast<char>(s.second)};
    const char32_t cp = decode_utf8(utf8(std::string_view(bytes, 2)));
    return cp == U'\uFFFD' ? 0 : cp;
  }
};

KanjiTable& kanji_table() {
  static KanjiTable table;
  return table;
}

}  // namespace

char32_t single(uint8_t code) {
  if (code < 0x20) return kLow[code];
  if (code == 0x5C) return U'\u00A5';  // the PC-9801 font has the yen sign here
  if (code < 0x7F) return code;
  if (code >= 0x80 && code < 0xA0) return kGraph80[code - 0x80];
  if (code >= 0xA1 && code <= 0xDF) return U'\uFF61' + (code - 0xA1);
  if (code >= 0xE0) return kGraphE0[code - 0xE0];
  return P;  // 0x7F, 0xA0
}

char32_t kanji(uint8_t j1, uint8_t j2) {
  const int lo = j1 - 0x20;
  if (lo < 1 || lo > 127 || j2 < 0x21 || j2 > 0x7E) return 0;
  return kanji_table().get(j1, j2);
}

Width width_of(char32_t cp) {
  if ((cp >= 0x20 && cp < 0x7F) || cp == U'\u00A5' || (cp >= 0xFF61 && cp <= 0xFF9F))
    return Width::kNarrow;
  struct Range {
    char32_t lo, hi;
  };
  static constexpr Range kWide[] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
      {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD}};
  for (const auto& r : kWide)
    if (cp >= r.lo && cp <= r.hi) return Width::kWide;
  return Width::kAmbiguous;
}

char32_t continuation(char32_t left) {
  if (left >= 0x2500 && left < 0x2500 + kRightArm.size()) {
    switch (kRightArm[left - 0x2500]) {
      case 'L': return U'─';
      case 'H': return U'━';
      case 'D': return left;
      default: return U' ';
    }
  }
  if (left == U'―' || left == U'═') return left;
  return U' ';
}

char narrow_stand_in(char32_t cp) {
  if (width_of(cp) == Width::kNarrow && cp < 0x80) return static_cast<char>(cp);
  if (cp >= 0x2500 && cp <= 0x257F) {
    static constexpr std::u32string_view kFlat = U"─━┄┅┈┉═╌╍";
    static constexpr std::u32string_view kUpright = U"│┃┆┇┊┋║╎╏";
    if (kFlat.find(cp) != kFlat.npos) return '-';
    if (kUpright.find(cp) != kUpright.npos) return '|';
    if (cp >= 0x2571 && cp <= 0x2573) return cp == 0x2571 ? '/' : (cp == 0x2572 ? '\\' : 'X');
    return '+';
  }
  if (cp >= 0x2580 && cp <= 0x259F) return '#';
  switch (cp) {
    case U'→': return '>';
    case U'←': return '<';
    case U'↑': return '^';
    case U'↓': return 'v';
    default: return '?';
  }
}

}  // namespace tw::glyphs
