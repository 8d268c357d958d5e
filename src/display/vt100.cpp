// The recognizer: every byte after ESC advances the ten patterns side by
// side (one step of the table); of those that complete on it, the first
// whose handler accepts executes the sequence, and what no pattern takes is
// shown as text and listed.
#include "display/vt100.h"

#include <bit>

#include "core/program.h"
#include "platform/control_codes.h"

namespace tw {

Vt100::Vt100(Program& p) : p_(p) {
  seq_.reserve(kSequenceMax);
}

int Vt100::lines() const { return p_.settings.lines; }

void Vt100::esc_reset() {
  recognizer.reset();
  seq_.clear();
  quiet_ = Quiet::kNone;
  quiet_len_ = 0;
}

void Vt100::show_unrecognised() {
  p_.con.con_puts("ESC");
  p_.con.con_puts(seq_);
  unrecognised_.count(seq_);
  esc_reset();
}

namespace {

// Completions whose handler declines them whatever their values, so that
// they are not taken: ESC [, which only opens a CSI sequence (esc_char has
// nothing for '['), its first byte after as ESC and two characters
// (esc_two has nothing for '[' either), and a CSI of at most two numbers
// ending on a parameter byte 0-9 : ; < = > ? (csi_two, csi_one and csi_bare
// act only on final bytes). None of these can have more values than Values
// holds. A CSI list of numbers is taken only for SGR and the console's 'p'
// (by the VT102's handler too); one of at most Values::kMax bytes cannot
// have more values (one a number, at most one number a byte, and the final).
// seq: the bytes since ESC, c the last of them.
constexpr bool surely_declined(esc::Kind kind, std::string_view seq, uint8_t c) {
  switch (kind) {
    case esc::kCsiNumbers: return c != 'm' && c != 'p' && seq.size() <= esc::Values::kMax;
    case esc::kEscChar: return c == '[';
    case esc::kEscTwo: return seq[0] == '[';
    case esc::kCsiTwo:
    case esc::kCsiOne:
    case esc::kCsiBare: return c >= 0x30 && c <= 0x3F;
    default: return false;
  }
}

}  // namespace

int Vt100::esc_feed(uint8_t c) {
  if (quiet_ != Quiet::kNone) return quiet_feed(c);
  if (c == kEsc) {
    show_unrecognised();
    return 1;
  }
  if (seq_.empty() && (c == ']' || c == 'P') && p_.settings.quietesc) {
    quiet_ = Quiet::kString;
    return 1;
  }
  seq_.push_back(static_cast<char>(c));
  const esc::Outcome o = recognizer.feed(c);
  // What the patterns reported, in table order.
  for (unsigned events = o.complete | o.fault; events != 0; events &= events - 1) {
    const int i = std::countr_zero(events);
    if (o.fault >> i & 1u) {
      p_.con.con_puts("Error in chksnsi!\n");
      continue;
    }
    const esc::Kind kind = esc::kPatternTable[i].kind;
    if (recognizer.reference_walk || !surely_declined(kind, seq_, c)) {
      Values v;
      const bool taken = recognizer.reference_walk ? esc::take_values(esc::kCompiledPatterns[i], seq_, v)
                                                   : esc::take_values(i, seq_, v);
      // vt102: an SGR or a mode list with more numbers than Values holds.
      if (!taken && p_.settings.vt102 && kind == esc::kCsiNumbers) {
        vt102_params_final();
        return 0;
      }
      if (!taken || run_handler(kind, v)) {
        esc_reset();
        send_pending_reply();
        return 0;
      }
    }
    // Declined: quietly, such a sequence ends here (without quietesc a
    // pattern still going takes the next byte with it).
    if (p_.settings.quietesc && quiet_csi_shape() == Shape::kWhole) {
      quiet_end();
      return 0;
    }
  }
  if (o.alive && seq_.size() < kSequenceMax) return 1;
  // vt102: parameters the patterns cannot follow (':', a '?' list, a long
  // one) go on to the final byte.
  if (p_.settings.vt102 && plain_parameters()) {
    quiet_ = Quiet::kParams;
    quiet_len_ = seq_.size();
    return 1;
  }
  if (p_.settings.quietesc) {
    const Shape shape = quiet_csi_shape();
    if (shape == Shape::kWhole) {
      quiet_end();
      return 0;
    }
    if (shape != Shape::kNone) {
      quiet_ = shape == Shape::kTail ? Quiet::kCsiTail : Quiet::kCsi;
      quiet_len_ = seq_.size();
      return 1;
    }
  }
  show_unrecognised();
  return 0;
}

size_t Vt100::esc_feed_run(std::span<const uint8_t> bytes) {
  if (quiet_ != Quiet::kNone || seq_.empty()) return 0;  // the first byte decides a quiet string
  const size_t room = kSequenceMax - 1 > seq_.size() ? kSequenceMax - 1 - seq_.size() : 0;
  const size_t k = recognizer.feed_open(bytes.data(), std::min(bytes.size(), room));
  seq_.append(reinterpret_cast<const char*>(bytes.data()), k);
  return k;
}

namespace {
constexpr bool is_parameter(uint8_t c) { return c >= 0x30 && c <= 0x3F; }
constexpr bool is_intermediate(uint8_t c) { return c >= 0x20 && c <= 0x2F; }
constexpr bool is_final(uint8_t c) { return c >= 0x40 && c <= 0x7E; }
constexpr bool is_private_marker(uint8_t c) { return c >= 0x3C && c <= 0x3F; }  // < = > ?
}  // namespace

// How far the bytes since ESC are a well-formed CSI that no VT100 knows:
// one with private parameters (< = > ?) or intermediate bytes, or an xterm
// window operation (final 't', as editors save and restore the title with).
// None, a start of one so far, or a whole one.
Vt100::Shape Vt100::quiet_csi_shape() const {
  if (seq_.size() < 2 || seq_[0] != '[') return Shape::kNone;
  const bool priv = is_private_marker(static_cast<uint8_t>(seq_[1]));
  bool tail = false;
  for (size_t i = priv ? 2 : 1; i < seq_.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(seq_[i]);
    if (is_parameter(b) && !is_private_marker(b) && !tail) continue;
    if (is_intermediate(b)) {
      tail = true;
      continue;
    }
    if (is_final(b) && i + 1 == seq_.size() && (priv || tail || b == 't')) return Shape::kWhole;
    return Shape::kNone;
  }
  if (tail) return Shape::kTail;
  return priv ? Shape::kParameters : Shape::kNone;
}

// A sequence taken without a trace; pesc still lists it.
void Vt100::quiet_end() {
  unrecognised_.count(seq_);
  esc_reset();
}

int Vt100::quiet_feed(uint8_t c) {
  if (++quiet_len_ > kQuietMax) {
    esc_reset();  // what follows is shown as text
    return 0;
  }
  switch (quiet_) {
    case Quiet::kCsi:
    case Quiet::kCsiTail:
      if (is_parameter(c) && quiet_ == Quiet::kCsi) {
        if (seq_.size() < kSequenceMax) seq_.push_back(static_cast<char>(c));
        return 1;
      }
      if (is_intermediate(c)) {
        quiet_ = Quiet::kCsiTail;
        return 1;
      }
      if (is_final(c)) {
        if (seq_.size() < kSequenceMax) seq_.push_back(static_cast<char>(c));
        quiet_end();
        return 0;
      }
      // Not well-formed after all (or ESC): shown as the patterns would have.
      quiet_ = Quiet::kNone;
      if (c == kEsc) {
        show_unrecognised();
        return 1;
      }
      if (seq_.size() < kSequenceMax) seq_.push_back(static_cast<char>(c));
      show_unrecognised();
      return 0;
    case Quiet::kParams:
      if ((c >= '0' && c <= '9') || c == ';' || c == ':') {
        if (seq_.size() < kParamsMax) seq_.push_back(static_cast<char>(c));
        return 1;
      }
      quiet_ = Quiet::kNone;
      if (c == kEsc) {
        show_unrecognised();
        return 1;
      }
      seq_.push_back(static_cast<char>(c));
      if (is_final(c)) {
        vt102_params_final();
      } else {
        show_unrecognised();
      }
      return 0;
    case Quiet::kString:
      if (c == kEsc) quiet_ = Quiet::kStringEsc;
      return 1;
    case Quiet::kStringEsc:
      esc_reset();
      if (c == '\\') return 0;  // ST
      return esc_feed(c);        // the ESC ended the string and opens a sequence
    case Quiet::kNone:
      break;
  }
  return 0;
}

bool Vt100::string_control(uint8_t c) {
  if (c != kBel && c != kCan && c != kSub) return false;
  esc_reset();
  return true;
}

bool Vt100::run_handler(esc::Kind kind, const Values& v) {
  if (p_.settings.vt102) {
    const Vt102 r = vt102_handler(kind, v);
    if (r != Vt102::kNotMine) return r == Vt102::kAccepted;
  }
  const auto ch = [&](int i) { return static_cast<uint8_t>(v.v[i]); };
  switch (kind) {
    case esc::kEscChar: return esc_char(ch(0));
    case esc::kCsiNumbers: return csi_numbers(v);
    case esc::kCsiTwo: return csi_two(v.v[0], v.v[1], ch(2));
    case esc::kCsiOne: return csi_one(v.v[0], ch(1));
    case esc::kCsiBare: return csi_bare(ch(0));
    case esc::kPrivate:
    case esc::kPrivateList: return private_mode(v.v[0], ch(1));
    case esc::kConsoleMode: return console_mode(v.v[0], ch(1));
    case esc::kEscTwo: return esc_two(ch(0), ch(1));
    case esc::kEscDollar: return esc_dollar(ch(0), ch(1));
  }
  return false;
}

void Vt100::esc_list_unrecognised() {
  for (int i = 0; i < unrecognised_.size(); ++i)
    p_.con.con_printf("cnt=%d,'%s'\n", unrecognised_[i].count, unrecognised_[i].text.c_str());
}

void Vt100::reply(std::string_view text) { pending_reply_ = text; }

void Vt100::send_pending_reply() {
  if (pending_reply_.empty()) return;
  const std::string text = std::move(pending_reply_);
  pending_reply_.clear();
  // Sent whole, like the sequence of a key: a byte from the host must not
  // reach the emulator while it is still answering, and neither ESC nor a
  // stale abort flag may cut an answer short.
  if (send_sequence) send_sequence(text);
}

}  // namespace tw
