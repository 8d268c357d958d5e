#include "platform/linux/input_decoder.h"

#include <algorithm>

#include "platform/encoding.h"
#include "platform/linux/glyphs.h"
#include "platform/linux/key_map.h"
#include "platform/work_area.h"

namespace tw {

namespace {

// A sequence longer than this without its final byte is garbage.
constexpr size_t kMaxSequence = 64;
// A paste larger than this is cut (the key queue could not take more anyway).
constexpr size_t kMaxPaste = 1 << 17;
constexpr std::string_view kPasteEnd = "\x1b[201~";

// xterm/kitty modifier parameter (1 + bits) to the bits.
constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4, kModMeta = 32, kModCaps = 64;
// A parameter of 6 means bits 5, SHIFT and CTRL; both 0 and 1 mean no bits.
int mod_bits(int mods) { return mods > 0 ? mods - 1 : 0; }

size_t utf8_length(uint8_t b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 0;  // a continuation or invalid byte
}

// One character of UTF-8 as Shift-JIS onto the event's bytes, and as itself
// onto its text; false when it has no Shift-JIS form. The text is kept only
// where some character is not its Shift-JIS form's.
bool to_sjis(std::string_view ch, KeyEvent& ev) {
  const std::string s = sjis(ch);
  const bool none = s == "?" && ch != "?";
  const bool keep = !ev.text.empty() || none || (s.size() == 2 && utf8(s) != ch);
  if (keep && ev.text.empty()) ev.text = utf8(ev.bytes);
  if (keep) ev.text += ch;
  if (none) return false;
  ev.bytes += s;
  return true;
}

// A byte that is its own character (ASCII, a line end) onto the event.
void add_byte(char b, KeyEvent& ev) {
  ev.bytes.push_back(b);
  if (!ev.text.empty()) ev.text.push_back(b);
}

KeyEvent key_of(uint8_t scan, std::string bytes = {}) {
  KeyEvent ev;
  ev.scan = scan;
  ev.bytes = std::move(bytes);
  return ev;
}

}  // namespace

// An omitted parameter is stored as -1, so it yields the default just as one past the end does.
int InputDecoder::Csi::p(size_t i, size_t sub, int dflt) const {
  if (i >= params.size() || sub >= params[i].size() || params[i][sub] < 0) return dflt;
  return params[i][sub];
}

std::string InputDecoder::probe_sequence() {
  kitty_ = Kitty::kProbing;
  awaiting_cpr_ = true;
  // Replies come back in the order of the queries, so device attributes arriving before any kitty
  // reply mean the protocol is not there. The three bytes in the middle are U+2500, drawn at the
  // home position so that the reported column gives its width.
  return "\x1b[?u\x1b[H\xE2\x94\x80\x1b[6n\x1b[c";
}

std::string InputDecoder::stop_sequence() const {
  // The flags are on the terminal's stack as soon as the push is queued, even if the read-back has
  // not arrived, so kPushed needs the pop too.
  return (kitty_ == Kitty::kPushed || kitty_ == Kitty::kActive) ? "\x1b[<u" : "";
}

int64_t InputDecoder::deadline() const {
  // A paste has no time limit: it may arrive in slow pieces, and the held-back bytes may be the
  // start of its end marker.
  if (pending_.empty() || in_paste_) return kNever;
  return pending_since_ + kEscTimeoutMs;
}

void InputDecoder::feed(std::string_view bytes, int64_t now_ms, DecodedInput& out) {
  // The clock starts at the first waiting byte, and more bytes of the same unfinished sequence do
  // not extend it. It restarts below once something has been consumed.
  if (pending_.empty()) pending_since_ = now_ms;
  pending_.append(bytes);
  size_t pos = 0;
  while (pos < pending_.size()) {
    const std::string_view s = std::string_view(pending_).substr(pos);
    if (in_paste_) {
      const size_t end = s.find(kPasteEnd);
      if (end == s.npos) {
        // Keep back what may be the start of the end marker.
        size_t keep = 0;
        // The longest match is tried first: a chunk ending in ESC [ 2 keeps those three bytes
        // back, so a marker split over two reads is still found.
        for (size_t k = std::min(s.size(), kPasteEnd.size() - 1); k > 0 && !keep; --k)
          if (kPasteEnd.substr(0, k) == s.substr(s.size() - k)) keep = k;
        if (paste_.size() < kMaxPaste) paste_.append(s.substr(0, s.size() - keep));
        pos += s.size() - keep;
        break;
      }
      if (paste_.size() < kMaxPaste) paste_.append(s.substr(0, end));
      // Conversion waits for the whole paste, so a character split between reads is complete by
      // now.
      on_paste(paste_, out);
      paste_.clear();
      in_paste_ = false;
      pos += end + kPasteEnd.size();
      continue;
    }
    const auto b = static_cast<uint8_t>(s[0]);
    size_t n = 0;
    if (b == 0x1B) {
      n = parse_escape(s, out);
    } else if (b < 0x20 || b == 0x7F) {
      control_byte(b, false, out);
      n = 1;
    } else {
      n = parse_text(s, false, out);
    }
    if (n == 0) break;
    pos += n;
  }
  if (pos > 0) pending_since_ = now_ms;
  pending_.erase(0, pos);
}

void InputDecoder::expire(int64_t now_ms, DecodedInput& out) {
  if (now_ms < deadline()) return;
  // The moved-from string has no guaranteed content, hence the explicit clear.
  const std::string s = std::move(pending_);
  pending_.clear();
  if (s == "\x1b") {
    emit(key_of(scan::kEsc, "\x1b"), 0, 1, out);
  } else if (s.size() == 2 && s[0] == '\x1b' && s[1] >= 0x20 && s[1] < 0x7F) {
    parse_text(std::string_view(s).substr(1), true, out);  // ESC [ or ESC O typed with Alt
  }
  // Anything else is a sequence cut short or broken UTF-8: dropped.
}

size_t InputDecoder::parse_escape(std::string_view s, DecodedInput& out) {
  if (s.size() < 2) return 0;
  const auto c = static_cast<uint8_t>(s[1]);
  if (c == '[') return parse_csi(s, out);
  if (c == 'O') return parse_ss3(s, out);
  // Only the first ESC is used up; the second stays and may begin a sequence of its own.
  if (c == 0x1B) {
    emit(key_of(scan::kEsc, "\x1b"), 0, 1, out);
    return 1;
  }
  if (c < 0x20 || c == 0x7F) {
    control_byte(c, true, out);
    return 2;
  }
  const size_t n = parse_text(s.substr(1), true, out);
  // The 1 counts the ESC. An incomplete character must stay 0, or the ESC would be consumed and
  // the ALT lost.
  return n ? n + 1 : 0;
}

// Parsing starts over from the ESC whenever more bytes arrive, and nothing is acted on before the
// final byte, so a partial sequence has no side effects.
size_t InputDecoder::parse_csi(std::string_view s, DecodedInput& out) {
  Csi c;
  size_t i = 2;
  if (i < s.size() && (s[i] == '?' || s[i] == '<' || s[i] == '>' || s[i] == '=')) c.priv = s[i++];
  // There is always a last parameter for digits to go into. ESC [ 1 ; 5 : 3 A becomes {{1}, {5,
  // 3}} with final A: CTRL held, event 3, a release.
  c.params.emplace_back(1, -1);
  for (; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch >= '0' && ch <= '9') {
      int& v = c.params.back().back();
      // The cap keeps a long run of digits from overflowing: 2^24 * 10 + 9 still fits in an int.
      v = std::min((v < 0 ? 0 : v) * 10 + (ch - '0'), 1 << 24);
    } else if (ch == ';') {
      c.params.emplace_back(1, -1);
    } else if (ch == ':') {
      c.params.back().push_back(-1);
    } else if (ch >= 0x20 && ch <= 0x2F) {
      // intermediates: none of the sequences we read has one
    } else if (ch >= 0x40 && ch <= 0x7E) {
      c.final = ch;
      on_csi(c, out);
      return i + 1;
    } else {
      // The offending byte is left for feed to read afresh, since it may be an ESC that starts a
      // new sequence.
      return i;  // broken sequence: dropped up to here
    }
    if (i >= kMaxSequence) return i;
  }
  return 0;
}

