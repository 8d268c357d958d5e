// The four output paths of the console: the fast path (INT 29h), the console
// path (INT DCh), the direct VRAM writer and the echo writer at the cursor.
// Each keeps its own pending Shift-JIS lead byte so kanji are never split.
#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "core/program.h"
#include "platform/control_codes.h"

namespace tw {

namespace {
constexpr uint8_t kBackslash = 0x5C;
constexpr uint8_t kBackquote = 0x60;
constexpr uint8_t kBackslashGlyph = 0xFC;     // graph character shaped like a backslash
constexpr uint8_t kBackslashGlyphAlt = 0xEF;  // the same with nobkq
constexpr uint8_t kBackquoteGlyph = 0xDE;
constexpr int kGraphMode = 3;
constexpr int kKanjiMode = 0;
}  // namespace

// --- fast path ---

void Console::fast_backslash() {
  Machine& m = p_.m;
  for (uint8_t b : {kEsc, uint8_t(')'), uint8_t('3')}) m.int29(b);
  m.int29(p_.settings.nobkq ? kBackslashGlyphAlt : kBackslashGlyph);
  for (uint8_t b : {kEsc, uint8_t(')'), uint8_t('0')}) m.int29(b);
}

void Console::con_fast_putc(uint8_t ch) {
  Machine& m = p_.m;
  if (ch == '\n') {  // before anything else, and a pending lead stays pending
    m.int29('\r');
    m.int29('\n');
    return;
  }
  if (fast_lead_ >= 0) {
    fast_lead_ = -1;
    m.int29(ch);
  } else if (sjis_lead(ch)) {
    fast_lead_ = ch;
    m.int29(ch);
  } else if (ch == kBackslash && p_.settings.bksla == 1) {
    fast_backslash();
  } else if (ch == kBackquote && p_.settings.nobkq) {
    m.int29(kBackquoteGlyph);
  } else {
    m.int29(ch);
  }
}

size_t Console::con_fast_text(std::span<const uint8_t> text) {
  if (fast_lead_ >= 0) return 0;
  // A backslash or a back quote may be drawn from the graph set.
  size_t n = 0;
  const bool bksla = p_.settings.bksla == 1, nobkq = p_.settings.nobkq;
  while (n < text.size() && !(bksla && text[n] == kBackslash) && !(nobkq && text[n] == kBackquote)) ++n;
  return p_.m.int29_text(text.first(n));
}

size_t Console::con_fast_pairs(std::span<const uint8_t> pairs, int row_end) {
  // A lead byte is passed on as it is, and so is the byte after it.
  if (fast_lead_ >= 0) return 0;
  return p_.m.int29_pairs(pairs, row_end);
}

int Console::con_puts(std::string_view s) {
  for (char c : s) con_fast_putc(static_cast<uint8_t>(c));
  return 0;
}

// --- console path ---

void Console::console_backslash() {
  con_char_mode(kGraphMode);
  p_.m.console.putc(p_.settings.nobkq ? kBackslashGlyphAlt : kBackslashGlyph);
  con_char_mode(kKanjiMode);
}

void Console::con_putc(uint8_t ch) {
  DosConsole& dos = p_.m.console;
  if (con_lead_ >= 0) {
    con_lead_ = -1;
    dos.putc(ch);
  } else if (sjis_lead(ch)) {
    con_lead_ = ch;
    dos.putc(ch);
  } else if (ch == kBackslash && p_.settings.bksla != 0) {
    console_backslash();
  } else if (ch == kBackquote && p_.settings.nobkq) {
    dos.putc(kBackquoteGlyph);
  } else {
    dos.putc(ch);
  }
}

int Console::con_cputs(std::string_view s) {
  for (char c : s) con_putc(static_cast<uint8_t>(c));
  return 0;
}

void Console::con_char_mode(int m) { p_.m.console.char_mode(m); }

// --- formatted output into the shared buffer ---

int Console::format_out(bool fast, const char* fmt, va_list ap) {
  const int n = std::vsnprintf(format_.data(), format_.size(), fmt, ap);
  if (n <= 0) return 0;
  const int shown = std::min(n, static_cast<int>(format_.size()) - 1);  // cut, never overrun
  const std::string_view text(format_.data(), static_cast<size_t>(shown));
  if (fast) {
    con_puts(text);
  } else {
    con_cputs(text);
  }
  return shown;
}

int Console::con_printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = format_out(true, fmt, ap);
  va_end(ap);
  return n;
}

