// The small text tables the charge reads (QX.FEE, qx.cal): their lines as
// MS-DOS text mode and a fixed line buffer give them, their blank-separated
// words, and numbers as the C library's atoi reads them, held in range.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tw {

// The most of a table file that is read. Real tables are a few kilobytes;
// the cap keeps a wrong or binary file from filling memory.
inline constexpr size_t kTableFileMax = 1 << 20;

// Calls fn(line) for each line of text, without its line end, until fn
// returns false. CR LF and LF end a line; Ctrl-Z ends the file; a line
// longer than max_len goes on as the next line (a line buffer of max_len
// characters); a NUL ends a line's text as it ends a C string.
template <typename Fn>
void for_each_table_line(std::string_view text, size_t max_len, Fn&& fn) {
  if (const size_t eof = text.find('\x1a'); eof != std::string_view::npos) text = text.substr(0, eof);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    const bool has_end = end != std::string_view::npos && end - pos <= max_len;
    if (!has_end) end = std::min(text.size(), pos + max_len);
    std::string_view line = text.substr(pos, end - pos);
    pos = has_end ? end + 1 : end;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (const size_t nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);
    if (!fn(line)) return;
  }
}

constexpr bool is_table_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The next blank-separated word of text from pos (pos moves past it); empty
// at the end.
inline std::string_view next_table_word(std::string_view text, size_t& pos) {
  while (pos < text.size() && is_table_blank(text[pos])) ++pos;
  const size_t start = pos;
  while (pos < text.size() && !is_table_blank(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

// The number at the start of a word as atoi reads it (a sign, then digits;
// 0 when there are none), held within [-limit, limit]. ok says whether any
// digit came.
inline int32_t table_number(std::string_view word, int32_t limit, bool* ok = nullptr) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
  int64_t v = 0;
  const size_t digits_from = i;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    v = v * 10 + (word[i] - '0');
    if (v > limit) v = limit;
  }
  if (ok) *ok = i > digits_from;
  return static_cast<int32_t>(negative ? -v : v);
}

}  // namespace tw