size_t InputDecoder::parse_ss3(std::string_view s, DecodedInput& out) {
  size_t i = 2;
  // A digit before the final byte is the modifier parameter: ESC O 5 P has mods 5, which is CTRL.
  int mods = 1;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') mods = s[i++] - '0';
  if (i >= s.size()) return 0;
  const char f = s[i];
  if (const char kp = keymap::keypad_char_of_ss3(f)) {
    emit(key_of(keymap::keypad_scan(kp), std::string(1, kp)), mods, 1, out);
  } else if (f == 'M') {
    emit(key_of(scan::kReturn, "\r"), mods, 1, out);  // the keypad's Enter
  } else {
    special_key(keymap::scan_of_final(f), mods, 1, out);
  }
  return i + 1;
}

size_t InputDecoder::parse_text(std::string_view s, bool alt, DecodedInput& out) {
  const size_t n = utf8_length(static_cast<uint8_t>(s[0]));
  if (n == 0) return 1;  // a stray continuation byte
  if (s.size() < n) return 0;
  KeyEvent ev;
  ev.nfer = alt;
  if (n == 1) {
    ev.scan = keymap::scan_of_char(static_cast<unsigned char>(s[0]));
    ev.bytes.assign(1, s[0]);
  } else if (!to_sjis(s.substr(0, n), ev)) {
    ++out.bells;
  }
  if (!ev.bytes.empty() || !ev.text.empty()) emit(std::move(ev), 0, 0, out);
  return n;
}

