// Which PC-9801 key each key of a modern terminal is: the scan codes of the
// character keys, the function and editing keys by their xterm and kitty
// numbers, the numeric keypad.
#pragma once
#include <cstdint>

#include "platform/key_event.h"

namespace tw::keymap {

// Scan code of the key that types an ASCII character on the PC-9801, or
// scan::kNone.
uint8_t scan_of_char(char32_t c);

// Scan code of the keypad key that types c ("-/789*456+123=0,."), or kNone.
uint8_t keypad_scan(char c);

// xterm "CSI n ~" numbers: 2 Insert, 3 Delete, 5 PageUp, 6 PageDown, 11-24
// F1-F12, 25-28 F13-F15 ... ; kNone when unknown.
uint8_t scan_of_tilde(int n);

// Final bytes of "CSI 1;m X" and "SS3 X": arrows, Home, End, F1-F4.
uint8_t scan_of_final(char final);

// Final bytes of SS3 in application keypad mode: the keypad character, or 0.
char keypad_char_of_ss3(char final);

// Kitty's private-use key numbers.
namespace kitty {
inline constexpr int kF13 = 57376;
inline constexpr int kKp0 = 57399;
inline constexpr int kCapsLock = 57358;
inline constexpr int kLeftShift = 57441, kLeftCtrl = 57442, kLeftAlt = 57443;
inline constexpr int kRightShift = 57447, kRightCtrl = 57448, kRightAlt = 57449;
}  // namespace kitty

struct KittyKey {
  uint8_t scan = scan::kNone;
  char keypad = 0;  // the character a keypad key types
  bool enter = false;
};
// A kitty private-use key: F13-F15, the keypad, modifiers (shift, ctrl, alt).
KittyKey kitty_key(int code);

}  // namespace tw::keymap
