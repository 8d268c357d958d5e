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
// One code point as UTF-8 onto out.
void append_utf8(std::string& out, char32_t cp);

// A text file's bytes as the program's Shift-JIS text, and back. utf8_files
// (QXFILES=UTF8): the file is UTF-8, a byte-order mark at its start skipped;
// otherwise it is Shift-JIS, taken and written byte for byte.
std::string text_from_file(std::string_view bytes, bool utf8_files);
std::string text_to_file(std::string_view sjis_text, bool utf8_files);

}  // namespace tw
