// Shift-JIS text helpers of the console: the 256-entry byte class table that
// every text walker uses to keep double-byte characters whole, the JIS <->
// Shift-JIS mapping of one character, and case changes that skip kanji.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/charset.h"

namespace tw {

// Flags of kSjisClass.
namespace sjis_class {
inline constexpr uint8_t kKanaLetter = 1;  // half-width katakana letter 0xA6-0xDF
inline constexpr uint8_t kKanaSign = 2;    // half-width katakana sign 0xA1-0xA5
inline constexpr uint8_t kLead = 4;        // lead byte 0x81-0x9F, 0xE0-0xFC
inline constexpr uint8_t kTrail = 8;       // trail byte 0x40-0x7E, 0x80-0xFC
}  // namespace sjis_class

inline constexpr std::array<uint8_t, 256> kSjisClass = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    const auto b = static_cast<uint8_t>(i);
    t[i] = static_cast<uint8_t>((charset::is_kana_letter(b) ? sjis_class::kKanaLetter : 0) |
                                (charset::is_kana_sign(b) ? sjis_class::kKanaSign : 0) |
                                (charset::is_lead(b) ? sjis_class::kLead : 0) |
                                (charset::is_trail(b) ? sjis_class::kTrail : 0));
  }
  return t;
}();

constexpr bool sjis_lead(uint8_t b) { return kSjisClass[b] & sjis_class::kLead; }
constexpr bool sjis_trail(uint8_t b) { return kSjisClass[b] & sjis_class::kTrail; }

// One double-byte character; the word holds the two bytes in memory order
// (first byte in the low half), in and out.
constexpr uint16_t sjis_to_jis(uint16_t w) {
  const charset::Pair j = charset::to_jis(static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8));
  return static_cast<uint16_t>(j.first | j.second << 8);
}
constexpr uint16_t jis_to_sjis(uint16_t w) {
  const charset::Pair s = charset::to_sjis(static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8));
  return static_cast<uint16_t>(s.first | s.second << 8);
}

// Lower-/upper-case the ASCII letters of text in place; a lead byte followed
// by a trail byte is passed over as a pair. Returns text.
std::string& text_lower_sjis(std::string& text);
std::string& text_upper_sjis(std::string& text);

// At most n bytes of s, never the first byte of a double-byte character
// without its second.
std::string_view sjis_cut(std::string_view s, size_t n);

}  // namespace tw