int Console::con_cprintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = format_out(false, fmt, ap);
  va_end(ap);
  return n;
}

// --- direct writer ---

void Console::vram_locate(int x, int y) { vram_chr_pos_ = vram_atr_pos_ = y * kCols + x; }

void Console::vram_write_string(int offset, std::optional<std::string_view> s, uint16_t attr) {
  vram_chr_pos_ = vram_atr_pos_ = offset / 2;
  vram_attr_ = attr;
  if (!s) {
    for (int i = 0; i < kCols; ++i) vram_putc(' ');
    return;
  }
  for (char c : *s) vram_putc(static_cast<uint8_t>(c));
}

// Positions outside the planes are not written (the text planes end there).
void Console::vram_put_word(uint16_t chr, bool attr_too) {
  auto& vram = p_.m.vram;
  if (vram_chr_pos_ >= 0 && vram_chr_pos_ < TextVram::kWords) vram.chr[vram_chr_pos_] = chr;
  ++vram_chr_pos_;
  if (attr_too) vram_put_attr();
}

void Console::vram_put_attr() {
  auto& vram = p_.m.vram;
  if (vram_atr_pos_ >= 0 && vram_atr_pos_ < TextVram::kWords) vram.atr[vram_atr_pos_] = vram_attr_;
  ++vram_atr_pos_;
}

void Console::vram_putc(uint8_t ch) {
  if (vram_lead_ < 0) {
    if (sjis_lead(ch)) {
      vram_lead_ = ch;
      vram_put_attr();  // the attribute runs one cell ahead until the trail comes
    } else {
      vram_put_word(ch, true);
    }
    return;
  }
  const auto lead = static_cast<uint8_t>(vram_lead_);
  vram_lead_ = -1;
  if (sjis_trail(ch)) {
    const uint16_t jis = sjis_to_jis(static_cast<uint16_t>(lead | ch << 8));
    const auto j1 = static_cast<uint8_t>(jis), j2 = static_cast<uint8_t>(jis >> 8);
    vram_put_word(charset::vram_left(j1, j2), false);
    vram_put_word(charset::vram_right(j1, j2), true);
  } else {
    vram_put_word(' ', false);
    vram_put_word(ch, true);
  }
}

// --- echo writer ---

void Console::echo_cell(int& offset, uint16_t word) {
  const int cell = offset / 2;
  auto& vram = p_.m.vram;
  if (cell >= 0 && cell < TextVram::kWords) {
    vram.chr[cell] = word;
    vram.atr[cell] = info_.attr;
  }
  offset += 2;
}

void Console::vram_echo_putc(uint8_t ch) {
  if (ch == 0) {
    echo_lead_ = -1;
    return;
  }
  if (echo_lead_ < 0 && sjis_lead(ch)) {
    echo_lead_ = ch;
    return;
  }
  Machine& m = p_.m;
  int offset = (m.work.cursor_row * kCols + m.work.cursor_col) * 2;
  if (echo_lead_ >= 0) {
    const auto lead = static_cast<uint8_t>(echo_lead_);
    echo_lead_ = -1;
    if (sjis_trail(ch)) {
      const uint16_t jis = sjis_to_jis(static_cast<uint16_t>(lead | ch << 8));
      const auto j1 = static_cast<uint8_t>(jis), j2 = static_cast<uint8_t>(jis >> 8);
      echo_cell(offset, charset::vram_left(j1, j2));
      echo_cell(offset, charset::vram_right(j1, j2));
    } else {
      echo_cell(offset, ch);  // the lead is dropped
    }
  } else {
    uint8_t code = ch;
    if (ch == kBackquote && p_.settings.nobkq) code = kBackquoteGlyph;
    if (ch == kBackslash && p_.settings.bksla != 0)
      code = p_.settings.nobkq ? kBackslashGlyphAlt : kBackslashGlyph;
    echo_cell(offset, code);
  }
  // The cursor runs on into the next row; nothing scrolls.
  m.console.locate(offset / (2 * kCols), (offset / 2) % kCols);
}

void Console::vram_echo_puts(std::string_view s) {
  for (char c : s) vram_echo_putc(static_cast<uint8_t>(c));
}

}  // namespace tw
