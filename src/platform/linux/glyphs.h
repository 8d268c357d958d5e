// What a text VRAM character word looks like on a Unicode terminal: our own
// table of the PC-9801 single-byte codes (ANK, half-width katakana, graph
// codes), kanji cells through JIS -> Shift-JIS -> Unicode, and how wide
// terminals draw each result.
#pragma once
#include <cstdint>
#include <string>

#include "platform/encoding.h"

namespace tw::glyphs {

// How many columns a terminal gives a code point.
enum class Width : uint8_t {
  kNarrow,     // one column everywhere (ASCII, yen, half-width katakana)
  kAmbiguous,  // one or two columns depending on the terminal's locale
  kWide,       // two columns everywhere (kanji, kana, full-width forms)
};

// Shown for a cell that has no Unicode form: one cell, or a two-cell kanji.
inline constexpr char32_t kPlaceholder = U'\uFFFD';
inline constexpr char32_t kWidePlaceholder = U'\u3013';  // geta mark

// The glyph of a single-byte character word (code below 0x100).
char32_t single(uint8_t code);

// The glyph of a kanji cell pair from its JIS bytes; 0 when there is none.
char32_t kanji(uint8_t j1, uint8_t j2);

// True for the JIS row whose characters the PC-9801 draws in one cell (the
// box-drawing row, Shift-JIS 86xx from 869F): such a code may stand alone.
constexpr bool half_width_row(uint8_t j1) { return j1 == 0x2C; }

Width width_of(char32_t cp);

// What the right cell of a two-cell glyph shows on a terminal that draws the
// glyph in one column: a line that carries on where the glyph has a right arm
// (so box frames stay closed), else a blank.
char32_t continuation(char32_t left);

// An ASCII stand-in for a one-cell glyph on a terminal that would draw it two
// columns wide.
char narrow_stand_in(char32_t cp);

using tw::append_utf8;

}  // namespace tw::glyphs
