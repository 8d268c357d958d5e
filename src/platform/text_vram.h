// Text video memory of the virtual PC-9801: the character plane (A000h) and the
// attribute plane (A200h), each two pages of 80x25 words, laid out as the
// console, the emulator and the scroll-back viewer address them; and the
// user-defined characters its cells may show.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gaiji.h"

namespace tw {

// Ours, beyond the PC-9801: a rendition a host named that the attribute
// byte cannot hold (bold, the colours as given: indexed 0-255 or direct).
struct ExtColour {
  enum Kind : uint8_t { kDefault, kIndexed, kRgb };
  Kind kind = kDefault;
  uint8_t index = 0;  // 0-255 when indexed
  uint8_t r = 0, g = 0, b = 0;
  constexpr bool operator==(const ExtColour&) const = default;
};
struct ExtRendition {
  bool bold = false, reverse = false;
  ExtColour fg, bg;
  constexpr bool operator==(const ExtRendition&) const = default;
};

struct TextVram {
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;
  static constexpr int kPageCells = kCols * kRows;  // 2000 cells, 4000 bytes a plane
  // Page 1 starts at byte 0x1000 of each plane (A100h / A300h), so a page
  // occupies 0x800 words of address space of which 2000 are shown.
  static constexpr int kPageWords = 0x800;
  static constexpr int kWords = 2 * kPageWords;
  static constexpr uint16_t kBlank = 0x20;
  static constexpr uint16_t kPlainAttr = 0xE1;  // white, visible

  // Character word: single-byte code in the low byte (high byte 0); a kanji is
  // two words, (j1 - 0x20) + j2 * 256 and the same with bit 15 set.
  std::array<uint16_t, kWords> chr;
  // Attribute word: the attribute byte in the low byte; ours in the high
  // byte: the number of an entry of ext (0: none), so that every copy of
  // the word keeps it.
  std::array<uint16_t, kWords> atr;
  static constexpr int kExtEntries = 256;
  std::array<ExtRendition, kExtEntries> ext{};
  // What the cells of user-defined characters (Shift-JIS F040-F9FC) hold;
  // a clear of the planes keeps it, as the character generator's RAM.
  Gaiji gaiji;

  TextVram() { clear(); }
  void clear() {
    chr.fill(kBlank);
    atr.fill(kPlainAttr);
  }
  // The extended rendition of an attribute word.
  const ExtRendition& ext_of(uint16_t word) const { return ext[word >> 8]; }

  // Word index of 0-based row and column on a page.
  static constexpr int index(int page, int row, int col) {
    return page * kPageWords + row * kCols + col;
  }
  uint16_t& ch(int page, int row, int col) { return chr[index(page, row, col)]; }
  uint16_t& at(int page, int row, int col) { return atr[index(page, row, col)]; }
  uint16_t ch(int page, int row, int col) const { return chr[index(page, row, col)]; }
  uint16_t at(int page, int row, int col) const { return atr[index(page, row, col)]; }
};

// Attribute byte bits.
namespace attr {
inline constexpr uint8_t kVisible = 0x01;
inline constexpr uint8_t kBlink = 0x02;
inline constexpr uint8_t kReverse = 0x04;
inline constexpr uint8_t kUnderline = 0x08;
inline constexpr uint8_t kVLine = 0x10;
inline constexpr uint8_t kColourMask = 0xE0;  // bit 5 blue, bit 6 red, bit 7 green
inline constexpr int colour_of(uint8_t a) { return a >> 5; }
}  // namespace attr

}  // namespace tw
