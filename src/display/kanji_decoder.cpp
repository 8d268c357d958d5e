// The kanji decoder: one received graphic byte at a time, through the G sets
// of the code-set state (or the Shift-JIS and EUC rules), into what the
// receive pump shows; and the resets of the shared state.
#include "core/program.h"
#include "display/kanji.h"
#include "display/kanji_tables.h"
#include "platform/charset.h"

namespace tw {

namespace {

constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kUnuseByte = 0xA6;

constexpr DecodedChar pair(uint8_t s1, uint8_t s2) { return {DecodedChar::kPair, s1, s2}; }
constexpr DecodedChar geta() { return pair(kanji_tables::kGeta1, kanji_tables::kGeta2); }
constexpr DecodedChar nothing() { return {}; }
constexpr DecodedChar escape(uint8_t second) { return {DecodedChar::kEscape, second, 0}; }

}  // namespace

void Kanji::kanji_reset_pair() {
  pending_ = 0;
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

DecodedChar Kanji::complete_pair(uint8_t c) {
  using namespace kanji_tables;
  const uint8_t first = pending_;
  const bool sjis = pending_sjis_;
  const bool invalid = invalid_pair_;
  kanji_reset_pair();
  const bool keiconv = p_.settings.rkeiconv;
  if (sjis) {
    if (keiconv && first == kBoxSjisLead && c >= kBoxFirstSjisTrail &&
        c < kBoxFirstSjisTrail + kBoxReceive.size())
      return pair(kPcBoxLead, kBoxReceive[c - kBoxFirstSjisTrail]);
    if (charset::is_trail(c)) return pair(first, c);
    return geta();
  }
  const uint8_t j1 = first & 0x7F;
  const uint8_t j2 = c & 0x7F;
  if (invalid) return geta();
  if (keiconv && j1 == kBoxJisRow && j2 >= kBoxFirstJis && j2 < kBoxFirstJis + kBoxReceive.size())
    return pair(kPcBoxLead, kBoxReceive[j2 - kBoxFirstJis]);
  const charset::Pair s = charset::to_sjis(j1, j2);
  if (charset::is_lead(s.first) && charset::is_trail(s.second)) return pair(s.first, s.second);
  return geta();
}

DecodedChar Kanji::decode_high(uint8_t c) {
  const uint16_t code = p_.settings.rkanji;
  if (code == kCodeNone || code == kCodeSjis) {
    if (charset::is_lead(c)) {
      start_pair(c, true);
      cs.gl = 0;
      cs.g[0] = Charset::Roman;
      return nothing();
    }
    if (c >= 0xA1 && c <= 0xDF) return single(c);
    return nothing();
  }
  if (code == kCodeEuc && c >= 0xA0 && c <= 0xFE) {
    start_pair(c, false);
    cs.gl = 0;
    cs.g[0] = Charset::Roman;
    return nothing();
  }
  if (c > 0xA0) return through_set(cs.gr, c);
  if (c == 0x8E) return escape('N');
  if (c == 0x8F) return escape('O');
  if (c == 0x9B) return escape('[');
  return single(c);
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
