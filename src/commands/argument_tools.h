// The small text tools every batch command splits its arguments with:
// fields with quotes and escapes, joined value pieces, escape decoding and
// the display form of code strings.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tw {

// Space, tab, LF, VT, FF and CR.
constexpr bool is_field_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline constexpr std::string_view kFieldBlanks = " \t\n\v\f\r";

// Takes one field off the front of src. A double-quoted field is unescaped,
// a single-quoted one kept as it is; an unquoted field ends at the first
// delimiter and loses its trailing blanks. field and rest may be null (that
// part is thrown away) and may alias src. Returns the position of the rest
// in src.
size_t take_field(std::string_view src, std::string* field, std::string* rest,
                  std::string_view delims);

// As take_field, but the field keeps its quotes and backslashes and is not trimmed.
size_t take_field_raw(std::string_view src, std::string* field, std::string* rest,
                      std::string_view delims);

// The concatenation of every piece take_field yields from text with the
// delimiters ",+".
void join_pieces(std::string& value, std::string_view text);

// Replaces backslash escapes in place; double-byte characters are left alone.
void decode_escapes(std::string& text);

// A field that is all decimal digits: its value (a large one held at
// 1,000,000, so range checks still fail); false for anything else.
bool decimal_field(std::string_view field, int& value);

// Code strings as they are listed: control bytes as \n, \^L, \x07F and the like.
const std::string& show_codes(std::string& out, std::string_view text);

}  // namespace tw
