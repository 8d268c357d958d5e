#include "platform/keyboard.h"

#include "platform/gaiji.h"

#include "platform/key_definitions.h"

namespace tw {

namespace {
constexpr uint8_t kModifierBits = shiftbit::kShift | shiftbit::kCtrl | shiftbit::kGrph;
constexpr uint8_t kLockBits = shiftbit::kCaps | shiftbit::kKana;
}  // namespace

void Keyboard::set_scan_bit(KeyState& st, uint8_t sc, bool down) {
  // The bitmap has 16 bytes of 8 keys, so kNone (0xFF) has no bit. Scan code 0x62 is bit 2 of byte
  // 12.
  if (sc >= 0x80) return;
  uint8_t& g = st.keys[sc >> 3];
  const uint8_t bit = static_cast<uint8_t>(1u << (sc & 7));
  g = down ? (g | bit) : (g & ~bit);
}

void Keyboard::publish(const KeyState& st) {
  bios_.key_state = st.keys;
  bios_.shift = static_cast<uint8_t>((st.shift & ~kLockBits) | locks_);
}

void Keyboard::set_locks(bool caps, bool kana) {
  locks_ = static_cast<uint8_t>((caps ? shiftbit::kCaps : 0) | (kana ? shiftbit::kKana : 0));
  bios_.shift = static_cast<uint8_t>((bios_.shift & ~kLockBits) | locks_);
}

// The state a key shows while handled in legacy mode: the key itself and the
// modifiers that came with it.
Keyboard::KeyState Keyboard::pressed_state(const KeyEvent& ev) const {
  KeyState st;
  set_scan_bit(st, ev.scan, true);
  set_scan_bit(st, scan::kShift, ev.shift & shiftbit::kShift);
  set_scan_bit(st, scan::kCtrl, ev.shift & shiftbit::kCtrl);
  set_scan_bit(st, scan::kNfer, ev.nfer);
  st.shift = static_cast<uint8_t>(ev.shift & kModifierBits);
  return st;
}

void Keyboard::apply_live(const KeyEvent& ev) {
  live_.shift = static_cast<uint8_t>(ev.shift & kModifierBits);
  set_scan_bit(live_, scan::kShift, ev.shift & shiftbit::kShift);
  set_scan_bit(live_, scan::kCtrl, ev.shift & shiftbit::kCtrl);
  set_scan_bit(live_, scan::kNfer, ev.nfer);
  // Set last, so that the press or release of a modifier key itself decides its bit, whatever
  // ev.shift says.
  set_scan_bit(live_, ev.scan, !ev.release);
}

void Keyboard::key(const KeyEvent& ev) {
  if (releases_) {
    apply_live(ev);
    if (!handling_) publish(live_);
    if (ev.release) return;
  }
  const int ck = KeyDefinitions::key_for_scan(ev.scan, ev.shift);
  const std::string bytes = ck                                    ? defs_.typed_bytes(ck)
                            : unicode_text_ && !ev.text.empty() ? gaiji_.from_utf8(ev.text)
                                                                : ev.bytes;
  const KeyState st = releases_ ? live_ : pressed_state(ev);
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t paste = 0;
    if (ev.paste) paste = kPasted | (i == 0 ? kPasteFirst : 0) | (i + 1 == bytes.size() ? kPasteLast : 0);
    push(static_cast<uint8_t>(bytes[i]), st, paste);
  }
}

void Keyboard::type(std::string_view bytes) {
  const KeyState st = releases_ ? live_ : KeyState{};
  for (unsigned char c : bytes) push(c, st);
}

void Keyboard::push(uint8_t b, const KeyState& state, uint8_t paste) {
  if (queue_.size() >= kQueueCapacity) return;
  queue_.push_back(Byte{b, state, paste});
}

int Keyboard::read_nowait() {
  if (queue_.empty()) {
    handling_ = false;
    taken_paste_ = 0;
    publish(releases_ ? live_ : KeyState{});
    return -1;
  }
  const Byte b = queue_.front();
  queue_.pop_front();
  ++taken_;
  taken_paste_ = b.paste;
  handling_ = true;
  publish(b.state);
  return b.value;
}

}  // namespace tw
