#include "platform/encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/charset.h"

namespace tw {

namespace {

// kSingleToUnicode, kPairToUnicode, kCodeBlock, kCodeBlocks, kDropped*:
// CP932 as the system's converter has it, made at build time. Tables in
// read-only data: only the pages text really uses are ever read in.
#include "cp932_tables.inc"

size_t utf8_len(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

// The code point of the n-byte UTF-8 sequence at s, or -1 when it is not a
// well-formed one (overlong, a surrogate, beyond U+10FFFF).
int32_t decode(const unsigned char* s, size_t n) {
  static constexpr std::array<uint8_t, 5> kLeadBits{0, 0x7F, 0x1F, 0x0F, 0x07};
  static constexpr std::array<int32_t, 5> kLeast{0, 0, 0x80, 0x800, 0x10000};
  // The lead byte gives its payload bits and each further byte adds six: E3 81 82 goes 3, 0xC1,
  // 0x3042.
  int32_t cp = s[0] & kLeadBits[n];
  for (size_t i = 1; i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (s[i] & 0x3F);
  }
  // kLeast catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return -1;
  return cp;
}

}  // namespace

std::string sjis(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  while (left > 0) {
    if (*in < 0x80) {
      out.push_back(static_cast<char>(*in++));
      --left;
      continue;
    }
    const size_t n = std::min(left, utf8_len(*in));
    // A sequence cut off by the end of the text is not decoded, which would read past the end;
    // what is left of it becomes one '?'.
    const int32_t cp = n == utf8_len(*in) ? decode(in, n) : -1;
    in += n;
    left -= n;
    if (cp >= static_cast<int32_t>(kDroppedFirst) && cp <= static_cast<int32_t>(kDroppedLast)) continue;
    // Two-step lookup: the high byte picks a block, the low byte the entry in it, so U+3042 is
    // entry 0x42 of the block for 0x30. Code points above U+FFFF get 0, which means no
    // counterpart.
    const uint16_t code = cp >= 0 && cp < 0x10000 ? kCodeBlocks[kCodeBlock[cp >> 8]][cp & 0xFF] : 0;
    if (code == 0) out.push_back('?');
    else if (code < 0x100) out.push_back(static_cast<char>(code));
    else out += {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  }
  return out;
}

std::string utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  while (left > 0) {
    const uint8_t b = *in;
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++in;
      --left;
      continue;
    }
    char16_t cp = 0;
    size_t n = 1;
    if (!charset::is_lead(b)) {
      cp = kSingleToUnicode[b - 0x80];
    } else if (left >= 2 && in[1] >= 0x40 && in[1] <= 0xFC) {
      const int lead = b <= 0x9F ? b - 0x81 : b - 0xE0 + 31;
      cp = kPairToUnicode[static_cast<size_t>(lead * kTrails + in[1] - 0x40)];
      n = cp ? 2 : 1;
    }
    in += n;
    left -= n;
    if (cp) append_utf8(out, cp);
    else out += "\xEF\xBF\xBD";
  }
  return out;
}

std::string text_from_file(std::string_view bytes, bool utf8_files) {
  if (!utf8_files) return std::string(bytes);
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return sjis(bytes);
}

std::string text_to_file(std::string_view sjis_text, bool utf8_files) {
  return utf8_files ? utf8(sjis_text) : std::string(sjis_text);
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace tw