void InputDecoder::control_byte(uint8_t b, bool alt, DecodedInput& out) {
  KeyEvent ev;
  int mods = 1 + (alt ? kModAlt : 0);
  switch (b) {
    case 0x00:  // CTRL+space: the space bar with CTRL held
      ev = key_of(scan::kSpace, " ");
      mods += kModCtrl;
      break;
    case 0x08:
    case 0x7F:
      ev = key_of(scan::kBs, "\x08");
      break;
    case 0x09:
      ev = key_of(scan::kTab, "\t");
      break;
    case 0x0D:
      ev = key_of(scan::kReturn, "\r");
      break;
    default:
      // Adding 0x40 finds the key behind the code: 0x03 gives the scan code of C, while the byte
      // typed stays 0x03. A line feed therefore counts as CTRL+J, not as Return.
      ev = key_of(keymap::scan_of_char(b + 0x40), std::string(1, static_cast<char>(b)));
      mods += kModCtrl;
      break;
  }
  emit(std::move(ev), mods, 1, out);
}

void InputDecoder::on_csi(const Csi& c, DecodedInput& out) {
  if (c.priv) {
    on_reply(c, out);
    return;
  }
  const int mods = c.p(1, 0, 1), event = c.p(1, 1, 1);
  switch (c.final) {
    case 'u':
      on_kitty_key(c, out);
      return;
    case '~': {
      const int n = c.p(0);
      // Only the state changes here; the loop in feed then treats the bytes that follow as pasted
      // text.
      if (n == 200) in_paste_ = true;
      else if (n == 27) char_key(static_cast<char32_t>(c.p(2)), mods, 1, {}, out);  // modifyOtherKeys
      else special_key(keymap::scan_of_tilde(n), mods, event, out);
      return;
    }
    case 'R':
      // A cursor position report and a modified F3 share this final byte, so only the first one
      // after the probe is taken as the report.
      if (awaiting_cpr_) {
        awaiting_cpr_ = false;
        // From column 1, a one-column glyph leaves the cursor at 2 and a two-column glyph at 3.
        out.ambiguous_wide = c.p(1) > 2;  // the probe glyph was written at column 1
        return;
      }
      special_key(scan::kF1 + 2, mods, event, out);
      return;
    case 'Z':
      emit(key_of(scan::kTab, "\t"), 1 + kModShift, 1, out);
      return;
    default:
      special_key(keymap::scan_of_final(c.final), mods, event, out);
      return;
  }
}

void InputDecoder::on_reply(const Csi& c, DecodedInput& out) {
  if (c.priv == '?' && c.final == 'u') {
    // The first reply only proves support. The second tells which flags were really granted, and
    // bit 2 among them means releases will be reported.
    if (kitty_ == Kitty::kProbing) {
      // The terminal speaks the protocol: push our flags and read them back.
      out.to_terminal += "\x1b[>" + std::to_string(kKittyFlags) + "u\x1b[?u";
      kitty_ = Kitty::kPushed;
    } else if (kitty_ == Kitty::kPushed) {
      kitty_ = Kitty::kActive;
      out.releases = (c.p(0) & 2) != 0;
    }
  } else if (c.priv == '?' && c.final == 'c') {
    if (kitty_ == Kitty::kProbing) kitty_ = Kitty::kOff;
    // The position report was asked for earlier, so it will not come any more; from here on R is a
    // key.
    awaiting_cpr_ = false;
  }
}

