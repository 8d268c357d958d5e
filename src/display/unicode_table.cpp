#include "display/unicode_table.h"

#include <array>
#include <memory>
#include <string>

#include "platform/char_width.h"
#include "platform/charset.h"
#include "platform/encoding.h"
#include "platform/gaiji.h"

namespace tw::unicode_table {

namespace {

// One code point from the front of UTF-8 text, 0 for anything but exactly one.
char32_t only_code_point(const std::string& s) {
  const auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(s[i])); };
  if (s.size() == 2 && (b(0) & 0xE0) == 0xC0) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (s.size() == 3 && (b(0) & 0xF0) == 0xE0) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  return 0;
}

struct Tables {
  std::array<uint16_t, 0x10000> to_sjis{};
  std::array<char16_t, 0x10000> to_unicode{};  // by lead * 256 + trail
  std::array<uint16_t, 0x10000> wide{};

  Tables() {
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!charset::is_lead(static_cast<uint8_t>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (!charset::is_trail(static_cast<uint8_t>(trail))) continue;
        const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        const char32_t cp = only_code_point(utf8(std::string_view(two, 2)));
        if (cp == 0 || cp == 0xFFFD) continue;
        const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
        to_unicode[code] = static_cast<char16_t>(cp);
        // The lowest code wins: JIS X 0208 before the NEC and IBM rows.
        if (to_sjis[cp] == 0) to_sjis[cp] = code;
      }
    }
    // What JIS-based converters (EUC-JP, Shift_JIS) make of the marks that
    // CP932 maps elsewhere: wave dash, minus, double bar, cent, pound, not,
    // em dash.
    constexpr std::array<std::pair<char32_t, uint16_t>, 7> kJisForms{{
        {0x301C, 0x8160}, {0x2212, 0x817C}, {0x2016, 0x8161}, {0x00A2, 0x8191},
        {0x00A3, 0x8192}, {0x00AC, 0x81CA}, {0x2014, 0x815C}}};
    for (const auto& [cp, code] : kJisForms)
      if (to_sjis[cp] == 0) to_sjis[cp] = code;
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
      const uint16_t code = to_sjis[cp];
      if (code != 0 && !Gaiji::is_gaiji_lead(static_cast<uint8_t>(code >> 8)) && char_width::columns(cp) == 2)
        wide[cp] = code;
    }
  }
};

const Tables& tables() {
  static const std::unique_ptr<Tables> t = std::make_unique<Tables>();
  return *t;
}

}  // namespace

uint16_t sjis_pair(char32_t cp) { return cp < 0x10000 ? tables().to_sjis[cp] : 0; }

uint16_t wide_pair(char32_t cp) { return cp < 0x10000 ? tables().wide[cp] : 0; }

char32_t code_point(uint8_t lead, uint8_t trail) { return tables().to_unicode[lead << 8 | trail]; }

}  // namespace tw::unicode_table
