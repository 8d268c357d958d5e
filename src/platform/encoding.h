// Conversion between the program's Shift-JIS text and UTF-8 (the user's
// terminal, source literals, test expectations). Characters that have no
// counterpart become '?' (to UTF-8: U+FFFD), never raw bytes.
#pragma once
#include <string>
#include <string_view>

namespace tw {

// UTF-8 -> Shift-JIS (CP932, with the JIS forms of ～ − ‖ ¢ £ ¬ accepted too).
std::string sjis(std::string_view utf8);
// Shift-JIS -> UTF-8 (CP932: 0x5C is the backslash, 0x7E the tilde).
std::string utf8(std::string_view sjis_text);

}  // namespace tw
