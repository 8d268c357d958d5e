// Shift-JIS facts of the PC-9801 character set: byte classes and the
// published JIS X 0208 <-> Shift_JIS mapping of one double-byte character,
// plus the character-word form the text VRAM keeps a kanji in.
#pragma once
#include <cstdint>

namespace tw::charset {

constexpr bool is_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool is_trail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
constexpr bool is_kana_letter(uint8_t b) { return b >= 0xA6 && b <= 0xDF; }
constexpr bool is_kana_sign(uint8_t b) { return b >= 0xA1 && b <= 0xA5; }

struct Pair {
  uint8_t first;
  uint8_t second;
  constexpr bool operator==(const Pair&) const = default;
};

constexpr Pair to_jis(uint8_t s1, uint8_t s2) {
  int j1 = (s1 - (s1 <= 0x9F ? 0x70 : 0xB0)) * 2 - (s2 < 0x9F ? 1 : 0);
  int j2 = s2 - (s2 < 0x9F ? (s2 >= 0x80 ? 0x20 : 0x1F) : 0x7E);
  return Pair{static_cast<uint8_t>(j1), static_cast<uint8_t>(j2)};
}

constexpr Pair to_sjis(uint8_t j1, uint8_t j2) {
  int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
  int s2 = j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
  return Pair{static_cast<uint8_t>(s1), static_cast<uint8_t>(s2)};
}

// Character words of a kanji cell pair in text VRAM.
constexpr uint16_t vram_left(uint8_t j1, uint8_t j2) {
  return static_cast<uint16_t>((j1 - 0x20) + j2 * 256);
}
constexpr uint16_t vram_right(uint8_t j1, uint8_t j2) {
  return static_cast<uint16_t>(vram_left(j1, j2) | 0x8000);
}
// JIS bytes of a kanji cell word (either half).
constexpr Pair vram_jis(uint16_t word) {
  const uint16_t w = static_cast<uint16_t>((word & 0x7F7F) + 0x20);
  return Pair{static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8)};
}

}  // namespace tw::charset
