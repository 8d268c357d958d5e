// Reading batch files: one line at a time as MS-DOS text mode gives it (CR LF
// becomes LF, Ctrl-Z ends the file) into a 256-byte line buffer, and the file
// and section naming rules of batch calls.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace tw {

// Characters of one batch line; longer lines are cut.
inline constexpr size_t kBatchLineMax = 255;

struct TextLine {
  std::string text;  // with its '\n' when the line had one
  bool cut = false;  // the line was longer than kBatchLineMax (its rest is skipped)
};

// Bytes of one line read at most: an endless file (a device, a line that
// never ends) ends its line here instead of being read for ever.
inline constexpr size_t kLineReadMax = 64 * 1024;

// The next line of f; false at the end of the file. A NUL byte ends the
// line's text as it ends a C string (the bytes after it up to the line end
// are skipped). utf8: the file is UTF-8 (QXFILES=UTF8), the line comes as
// Shift-JIS; what has no Shift-JIS form becomes '?'.
bool read_text_line(std::FILE* f, TextLine& line, bool utf8 = false);
// At most max bytes of the next line, as fgets reads them (the rest of a
// longer line is the next piece); otherwise as read_text_line. utf8: a piece
// never ends inside a character, and comes as Shift-JIS (never longer).
bool read_text_piece(std::FILE* f, size_t max, TextLine& line, bool utf8 = false);

// A section header ('#' then a character of at least '0'): its name, the
// first word after the '#', lower-cased. Empty for any other line.
std::string section_header_name(std::string_view line);

// True when a line read by read_text_line ends a section: an empty line
// (only its line end) or one beginning with '#'.
bool ends_section(std::string_view line);

}  // namespace tw
