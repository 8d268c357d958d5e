// The kanji encoder: one byte of Shift-JIS text at a time, turned into the
// line's code with the shift and designation sequences that code needs.
#include "core/program.h"
#include "display/kanji.h"
#include "display/kanji_tables.h"
#include "display/unicode_table.h"
#include "platform/charset.h"
#include "platform/control_codes.h"
#include "platform/encoding.h"

namespace tw {

namespace {

constexpr uint8_t kSI = 0x0F;
constexpr std::string_view kAcosKanjiIn = "\x1Ap";
constexpr std::string_view kAcosKanjiOut = "\x1Aq";
constexpr std::string_view kKanaDesignation = "\x1B(I";

constexpr bool is_control(uint8_t b) { return b < 0x20 || b == 0x7F; }
constexpr bool is_half_kana(uint8_t b) { return b >= 0xA1 && b <= 0xDF; }

constexpr char32_t kGetaMark = 0x3013;  // sent for what has no Unicode form
constexpr char32_t kHalfKanaFirst = 0xFF61;
constexpr char32_t kBoxFirst = 0x2500;

// A set in GL may hold KANJI or KANA only because the host designated it for
// its own output, which says nothing of what its receiver expects: 7-bit
// pairs and kana are always announced, by designation as an unused set is.
constexpr Invoke announced(Invoke i) { return i == Invoke::Gl ? Invoke::Unuse : i; }

}  // namespace

void Kanji::put(uint8_t b) {
  if (hooks.rs_put) hooks.rs_put(b);
}

void Kanji::put_sequence(std::string_view s) {
  if (hooks.send_string_paced) hooks.send_string_paced(s);
}

bool Kanji::eight_bit_line() const {
  const std::string& mode = p_.settings.rsmode;
  return mode.size() > 1 && mode[1] == '8';
}

void Kanji::put_single_shift(Invoke i) {
  if (eight_bit_line())
    put(i == Invoke::Ss2 ? kSingleShift2Byte : kSingleShift3Byte);
  else
    put_sequence(kShiftCodes[static_cast<int>(i)]);
}

void Kanji::kanji_send_byte(uint8_t c) {
  const Settings& s = p_.settings;
  if (s.skanji == kCodeNone) {
    put(p_.trans.strans[c]);
    return;
  }
  if (send_lead_ != 0) {
    const uint8_t lead = send_lead_;
    send_lead_ = 0;
    // A lead byte without its trail is no character and is dropped: the byte
    // after it (a line end of a broken file, say) goes on as itself.
    if (charset::is_trail(c)) {
      send_pair(lead, c);
      return;
    }
  }
  if (charset::is_lead(c)) {
    send_lead_ = c;
    return;
  }
  const uint8_t t = p_.trans.strans[c];
  if (s.skanji == kCodeUtf8) {
    if (t < 0x80) put(t);
    else send_utf8(is_half_kana(t) ? kHalfKanaFirst + (t - 0xA1) : kGetaMark);
    return;
  }
  if (is_half_kana(t)) {
    send_kana(t);
  } else if (is_control(t)) {
    const bool closes = t == kLf || t == kCr || t == kEsc;
    if ((s.skanji == kCodeJis || s.skanji == kCodeAcos) && closes && designation_ != kPlain)
      kanji_send_return();
    put(t);
  } else {
    send_plain(t);
  }
}

void Kanji::send_utf8(char32_t cp) {
  std::string bytes;
  append_utf8(bytes, cp);
  for (const char b : bytes) put(static_cast<uint8_t>(b));
}

void Kanji::send_utf8_pair(uint8_t lead, uint8_t trail) {
  using namespace kanji_tables;
  // A user-defined character goes as the character it holds.
  if (const Gaiji::Slot* slot = p_.m.vram.gaiji.find(lead, trail)) {
    send_utf8(slot->cp);
    return;
  }
  if (lead == kPcBoxLead && trail >= kPcBoxFirstTrail && trail < kPcBoxFirstTrail + kBoxSend.size()) {
    // The box row is U+2500-U+254B in order; without skeiconv it is the
    // PC-9801's own row, which has no Unicode form.
    send_utf8(p_.settings.skeiconv ? kBoxFirst + (trail - kPcBoxFirstTrail) : kGetaMark);
    return;
  }
  const char32_t cp = unicode_table::code_point(lead, trail);
  send_utf8(cp == 0 ? kGetaMark : cp);
}

void Kanji::send_pair(uint8_t lead, uint8_t trail) {
  using namespace kanji_tables;
  if (p_.settings.skanji == kCodeUtf8) {
    send_utf8_pair(lead, trail);
    return;
  }
  // Any other code gets a user-defined character's Shift-JIS stand-in, and
  // nothing for one that Shift-JIS does not hold.
  if (const Gaiji::Slot* slot = p_.m.vram.gaiji.find(lead, trail)) {
    if (slot->sjis == 0) return;
    lead = static_cast<uint8_t>(slot->sjis >> 8);
    trail = static_cast<uint8_t>(slot->sjis);
  }
  if (p_.settings.skeiconv && lead == kPcBoxLead && trail >= kPcBoxFirstTrail &&
      trail < kPcBoxFirstTrail + kBoxSend.size()) {
    trail = kBoxSend[trail - kPcBoxFirstTrail];
    lead = kBoxSjisLead;
  }
  const uint16_t code = p_.settings.skanji;
  if (code == kCodeSjis) {
    put(lead);
    put(trail);
    return;
  }
  const charset::Pair j = charset::to_jis(lead, trail);
  if (code == kCodeEuc) {
    put(j.first | 0x80);
    put(j.second | 0x80);
    return;
  }
  send_jis_pair(j.first, j.second);
}

// JIS and ACOS: the kanji goes through the lowest G set holding KANJI.
void Kanji::send_jis_pair(uint8_t j1, uint8_t j2) {
  const int k = cs.lowest_holding(Charset::Kanji);
  if (k < 0) return;
  if (designation_ != kKanjiDesignated) kanji_send_return();
  const bool acos = p_.settings.skanji == kCodeAcos;
  const Invoke inv = acos ? Invoke::Unuse : announced(cs.send[k]);
  if (inv == Invoke::Unuse) {
    if (designation_ != kKanjiDesignated) {
      put_sequence(acos ? kAcosKanjiIn : std::string_view(p_.settings.kin));
      designation_ = kKanjiDesignated;
    }
    put(j1);
    put(j2);
    shift_ = kDesignationShift;
  } else if (inv == Invoke::Gl || inv == Invoke::Gr) {
    const uint8_t high = inv == Invoke::Gr ? 0x80 : 0;
    put(j1 | high);
    put(j2 | high);
    shift_ = kNoShift;
  } else if (is_locking_shift(inv)) {
    if (designation_ != kKanjiDesignated) {
      put_sequence(kShiftCodes[static_cast<int>(inv)]);
      designation_ = kKanjiDesignated;
    }
    const uint8_t high = is_right_shift(inv) ? 0x80 : 0;
    put(j1 | high);
    put(j2 | high);
    shift_ = kLockingShift;
  } else {
    put_single_shift(inv);
    put(j1);
    put(j2);
  }
}

void Kanji::send_kana(uint8_t t) {
  const uint16_t code = p_.settings.skanji;
  if (code == kCodeSjis || code == kCodeAcos) {
    put(t);
    return;
  }
  if (code == kCodeEuc) {
    put(kSingleShift2Byte);
    put(t);
    return;
  }
  const int k = cs.lowest_holding(Charset::Kana);
  if (k < 0) return;
  if (designation_ != kKanaDesignated) kanji_send_return();
  const Invoke inv = announced(cs.send[k]);
  const uint8_t low = t & 0x7F;
  if (inv == Invoke::Unuse) {
    if (designation_ != kKanaDesignated) {
      put_sequence(kKanaDesignation);
      designation_ = kKanaDesignated;
    }
    put(low);
    shift_ = kDesignationShift;
  } else if (inv == Invoke::Gl || inv == Invoke::Gr) {
    put(inv == Invoke::Gr ? (t | 0x80) : low);
    shift_ = kNoShift;
  } else if (is_locking_shift(inv)) {
    if (designation_ != kKanaDesignated) {
      put_sequence(kShiftCodes[static_cast<int>(inv)]);
      designation_ = kKanaDesignated;
    }
    put(is_right_shift(inv) ? (t | 0x80) : low);
    shift_ = kLockingShift;
  } else {
    put_single_shift(inv);
    put(low);
  }
}

void Kanji::send_plain(uint8_t t) {
  const uint16_t code = p_.settings.skanji;
  if (code == kCodeJis || code == kCodeAcos) {
    if (designation_ != kPlain) kanji_send_return();
    put(t);
    shift_ = kNoShift;
    return;
  }
  put(t);
}

void Kanji::kanji_send_return() {
  if (shift_ == kLockingShift)
    put(kSI);
  else if (shift_ == kDesignationShift)
    put_sequence(p_.settings.skanji == kCodeAcos ? kAcosKanjiOut
                                                 : std::string_view(p_.settings.kout));
  shift_ = kNoShift;
  designation_ = kPlain;
}

}  // namespace tw
