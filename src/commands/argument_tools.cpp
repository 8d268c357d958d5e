#include "commands/argument_tools.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/charset.h"
#include "platform/code_text.h"
#include "platform/control_codes.h"

namespace tw {
namespace {

uint8_t byte_at(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

bool is_delim(std::string_view delims, char c) { return delims.find(c) != std::string_view::npos; }

size_t skip_blanks(std::string_view s, size_t i) {
  while (i < s.size() && is_field_blank(s[i])) ++i;
  return i;
}

// Position of the first delimiter at or after i that is not the second byte
// of a double-byte character, or the end.
size_t find_delim(std::string_view s, size_t i, std::string_view delims) {
  // The test is made only where a character starts. A lead byte at the very end has no partner and
  // counts as one byte, so i cannot pass the end.
  while (i < s.size() && !is_delim(delims, s[i])) {
    i += (charset::is_lead(byte_at(s, i)) && i + 1 < s.size()) ? 2 : 1;
  }
  return i < s.size() ? i : s.size();
}

// Copies the inside of a double-quoted text starting after the quote; a
// backslash takes the next byte with it. Returns the position of the closing
// quote, or npos when the text ends first.
size_t copy_double_quoted(std::string_view s, size_t i, std::string& out) {
  while (i < s.size()) {
    const uint8_t b = byte_at(s, i);
    if (b == '"') return i;
    // A backslash stays with the byte after it, so the quote in \" does not close the field. Both
    // bytes are copied unchanged: take_field decodes them later, take_field_raw leaves them.
    const bool pair = (charset::is_lead(b) || b == '\\') && i + 1 < s.size();
    out.append(s.substr(i, pair ? 2 : 1));
    i += pair ? 2 : 1;
  }
  return std::string_view::npos;
}

void store(std::string* to, std::string value) {
  if (to) *to = std::move(value);
}

// The -1 for a non-hex byte is what ends the digit loop of \x in decode_one.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}


// Decodes the escape whose letter is at s[i] (the backslash is before it).
// Appends the byte it stands for and returns the position after it.
size_t decode_one(std::string_view s, size_t i, std::string& out) {
  const char c = s[i];
  switch (static_cast<char>(ascii_lower(c))) {
    case 'a': out += '\a'; return i + 1;
    case 'b': out += '\b'; return i + 1;
    case 't': out += '\t'; return i + 1;
    case 'n': out += '\n'; return i + 1;
    case 'v': out += '\v'; return i + 1;
    case 'f': out += '\f'; return i + 1;
    case 'r': out += '\r'; return i + 1;
    case 'e': out += '\x1B'; return i + 1;
    case ' ': out += '\xFE'; return i + 1;
    case '^':
      if (i + 1 >= s.size()) return i + 1;
      out += static_cast<char>(byte_at(s, i + 1) & 0x1F);
      return i + 2;
    case 'd': {
      unsigned v = 0;
      size_t j = i + 1;
      for (int n = 0; n < 3 && j < s.size() && s[j] >= '0' && s[j] <= '9'; ++n, ++j) {
        v = v * 10 + static_cast<unsigned>(s[j] - '0');
      }
      out += static_cast<char>(v & 0xFF);
      return j;
    }
    case 'x': {
      unsigned v = 0;
      size_t j = i + 1;
      for (int n = 0; n < 2 && j < s.size() && hex_value(s[j]) >= 0; ++n, ++j) {
        v = v * 16 + static_cast<unsigned>(hex_value(s[j]));
      }
      out += static_cast<char>(v);
      return j;
    }
    default:  // \\, \', \", \? and every other byte stand for themselves
      out += c;
      return i + 1;
  }
}

}  // namespace

size_t take_field(std::string_view src, std::string* field, std::string* rest,
                  std::string_view delims) {
  std::string f;
  size_t i = 0;
  if (src.empty()) {
    store(field, {});
    store(rest, {});
    return 0;
  }
  const char q = src[0];
  if (q == '"' || q == '\'') {
    size_t close;
    if (q == '"') {
      close = copy_double_quoted(src, 1, f);
    } else {
      close = src.find('\'', 1);
      f.assign(src.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    if (close == std::string_view::npos) {
      store(field, std::move(f));
      store(rest, {});
      return src.size();
    }
    // Decoding must wait until the closing quote is found, since a decoded \" looks just like it.
    if (q == '"') decode_escapes(f);
    i = skip_blanks(src, close + 1);
    // The delimiter is optional and only one is taken: "ab"cd leaves cd as the rest, and "ab",,c
    // leaves ,c so the empty field between is still seen.
    if (i < src.size() && is_delim(delims, src[i])) ++i;
    i = skip_blanks(src, i);
  } else {
    const size_t end = find_delim(src, 0, delims);
    f.assign(src.substr(0, end));
    // The first byte is kept even if blank, so a field of several blanks becomes one blank. For
    // "ab  ,c" end is 4, keep falls to 2 and the rest starts at 5.
    size_t keep = f.size();
    while (keep > 1 && is_field_blank(f[keep - 1])) --keep;
    f.resize(keep);
    i = end < src.size() ? skip_blanks(src, end + 1) : end;
  }
  // Copied before either store: when field or rest owns the bytes of src, the first store may
  // already spoil the view.
  std::string r(src.substr(i));
  store(field, std::move(f));
  store(rest, std::move(r));
  return i;
}

size_t take_field_raw(std::string_view src, std::string* field, std::string* rest,
                      std::string_view delims) {
  std::string f;
  size_t i = 0;
  if (!src.empty() && (src[0] == '"' || src[0] == '\'')) {
    const char q = src[0];
    f += q;
    size_t close;
    if (q == '"') {
      close = copy_double_quoted(src, 1, f);
    } else {
      close = src.find('\'', 1);
      f.append(src.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    if (close == std::string_view::npos) {
      store(field, std::move(f));
      store(rest, {});
      return src.size();
    }
    // Goes on from the closing quote itself, so that quote and the text up to the next delimiter
    // join the field: "a,b"c,d gives "a,b"c with the rest d.
    i = close;
  }
  const size_t end = find_delim(src, i, delims);
  f.append(src.substr(i, end - i));
  i = end < src.size() ? skip_blanks(src, end + 1) : end;
  std::string r(src.substr(i));
  store(field, std::move(f));
  store(rest, std::move(r));
  return i;
}

void join_pieces(std::string& value, std::string_view text) {
  std::string joined;
  std::string rest(text);
  std::string piece;
  // Each call takes at least one byte off a non-empty rest, so the loop ends. "ab"cd+ef yields ab,
  // cd and ef, joined to abcdef.
  while (!rest.empty()) {
    take_field(rest, &piece, &rest, ",+");
    joined += piece;
  }
  value = std::move(joined);
}

bool decimal_field(std::string_view field, int& value) {
  constexpr int kHeld = 1'000'000;
  if (field.empty()) return false;
  int v = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    // Holding the value at every step keeps the next product and digit at 10,000,009 at most,
    // inside int however many digits follow. value is written only on success.
    v = std::min(kHeld, v * 10 + (c - '0'));
  }
  value = v;
  return true;
}

void decode_escapes(std::string& text) {
  std::string out;
  out.reserve(text.size());
  const std::string_view s = text;
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t b = byte_at(s, i);
    if (charset::is_lead(b) && i + 1 < s.size()) {
      out.append(s.substr(i, 2));
      i += 2;
    } else if (b == '\\') {
      // A backslash as the last byte has nothing to escape and is dropped.
      i = i + 1 < s.size() ? decode_one(s, i + 1, out) : i + 1;
    } else {
      out += static_cast<char>(b);
      ++i;
    }
  }
  text = std::move(out);
}

const std::string& show_codes(std::string& out, std::string_view text) {
  std::string o;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t b = byte_at(text, i);
    // This scan also checks the second byte, so a stray lead byte does not swallow its neighbour.
    if (charset::is_lead(b) && i + 1 < text.size() && charset::is_trail(byte_at(text, i + 1))) {
      o.append(text.substr(i, 2));
      ++i;
      continue;
    }
    if (append_control_code(o, b)) continue;
    if (b > 0xF7) append_hex_code(o, b);
    else o += static_cast<char>(b);
  }
  // Stored last, so text may be a view of out.
  out = std::move(o);
  return out;
}

}  // namespace tw
