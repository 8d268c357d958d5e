#include "platform/keyboard.h"

#include "platform/key_definitions.h"

namespace tw {

namespace {
constexpr uint8_t kModifierBits = shiftbit::kShift | shiftbit::kCtrl | shiftbit::kGrph;
}

void Keyboard::set_scan_bit(uint8_t sc, bool down) {
  if (sc >= 0x80) return;
  uint8_t& g = bios_.key_state[sc >> 3];
  const uint8_t bit = static_cast<uint8_t>(1u << (sc & 7));
  g = down ? (g | bit) : (g & ~bit);
}

void Keyboard::set_locks(bool caps, bool kana) {
  locks_ = static_cast<uint8_t>((caps ? shiftbit::kCaps : 0) | (kana ? shiftbit::kKana : 0));
  bios_.shift = static_cast<uint8_t>((bios_.shift & ~(shiftbit::kCaps | shiftbit::kKana)) | locks_);
}

void Keyboard::key(const KeyEvent& ev) {
  if (releases_) {
    // True held state: modifiers as reported, the key's own bit while down.
    bios_.shift = static_cast<uint8_t>((ev.shift & kModifierBits) | locks_);
    set_scan_bit(scan::kShift, ev.shift & shiftbit::kShift);
    set_scan_bit(scan::kCtrl, ev.shift & shiftbit::kCtrl);
    set_scan_bit(scan::kNfer, ev.nfer);
    set_scan_bit(ev.scan, !ev.release);
    if (ev.release) return;
  }
  const int ck = KeyDefinitions::key_for_scan(ev.scan, ev.shift);
  const std::string bytes = ck ? defs_.typed_bytes(ck) : ev.bytes;
  for (unsigned char c : bytes) push(c, ev);
}

void Keyboard::type(std::string_view bytes) {
  KeyEvent ev;
  for (unsigned char c : bytes) push(c, ev);
}

void Keyboard::push(uint8_t b, const KeyEvent& ev) {
  if (queue_.size() >= kQueueCapacity) return;
  queue_.push_back(Byte{b, ev.scan, static_cast<uint8_t>(ev.shift & kModifierBits), ev.nfer});
}

void Keyboard::release_implicit() {
  if (!implicit_held_) return;
  implicit_held_ = false;
  set_scan_bit(held_scan_, false);
  set_scan_bit(scan::kShift, false);
  set_scan_bit(scan::kCtrl, false);
  set_scan_bit(scan::kNfer, false);
  held_scan_ = scan::kNone;
  bios_.shift = locks_;
}

void Keyboard::hold(uint8_t sc, uint8_t shift, bool nfer) {
  release_implicit();
  implicit_held_ = true;
  held_scan_ = sc;
  set_scan_bit(sc, true);
  set_scan_bit(scan::kShift, shift & shiftbit::kShift);
  set_scan_bit(scan::kCtrl, shift & shiftbit::kCtrl);
  set_scan_bit(scan::kNfer, nfer);
  bios_.shift = static_cast<uint8_t>(shift | locks_);
}

int Keyboard::read_nowait() {
  if (queue_.empty()) {
    if (!releases_) release_implicit();
    return -1;
  }
  const Byte b = queue_.front();
  queue_.pop_front();
  if (!releases_) hold(b.scan, b.shift, b.nfer);
  return b.value;
}

}  // namespace tw
