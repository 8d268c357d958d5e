// Unicode code points of the program's Shift-JIS characters and back, for the
// UTF-8 line code: built once from the same CP932 conversion the rest of the
// program uses, with the JIS forms of a few marks that other converters give.
#pragma once
#include <cstdint>

namespace tw::unicode_table {

// The Shift-JIS pair (lead * 256 + trail) of a code point of the Basic
// Multilingual Plane, 0 when it has none. Double-byte characters only: ASCII,
// half-width katakana and the box-drawing block are the caller's.
uint16_t sjis_pair(char32_t cp);

// The Shift-JIS pair that shows a code point of the Basic Multilingual Plane
// in the two columns a Linux host gives it, 0 when there is none (a one-
// column character, one without a pair, one whose pair is a user-defined
// code): what the UTF8 line code makes a two-column pair of.
uint16_t wide_pair(char32_t cp);

// The code point of a Shift-JIS pair, 0 when it has none.
char32_t code_point(uint8_t lead, uint8_t trail);

}  // namespace tw::unicode_table
