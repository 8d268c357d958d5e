// The kanji decoder: one received graphic byte at a time, through the G sets
// of the code-set state (or the Shift-JIS and EUC rules), into what the
// receive pump shows; and the resets of the shared state.
#include <algorithm>

#include "core/program.h"
#include "display/kanji.h"
#include "display/kanji_tables.h"
#include "display/unicode_table.h"
#include "platform/char_width.h"
#include "platform/charset.h"

namespace tw {

namespace {

constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kUnuseByte = 0xA6;

constexpr DecodedChar pair(uint8_t s1, uint8_t s2) { return {DecodedChar::kPair, s1, s2}; }
constexpr DecodedChar geta() { return pair(kanji_tables::kGeta1, kanji_tables::kGeta2); }
constexpr DecodedChar nothing() { return {}; }
constexpr DecodedChar escape(uint8_t second) { return {DecodedChar::kEscape, second, 0}; }
constexpr DecodedChar geta_then_again() {
  return {DecodedChar::kRetry, kanji_tables::kGeta1, kanji_tables::kGeta2};
}

// The PC-9801's box-drawing row holds U+2500-U+254B in order from 0x86A2.
constexpr char32_t kBoxFirst = 0x2500;
constexpr char32_t kBoxLast = kBoxFirst + kanji_tables::kBoxSend.size() - 1;
constexpr char32_t kHalfKanaFirst = 0xFF61, kHalfKanaLast = 0xFF9F;
constexpr uint8_t kHalfKanaByte = 0xA1;
constexpr char32_t kYen = 0xA5, kOverline = 0x203E;
constexpr char32_t kReplacement = 0xFFFD;  // shown for what a host cannot print

}  // namespace

void Kanji::kanji_reset_pair() {
  pending_ = 0;
  utf8_ = {};
  pending_sjis_ = false;
  // The invalid mark belongs to the dropped pair; kept, it would turn the
  // next good pair into the geta mark.
  invalid_pair_ = false;
}

void Kanji::kanji_reset() {
  kanji_reset_pair();
  cs.reset();
  designation_ = kPlain;
  shift_ = kNoShift;
}

void Kanji::kanji_acos_switch(uint8_t c) {
  if (c == 'p') {
    cs.g[0] = Charset::Kanji;
    kanji_reset_pair();
  } else if (c == 'q') {
    cs.g[0] = Charset::Roman;
  }
}

DecodedChar Kanji::single(uint8_t b) const { return {DecodedChar::kByte, p_.trans.rtrans[b], 0}; }

void Kanji::start_pair(uint8_t c, bool sjis) {
  pending_ = c;
  pending_sjis_ = sjis;
}

DecodedChar Kanji::kanji_decode_byte(uint8_t c) {
  if (pending_ != 0) return complete_pair(c);
  // UTF8: the high bytes are UTF-8; the ASCII bytes go through GL as they
  // do under NONE, so that designations (DEC line drawing) keep working.
  if (p_.settings.rkanji == kCodeUtf8 && (c >= 0x80 || utf8_.need != 0)) return decode_utf8(c);
  if (cs.single_shift != 0) {
    const int g = cs.single_shift;
    cs.single_shift = 0;
    if (p_.settings.rkanji == kCodeEuc) {
      if (g == 2) return single(c | 0x80);
      invalid_pair_ = true;
      start_pair(c, false);
      return nothing();
    }
    return through_set(g, c);
  }
  if (c >= 0x80) return decode_high(c);
  if (c == kSpace || c < kSpace || c == 0x7F) return single(c);
  return through_set(cs.gl, c);
}

bool Kanji::kanji_passes_ascii() const {
  if (pending_ != 0 || cs.single_shift != 0 || utf8_.need != 0) return false;
  const Charset gl = cs.g[cs.gl & 3];
  return gl == Charset::Ascii || gl == Charset::Roman || gl == Charset::Uk;
}

DecodedChar Kanji::complete_pair(uint8_t c) {
  const uint8_t first = pending_;
  const bool sjis = pending_sjis_;
  const bool invalid = invalid_pair_;
  kanji_reset_pair();
  if (sjis) return sjis_pair(first, c);
  if (invalid) return geta();
  return jis_pair(first & 0x7F, c & 0x7F);
}

DecodedChar Kanji::sjis_pair(uint8_t s1, uint8_t s2) const {
  using namespace kanji_tables;
  if (p_.settings.rkeiconv && s1 == kBoxSjisLead && s2 >= kBoxFirstSjisTrail &&
      s2 < kBoxFirstSjisTrail + kBoxReceive.size())
    return pair(kPcBoxLead, kBoxReceive[s2 - kBoxFirstSjisTrail]);
  if (charset::is_trail(s2)) return pair(s1, s2);
  return geta();
}

DecodedChar Kanji::jis_pair(uint8_t j1, uint8_t j2) const {
  using namespace kanji_tables;
  if (p_.settings.rkeiconv && j1 == kBoxJisRow && j2 >= kBoxFirstJis && j2 < kBoxFirstJis + kBoxReceive.size())
    return pair(kPcBoxLead, kBoxReceive[j2 - kBoxFirstJis]);
  const charset::Pair s = charset::to_sjis(j1, j2);
  if (charset::is_lead(s.first) && charset::is_trail(s.second)) return pair(s.first, s.second);
  return geta();
}

// A pair begun by a high byte under Shift-JIS or EUC puts ROMAN back into GL.
void Kanji::after_high_pair() {
  cs.gl = 0;
  cs.g[0] = Charset::Roman;
}

namespace {
constexpr bool is_gl_byte(uint8_t b) { return b >= 0x21 && b <= 0x7E; }
constexpr bool is_gr_byte(uint8_t b) { return b >= 0xA1 && b <= 0xFE; }
}  // namespace

size_t Kanji::kanji_decode_pairs(std::span<const uint8_t> in, std::span<uint8_t> out) const {
  if (pending_ != 0 || cs.single_shift != 0 || utf8_.need != 0) return 0;
  const uint16_t code = p_.settings.rkanji;
  const bool sjis = code == kCodeNone || code == kCodeSjis;
  const bool gr_kanji = (code == kCodeJis || code == kCodeAcos) && cs.g[cs.gr & 3] == Charset::Kanji;
  // ASCII bytes go through GL under every code (UTF-8 too); a high pair
  // under Shift-JIS or EUC leaves ROMAN there.
  bool gl_kanji = cs.g[cs.gl & 3] == Charset::Kanji;
  const size_t end = std::min(in.size(), out.size()) & ~size_t{1};
  size_t n = 0;
  for (; n < end; n += 2) {
    const uint8_t c1 = in[n], c2 = in[n + 1];
    DecodedChar d;
    if (c1 < 0x80) {
      if (!gl_kanji || !is_gl_byte(c1) || !is_gl_byte(c2)) break;
      d = jis_pair(c1, c2);
    } else if (sjis) {
      if (!charset::is_lead(c1) || !charset::is_trail(c2)) break;
      d = sjis_pair(c1, c2);
      gl_kanji = false;
    } else if (code == kCodeEuc) {
      if (!is_gr_byte(c1) || !is_gr_byte(c2)) break;
      d = jis_pair(c1 & 0x7F, c2 & 0x7F);
      gl_kanji = false;
    } else {
      if (!gr_kanji || !is_gr_byte(c1) || !is_gr_byte(c2)) break;
      d = jis_pair(c1 & 0x7F, c2 & 0x7F);
    }
    out[n] = d.first;
    out[n + 1] = d.second;
  }
  return n;
}

void Kanji::kanji_take_pairs(std::span<const uint8_t> taken) {
  const uint16_t code = p_.settings.rkanji;
  if (taken.size() >= 2 && taken[taken.size() - 2] >= 0x80 &&
      (code == kCodeNone || code == kCodeSjis || code == kCodeEuc))
    after_high_pair();
}

DecodedChar Kanji::decode_high(uint8_t c) {
  const uint16_t code = p_.settings.rkanji;
  if (code == kCodeNone || code == kCodeSjis) {
    if (charset::is_lead(c)) {
      start_pair(c, true);
      after_high_pair();
      return nothing();
    }
    if (c >= 0xA1 && c <= 0xDF) return single(c);
    return nothing();
  }
  if (code == kCodeEuc && c >= 0xA0 && c <= 0xFE) {
    start_pair(c, false);
    after_high_pair();
    return nothing();
  }
  if (c > 0xA0) return through_set(cs.gr, c);
  if (c == 0x8E) return escape('N');
  if (c == 0x8F) return escape('O');
  if (c == 0x9B) return escape('[');
  return single(c);
}

// The decoder of the Unicode standard's recommended practice: a byte that
// cannot go on the sequence ends it as one broken character (one geta mark for
// each maximal bad subsequence) and is then taken on its own.
DecodedChar Kanji::decode_utf8(uint8_t c) {
  Utf8State& u = utf8_;
  if (u.need == 0) {
    if (c >= 0xC2 && c <= 0xDF) {
      u = {1, 0x80, 0xBF, static_cast<char32_t>(c & 0x1F)};
    } else if (c >= 0xE0 && c <= 0xEF) {
      // E0 would be overlong below A0; ED above 9F a surrogate.
      u = {2, static_cast<uint8_t>(c == 0xE0 ? 0xA0 : 0x80), static_cast<uint8_t>(c == 0xED ? 0x9F : 0xBF),
           static_cast<char32_t>(c & 0x0F)};
    } else if (c >= 0xF0 && c <= 0xF4) {
      // F0 would be overlong below 90; F4 past U+10FFFF above 8F.
      u = {3, static_cast<uint8_t>(c == 0xF0 ? 0x90 : 0x80), static_cast<uint8_t>(c == 0xF4 ? 0x8F : 0xBF),
           static_cast<char32_t>(c & 0x07)};
    } else {
      return geta();  // a stray continuation byte, C0, C1 or F5-FF
    }
    return nothing();
  }
  if (c < u.lower || c > u.upper) {
    utf8_ = {};
    return geta_then_again();
  }
  u.cp = u.cp << 6 | (c & 0x3F);
  u.lower = 0x80;
  u.upper = 0xBF;
  if (--u.need != 0) return nothing();
  const char32_t cp = u.cp;
  utf8_ = {};
  return from_unicode(cp);
}

size_t Kanji::kanji_decode_utf8(std::span<const uint8_t> in, std::span<uint8_t> out,
                                std::span<uint16_t> ends) const {
  if (pending_ != 0 || cs.single_shift != 0 || utf8_.need != 0) return 0;
  size_t i = 0, n = 0;
  // Three-byte characters from U+1000 on, surrogates and the rest of ED
  // left to the byte path: every kanji, kana and full-width form is there.
  while (n + 2 <= out.size() && n / 2 < ends.size() && i + 3 <= in.size()) {
    const uint8_t c0 = in[i], c1 = in[i + 1], c2 = in[i + 2];
    if (c0 < 0xE1 || c0 > 0xEF || c0 == 0xED || (c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80) break;
    const char32_t cp = static_cast<char32_t>((c0 & 0x0F) << 12 | (c1 & 0x3F) << 6 | (c2 & 0x3F));
    const uint16_t code = unicode_table::wide_pair(cp);
    if (code == 0) break;
    out[n] = static_cast<uint8_t>(code >> 8);
    out[n + 1] = static_cast<uint8_t>(code);
    i += 3;
    ends[n / 2] = static_cast<uint16_t>(i);
    n += 2;
  }
  return n;
}

DecodedChar Kanji::kanji_utf8_break() {
  utf8_ = {};
  return geta();
}

// The Shift-JIS pair the program's own text would hold for cp, 0 for none.
// The user-defined codes are not the host's to name: a private-use code point
// that CP932 maps there is taken as a character of its own.
uint16_t Kanji::sjis_form(char32_t cp) const {
  using namespace kanji_tables;
  if (cp >= kBoxFirst && cp <= kBoxLast) {
    // The JIS row's 32 lines unless rkeiconv asks for the box row, which
    // also holds every other line of the block up to U+254B.
    const uint16_t jis_row = unicode_table::sjis_pair(cp);
    if (p_.settings.rkeiconv || jis_row == 0) return static_cast<uint16_t>(kPcBoxLead << 8 | (kPcBoxFirstTrail + (cp - kBoxFirst)));
    return jis_row;
  }
  const uint16_t code = unicode_table::sjis_pair(cp);
  const uint8_t lead = static_cast<uint8_t>(code >> 8);
  return lead >= Gaiji::kFirstLead && lead <= Gaiji::kLastLead ? 0 : code;
}

// A character takes the columns a Linux host gives it: a two-column one with
// a Shift-JIS pair is that pair; any other is a user-defined character that
// keeps the code point and its width (the pair as its stand-in); zero-width
// and combining marks take no column and are dropped. Once every user-
// defined slot is taken, the pair (or the geta mark) is shown as before.
DecodedChar Kanji::from_unicode(char32_t cp) {
  if (cp >= kHalfKanaFirst && cp <= kHalfKanaLast) return single(static_cast<uint8_t>(kHalfKanaByte + (cp - kHalfKanaFirst)));
  if (cp == kYen) return single('\\');  // the PC-9801 shows 0x5C as the yen sign
  if (cp == kOverline) return single('~');
  int columns = char_width::columns(cp);
  if (columns == 0) return nothing();
  if (columns < 0) cp = kReplacement, columns = 1;
  if (const uint16_t wide = unicode_table::wide_pair(cp)) return pair(static_cast<uint8_t>(wide >> 8), static_cast<uint8_t>(wide));
  const uint16_t code = sjis_form(cp);
  uint16_t shown = p_.m.vram.gaiji.intern(cp, columns, code);
  if (shown == 0) shown = code;
  if (shown == 0) return geta();
  return pair(static_cast<uint8_t>(shown >> 8), static_cast<uint8_t>(shown));
}

// A C1 byte (0x80-0x9F) taken through a single shift into a 94-character
// set would come out as a control code and reach the console as one (0x9B
// as ESC); it is no character of the set and is dropped.
constexpr bool is_control_code(uint8_t b) { return b < 0x20 || b == 0x7F; }

DecodedChar Kanji::through_set(int g, uint8_t c) {
  using namespace kanji_tables;
  switch (cs.g[g & 3]) {
    case Charset::Uk:
    case Charset::Ascii:
    case Charset::Roman:
      if (is_control_code(c & 0x7F)) return nothing();
      return single(c & 0x7F);
    case Charset::Kana:
      return single(c | 0x80);
    case Charset::Kanji:
      start_pair(c, false);
      return nothing();
    case Charset::Hojo:
      invalid_pair_ = true;
      start_pair(c, false);
      return nothing();
    case Charset::Dec: {
      const uint8_t b = c & 0x7F;
      if (is_control_code(b)) return nothing();
      if (b < kDecFirst) return single(b);
      const uint8_t v = kDecGraphics[b - kDecFirst];
      if (v >= 0x20 && v <= 0x7F) return single(v);
      return {DecodedChar::kGraph, v, 0};
    }
    case Charset::Unuse:
      break;
  }
  return single(kUnuseByte);
}

}  // namespace tw