void InputDecoder::on_kitty_key(const Csi& c, DecodedInput& out) {
  const int code = c.p(0), mods = c.p(1, 0, 1), event = c.p(1, 1, 1);
  const int bits = mod_bits(mods);
  const bool caps = bits & kModCaps;
  if (!out.caps_lock || *out.caps_lock != caps) out.caps_lock = caps;
  // Codes from 57344 (U+E000, private use) are kitty's numbers for functional keys; lower ones are
  // Unicode characters.
  if (code < 57344) {
    std::string text;
    // The third parameter is the text the key typed, as code points separated by colons.
    if (c.params.size() > 2)
      for (int cp : c.params[2])
        if (cp > 0) glyphs::append_utf8(text, static_cast<char32_t>(cp));
    char_key(static_cast<char32_t>(code), mods, event, text, out);
    return;
  }
  const keymap::KittyKey k = keymap::kitty_key(code);
  if (k.scan == scan::kShift || k.scan == scan::kCtrl || k.scan == scan::kNfer) {
    // The modifier's own bit follows its press and release, whatever the
    // terminal reports alongside.
    const int own = k.scan == scan::kShift ? kModShift : (k.scan == scan::kCtrl ? kModCtrl : kModAlt);
    // A SHIFT press reported with bits 0 becomes 1, and its release reported with bits 1 becomes
    // 0. The 1 added below keeps mods from being 0, so emit records the new state.
    const int now_bits = event == 3 ? (bits & ~own) : (bits | own);
    emit(key_of(k.scan), 1 + now_bits, event, out);
  } else if (k.keypad) {
    emit(key_of(k.scan, std::string(1, k.keypad)), mods, event, out);
  } else if (k.enter) {
    emit(key_of(scan::kReturn, "\r"), mods, event, out);
  } else {
    special_key(k.scan, mods, event, out);
  }
}

void InputDecoder::on_paste(std::string_view s, DecodedInput& out) {
  KeyEvent ev;
  ev.paste = true;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b == '\r' || b == '\n') {
      // A pasted line end is a Return, whichever form the text had.
      add_byte('\r', ev);
      i += (b == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    const size_t n = std::max<size_t>(1, utf8_length(b));
    if (n == 1) add_byte(static_cast<char>(b), ev);
    else if (i + n > s.size() || !to_sjis(s.substr(i, n), ev)) ++out.bells;
    i += n;
  }
  if (!ev.bytes.empty() || !ev.text.empty()) emit(std::move(ev), 0, 0, out);
}

void InputDecoder::special_key(uint8_t scan, int mods, int event, DecodedInput& out) {
  // Sequences without a matching PC-9801 key end here and queue nothing.
  if (scan == scan::kNone) return;
  emit(key_of(scan), mods, event, out);
}

void InputDecoder::char_key(char32_t cp, int mods, int event, std::string_view text, DecodedInput& out) {
  const int bits = mod_bits(mods);
  KeyEvent ev;
  switch (cp) {
    case 13: ev = key_of(scan::kReturn, "\r"); break;
    case 9: ev = key_of(scan::kTab, "\t"); break;
    case 27: ev = key_of(scan::kEsc, "\x1b"); break;
    case 8:
    case 127: ev = key_of(scan::kBs, "\x08"); break;
    default: {
      ev.scan = keymap::scan_of_char(cp);
      if (event == 3) break;  // a release types nothing
      if ((bits & kModCtrl) && cp == ' ') {
        ev.bytes = " ";  // the program itself turns CTRL+space into NUL
      } else if ((bits & kModCtrl) && cp >= 0x40 && cp < 0x80) {
        ev.bytes.assign(1, static_cast<char>(cp & 0x1F));
      } else if (!text.empty()) {
        if (!to_sjis(text, ev)) ++out.bells;
      } else if (cp < 0x80) {
        const bool upper = (bits & kModShift) && cp >= 'a' && cp <= 'z';
        ev.bytes.assign(1, static_cast<char>(upper ? cp - 0x20 : cp));
      } else {
        std::string u;
        glyphs::append_utf8(u, cp);
        if (!to_sjis(u, ev)) ++out.bells;
      }
      if (ev.bytes.empty() && ev.text.empty()) return;
    }
  }
  emit(std::move(ev), mods, event, out);
}

// mods 0 means "as held now" (text with no key of its own).
void InputDecoder::emit(KeyEvent ev, int mods, int event, DecodedInput& out) {
  // Any other mods value is the full modifier state and replaces the held one instead of adding to
  // it.
  if (mods == 0) {
    ev.shift = static_cast<uint8_t>(ev.shift | held_);
    ev.nfer = ev.nfer || held_nfer_;
  } else {
    const int bits = mod_bits(mods);
    ev.shift = static_cast<uint8_t>((bits & kModShift ? shiftbit::kShift : 0) | (bits & kModCtrl ? shiftbit::kCtrl : 0));
    ev.nfer = ev.nfer || (bits & (kModAlt | kModMeta));
  }
  ev.release = event == 3;
  if (ev.release) ev.bytes.clear();  // a release types nothing
  // Held modifiers are remembered only under the kitty protocol. Legacy sequences report no
  // release, so a remembered SHIFT or CTRL would stick to later text.
  if (kitty_ == Kitty::kActive && mods != 0) {
    held_ = ev.shift;
    held_nfer_ = ev.nfer;
  }
  out.keys.push_back(std::move(ev));
}

}  // namespace tw
