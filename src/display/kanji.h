// Kanji code conversion between the program's Shift-JIS and the line's code
// (NONE, SJIS, JIS with G0-G3 switching, EUC, ACOS, UTF8): the decoder of
// received graphic bytes, the encoder of sent bytes, and their send and
// receive state. A UTF-8 character's state lives here too, so that one split
// across reads or the receive ring's wrap comes out whole.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "display/code_set.h"
#include "display/decoded_char.h"

namespace tw {

class Program;

// Where the encoder's bytes go: single bytes through the serial driver's
// rs_put, multi-byte shift and designation sequences through the paced
// sender. Set by the program when it is put together (tests capture them);
// an empty hook drops what it would have sent.
struct KanjiLineHooks {
  std::function<void(uint8_t)> rs_put;
  std::function<void(std::string_view)> send_string_paced;
};

class Kanji {
 public:
  // Send designation state.
  enum Designation : uint8_t { kPlain = 3, kKanaDesignated = 5, kKanjiDesignated = 6 };
  // Send shift state: none, a locking shift in force, a designation in force.
  enum ShiftState : uint8_t { kNoShift = 0, kLockingShift = 3, kDesignationShift = 12 };

  explicit Kanji(Program& p) : p_(p) {}
  Kanji(const Kanji&) = delete;
  Kanji& operator=(const Kanji&) = delete;

  KanjiLineHooks hooks;
  CodeSet cs;  // shared with the emulator's designations and shifts

  // Drops a half-received pair, then puts every field of the code-set, send
  // and receive state to its reset value (a pending sent lead byte stays).
  void kanji_reset();
  void kanji_reset_pair();

  // Encodes one byte of Shift-JIS text for skanji and sends the result.
  void kanji_send_byte(uint8_t c);
  // Ends an open kana or kanji stretch on the line.
  void kanji_send_return();

  // Decodes one received graphic byte for rkanji.
  DecodedChar kanji_decode_byte(uint8_t c);
  // True while every byte 21h-7Eh would decode to itself (through rtrans):
  // no pair, UTF-8 character or single shift open, an ASCII-like set in GL.
  bool kanji_passes_ascii() const;
  // The leading whole pairs of in that decode to a kanji as kanji_decode_byte
  // would decode each byte (JIS through a KANJI set in GL or GR, EUC, Shift-
  // JIS), as Shift-JIS pairs into out: as many bytes as it returns, always
  // even. It stops at any other byte (a control code, ESC, a single shift,
  // half-width kana, ASCII, a broken pair), at a lone first byte and when out
  // is full, and changes no state: kanji_take_pairs does, once it is known how
  // many of the bytes were taken.
  size_t kanji_decode_pairs(std::span<const uint8_t> in, std::span<uint8_t> out) const;
  // UTF8: the leading whole characters of in that decode to a two-column
  // Shift-JIS pair (kanji, kana, full-width forms), as kanji_decode_byte
  // would decode each, into out (as many bytes as it returns, always even),
  // with the count of bytes of in taken after each pair in ends. It stops at
  // any other character or byte, at one cut short and when out or ends is
  // full, and changes no state: a UTF-8 character taken whole leaves none.
  size_t kanji_decode_utf8(std::span<const uint8_t> in, std::span<uint8_t> out, std::span<uint16_t> ends) const;
  // The state after the taken bytes of kanji_decode_pairs.
  void kanji_take_pairs(std::span<const uint8_t> taken);

  // UTF8: a character has begun and not ended. A control code or ESC ends it
  // as broken: the pump shows kanji_utf8_break's geta mark before the code.
  bool utf8_partial() const { return utf8_.need != 0; }
  DecodedChar kanji_utf8_break();

  // The graphic byte that follows the ACOS prefix SUB: "p" designates KANJI
  // into G0, "q" ROMAN; any other byte is dropped.
  void kanji_acos_switch(uint8_t c);

  // State, for the emulator and for tests.
  Designation designation() const { return designation_; }
  ShiftState shift_state() const { return shift_; }
  bool pair_pending() const { return pending_ != 0; }

 private:
  // Encoder.
  void send_pair(uint8_t lead, uint8_t trail);
  void send_jis_pair(uint8_t j1, uint8_t j2);
  void send_kana(uint8_t t);
  void send_plain(uint8_t t);
  void put(uint8_t b);
  void put_sequence(std::string_view s);
  void put_single_shift(Invoke i);
  bool eight_bit_line() const;

  // Decoder.
  DecodedChar complete_pair(uint8_t c);
  DecodedChar jis_pair(uint8_t j1, uint8_t j2) const;
  DecodedChar sjis_pair(uint8_t s1, uint8_t s2) const;
  void after_high_pair();
  DecodedChar decode_high(uint8_t c);
  DecodedChar through_set(int g, uint8_t c);
  DecodedChar single(uint8_t b) const;
  void start_pair(uint8_t c, bool sjis);
  DecodedChar decode_utf8(uint8_t c);
  DecodedChar from_unicode(char32_t cp);
  uint16_t sjis_form(char32_t cp) const;
  void send_utf8(char32_t cp);
  void send_utf8_pair(uint8_t lead, uint8_t trail);

  Program& p_;

  // Send state.
  Designation designation_ = kPlain;
  ShiftState shift_ = kNoShift;
  uint8_t send_lead_ = 0;

  // Receive state.
  uint8_t pending_ = 0;
  bool pending_sjis_ = false;
  bool invalid_pair_ = false;
  // The UTF-8 character being received: continuation bytes still to come,
  // the bits so far, and the range the next byte must fall in (which rules
  // out overlong forms, surrogates and code points past U+10FFFF).
  struct Utf8State {
    uint8_t need = 0;
    uint8_t lower = 0x80;
    uint8_t upper = 0xBF;
    char32_t cp = 0;
  } utf8_;
};

}  // namespace tw
