// The bytes of the MS-DOS work area (segment 0060h) and the BIOS data area
// that the modules read and write, as named fields.
#pragma once
#include <array>
#include <cstdint>

namespace tw {

struct DosWorkArea {
  uint8_t cursor_row = 0;         // 0060:0110, absolute, 0-based
  uint8_t fkey_line = 1;          // 0060:0111, MS-DOS shows its function-key line
  uint8_t scroll_bottom = 23;     // 0060:0112, 0-based
  uint8_t rows25 = 1;             // 0060:0113, 1 = 25-row mode
  uint8_t clear_attr = 0xE1;      // 0060:0114
  uint8_t cursor_col = 0;         // 0060:011C
  uint8_t display_attr = 0xE1;    // 0060:011D
  uint8_t scroll_top = 0;         // 0060:011E
  uint8_t ctrl_fkey_mode = 0;     // INT DCh CL=0Fh: 1 while CTRL+function keys are the program's
  // Ours: the extended rendition (TextVram::ext) written with display_attr,
  // in the attribute word's high byte; 0 for none.
  uint8_t display_ext = 0;
};

struct BiosData {
  uint8_t timer_bit = 0x00;  // 0000:0501 bit 7: 1.9968 MHz timer (8 MHz machines)
  // 0000:052A-0000:0539: one bit per key, 16 groups of 8 scan codes.
  std::array<uint8_t, 16> key_state{};
  uint8_t shift = 0;  // 0000:053A: bit 0 SHIFT, 1 CAPS, 2 KANA, 3 GRPH, 4 CTRL

  // The byte at an absolute address 0000:0534..0000:0537 style: group = addr - 0x52A.
  uint8_t key_group(int group) const { return group >= 0 && group < 16 ? key_state[group] : 0; }
};

namespace shiftbit {
inline constexpr uint8_t kShift = 0x01;
inline constexpr uint8_t kCaps = 0x02;
inline constexpr uint8_t kKana = 0x04;
inline constexpr uint8_t kGrph = 0x08;
inline constexpr uint8_t kCtrl = 0x10;
}  // namespace shiftbit

}  // namespace tw
