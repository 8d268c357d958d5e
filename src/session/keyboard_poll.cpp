#include "session/keyboard_poll.h"

#include "console/key_codes.h"
#include "core/program.h"
#include "platform/control_codes.h"

namespace tw {

namespace {
// Key-state groups and bits of the keys the poll looks at.
constexpr int kCaretGroup = 1;
constexpr uint8_t kCaretMask = 0x10;
constexpr int kSpaceGroup = 6;
constexpr uint8_t kSpaceMask = 0x10;
constexpr int kKeypadGroup = 8;
}  // namespace

bool KeyboardPoll::is_hot(int key) const {
  if (key == keycode::kLog || key == keycode::kRollUp || key == keycode::kRollDown) return true;
  return p_.viewer.is_open();
}

int KeyboardPoll::kbd_poll() { return take(p_.m.dos_key_nowait()); }

int KeyboardPoll::kbd_poll_typed_ahead() {
  p_.m.service_between_bytes();
  return take(p_.m.keyboard.read_nowait());
}

int KeyboardPoll::take(int key) {
  if (key < 0) return kNone;
  if (key == keycode::kLog) {
    p_.log.toggle();  // the menu's L does the same
    return kNone;
  }
  if (p_.viewer.is_open()) {
    p_.viewer.viewer_key(key);
    return kNone;
  }
  if (key == keycode::kRollDown || key == keycode::kRollUp) {
    p_.viewer.viewer_open_key(key);
    return kNone;
  }
  const uint8_t shift = p_.m.bios.shift;
  if (key == '^' && p_.con.kbd_group_state(kCaretGroup, kCaretMask) && p_.settings.emultbkq &&
      (shift & shiftbit::kShift))
    return '`';
  if (key == ' ' && p_.con.kbd_group_state(kSpaceGroup, kSpaceMask) && (shift & shiftbit::kCtrl))
    return 0;
  return key;
}

int KeyboardPoll::kbd_poll_while_sending() {
  p_.m.service();
  return queued_while_sending();
}

int KeyboardPoll::queued_while_sending() {
  const int next = p_.m.keyboard.peek();
  if (next < 0) return kNone;
  // An ESC further back still stops the sending: the keys before it are
  // taken one a poll, as a plain poll would have taken them.
  if (next != kEsc && !is_hot(next) && !p_.m.keyboard.queued(kEsc)) return kNone;
  return kbd_poll();
}

int KeyboardPoll::keypad_key_down(int index) const {
  if (index < 0 || index >= kKeypadKeys) return 0;
  return p_.con.kbd_group_state(kKeypadGroup + index / 8, static_cast<uint8_t>(1u << (index % 8))) ? 1
                                                                                                      : 0;
}

}  // namespace tw
