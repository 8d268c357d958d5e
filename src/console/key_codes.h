// The codes the console's keys give, as the program's own key definitions
// make them: the function-key prefix and what follows it, the cursor keys
// (the same codes as the control keys CTRL+E/S/D/X, which every key reader
// takes alike), ROLL UP/DOWN and the log key. Every reader of keys and its
// tests use these names.
#pragma once
#include <cstdint>

namespace tw::keycode {

inline constexpr uint8_t kPrefix = 0xFF;  // a function key's code follows it
inline constexpr uint8_t kLog = 0xFE;     // f·5
inline constexpr uint8_t kRollUp = 0xFD;
inline constexpr uint8_t kRollDown = 0x7F;

// Cursor keys, after the prefix or typed as control keys.
inline constexpr uint8_t kUp = 0x05;     // CTRL+E
inline constexpr uint8_t kLeft = 0x13;   // CTRL+S
inline constexpr uint8_t kRight = 0x04;  // CTRL+D
inline constexpr uint8_t kDown = 0x18;   // CTRL+X
inline constexpr uint8_t kHomeClr = 0x19;       // CTRL+Y
inline constexpr uint8_t kShiftHomeClr = 0x1A;  // CTRL+Z, without the prefix
inline constexpr uint8_t kDelete = 0x07;        // CTRL+G

// Keys that are a printable code after the prefix.
inline constexpr uint8_t kInsert = '1';
inline constexpr uint8_t kHelp = 'H';

// A key table's row says which state of SHIFT it is for.
enum class ShiftState : uint8_t { kEither, kOff, kHeld };
constexpr bool shift_fits(ShiftState row, bool held) {
  return row == ShiftState::kEither || (row == ShiftState::kHeld) == held;
}

}  // namespace tw::keycode
