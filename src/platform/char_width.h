// The columns a character takes on a Linux host's terminal: glibc's wcwidth
// in a UTF-8 locale (East Asian Ambiguous narrow), taken at build time.
#pragma once

namespace tw::char_width {

// 1 or 2 columns; 0 for zero-width and combining marks; -1 for a code point
// that wcwidth calls unprintable (controls, unassigned, surrogates).
int columns(char32_t cp);

}  // namespace tw::char_width
