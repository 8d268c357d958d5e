// libFuzzer target: arbitrary text VRAM and CRT state through compose and the
// renderer, drawn whole and as changes between two pictures. Whatever the
// host put into VRAM, the bytes for the user's terminal may hold only what
// the renderer itself makes: CR, LF, BS, cursor moves and placement within
// the 25x80 screen, erase to the end of the row, the full clear, SGR of the
// renditions it knows, the cursor shape and its visibility, and printable
// UTF-8. Any other control byte, C1 character or broken UTF-8 aborts.
//
// Input: a header (CRT fields, the cursor form as the display controller
// takes it, the renderer's width option), then records of five bytes that
// write VRAM words: position (low 12 bits; bit 15 also writes the right half
// of a kanji pair), character word, attribute byte. The first half of the
// records makes the first picture, all of them the second.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/crt.h"
#include "platform/linux/frame.h"
#include "platform/linux/renderer.h"
#include "platform/text_vram.h"

namespace {

constexpr size_t kHeader = 12;
constexpr size_t kRecord = 5;

[[noreturn]] void fail(std::string_view why, std::string_view out, size_t at) {
  std::fprintf(stderr, "renderer output: %.*s at byte %zu:", static_cast<int>(why.size()), why.data(), at);
  for (size_t i = at >= 16 ? at - 16 : 0; i < out.size() && i < at + 16; ++i)
    std::fprintf(stderr, " %02X", static_cast<unsigned char>(out[i]));
  std::fprintf(stderr, "\n");
  std::abort();
}

// Reads a decimal parameter list "n;n;..." at i; false when a parameter is
// missing its digits or too long.
bool params(std::string_view s, size_t& i, int (&v)[8], int& n) {
  n = 0;
  if (i < s.size() && (s[i] < '0' || s[i] > '9') && s[i] != ';') return true;
  while (true) {
    if (n == 8) return false;
    int x = -1;
    for (int digits = 0; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
      if (digits == 4) return false;
      x = (x < 0 ? 0 : x * 10) + (s[i] - '0');
    }
    v[n++] = x;
    if (i >= s.size() || s[i] != ';') return true;
    ++i;
  }
}

bool sgr_value(int x) { return x == 0 || x == 4 || x == 5 || x == 7 || x == 39 || (x >= 30 && x <= 37); }

// One escape sequence at i (s[i] is ESC); returns its length.
size_t check_escape(std::string_view s, size_t i) {
  const size_t start = i;
  if (i + 1 >= s.size() || s[i + 1] != '[') fail("ESC not followed by [", s, i);
  i += 2;
  if (s.compare(i, 4, "?25h") == 0 || s.compare(i, 4, "?25l") == 0) return i + 4 - start;
  int v[8];
  int n = 0;
  if (!params(s, i, v, n) || i >= s.size()) fail("broken CSI parameters", s, start);
  const char final = s[i];
  const int first = n > 0 ? v[0] : -1;
  auto within = [&](int lo, int hi) {
    for (int k = 0; k < n; ++k)
      if (v[k] >= 0 && (v[k] < lo || v[k] > hi)) return false;
    return true;
  };
  bool ok = false;
  switch (final) {
    case 'm': {
      ok = true;
      for (int k = 0; k < n; ++k) ok = ok && (v[k] < 0 ? n == 1 : sgr_value(v[k]));
      break;
    }
    case 'H':
      ok = n <= 2 && (n < 1 || v[0] < 0 || (v[0] >= 1 && v[0] <= tw::Frame::kRows)) &&
           (n < 2 || (v[1] >= 1 && v[1] <= tw::Frame::kCols));
      break;
    case 'A':
    case 'B':
      ok = n <= 1 && within(1, tw::Frame::kRows);
      break;
    case 'C':
    case 'D':
    case 'G':
      ok = n <= 1 && within(1, tw::Frame::kCols);
      break;
    case 'K':
      ok = n == 0;
      break;
    case 'J':
      ok = n == 1 && first == 2;
      break;
    case ' ':
      ok = n == 1 && first >= 1 && first <= 4 && i + 1 < s.size() && s[i + 1] == 'q';
      if (ok) ++i;
      break;
    default:
      break;
  }
  if (!ok) fail("a sequence the renderer does not make", s, start);
  return i + 1 - start;
}

// One UTF-8 character at i; returns its length.
size_t check_utf8(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n = 0;
  char32_t cp = 0;
  if ((b & 0xE0) == 0xC0) n = 2, cp = b & 0x1F;
  else if ((b & 0xF0) == 0xE0) n = 3, cp = b & 0x0F;
  else if ((b & 0xF8) == 0xF0) n = 4, cp = b & 0x07;
  else fail("a byte that starts no UTF-8 character", s, i);
  if (i + n > s.size()) fail("a cut UTF-8 character", s, i);
  for (size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) fail("broken UTF-8", s, i);
    cp = (cp << 6) | (c & 0x3F);
  }
  constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) fail("bad UTF-8", s, i);
  if (cp >= 0x80 && cp < 0xA0) fail("a C1 control character", s, i);
  return n;
}

void check(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == 0x1B) i += check_escape(s, i);
    else if (b == '\r' || b == '\n' || b == '\b' || (b >= 0x20 && b < 0x7F)) ++i;
    else if (b < 0x80) fail("a control byte", s, i);
    else i += check_utf8(s, i);
  }
}

void apply(tw::TextVram& vram, const uint8_t* rec, size_t count) {
  for (size_t r = 0; r < count; ++r, rec += kRecord) {
    const int pos_word = rec[0] | (rec[1] << 8);
    const int pos = pos_word & (tw::TextVram::kWords - 1);
    const auto chr = static_cast<uint16_t>(rec[2] | (rec[3] << 8));
    vram.chr[pos] = chr;
    vram.atr[pos] = rec[4];
    if ((pos_word & 0x8000) && pos + 1 < tw::TextVram::kWords) {
      vram.chr[pos + 1] = static_cast<uint16_t>(chr | 0x8000);
      vram.atr[pos + 1] = rec[4];
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const uint8_t* h = data;
  tw::Crt crt;
  crt.set_mode(h[0] & 1);
  crt.text_on = !(h[0] & 2);
  tw::RenderOptions opt;
  opt.ambiguous_wide = h[0] & 4;
  if (h[0] & 8) {
    // A split screen: up to four areas anywhere in the planes.
    crt.area_count = (h[0] >> 4) % 5;
    for (int a = 0; a < crt.area_count; ++a) {
      crt.areas[a].start_byte = static_cast<uint16_t>(h[1 + 2 * a] << 5);
      crt.areas[a].rows = static_cast<uint8_t>(h[2 + 2 * a] % 32);
    }
  }
  crt.cursor_row = h[9] % 64;
  crt.cursor_col = h[10] % 128;
  crt.gdc_command(0x4B);
  crt.gdc_param(h[11]);
  crt.gdc_param(h[1]);
  crt.gdc_param(h[2]);

  const size_t records = (size - kHeader) / kRecord;
  tw::TextVram vram;
  apply(vram, data + kHeader, records / 2);
  tw::Frame first, second;
  tw::compose(vram, crt, first);
  apply(vram, data + kHeader + records / 2 * kRecord, records - records / 2);
  tw::compose(vram, crt, second);

  std::string out;
  tw::render(nullptr, first, opt, out);
  check(out);
  out.clear();
  tw::render(&first, second, opt, out);
  check(out);
  out.clear();
  tw::render(&second, first, opt, out);
  check(out);
  return 0;
}
