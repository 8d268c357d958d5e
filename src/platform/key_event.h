// Keys of the PC-9801 keyboard as the frontend reports them to the keyboard
// model: scan codes, held modifiers and the bytes a character key produces.
#pragma once
#include <cstdint>
#include <string>

namespace tw {

namespace scan {
inline constexpr uint8_t kEsc = 0x00;
inline constexpr uint8_t kDigit1 = 0x01;  // '1'..'9' are 0x01..0x09, '0' is 0x0A
inline constexpr uint8_t kMinus = 0x0B;
inline constexpr uint8_t kCaret = 0x0C;  // '^'
inline constexpr uint8_t kYen = 0x0D;
inline constexpr uint8_t kBs = 0x0E;
inline constexpr uint8_t kTab = 0x0F;
inline constexpr uint8_t kReturn = 0x1C;
inline constexpr uint8_t kSpace = 0x34;
inline constexpr uint8_t kXfer = 0x35;
inline constexpr uint8_t kRollUp = 0x36;
inline constexpr uint8_t kRollDown = 0x37;
inline constexpr uint8_t kIns = 0x38;
inline constexpr uint8_t kDel = 0x39;
inline constexpr uint8_t kUp = 0x3A;
inline constexpr uint8_t kLeft = 0x3B;
inline constexpr uint8_t kRight = 0x3C;
inline constexpr uint8_t kDown = 0x3D;
inline constexpr uint8_t kHomeClr = 0x3E;
inline constexpr uint8_t kHelp = 0x3F;
// Numeric keypad 0x40-0x50 in the order "-/789*456+123=0,."
inline constexpr uint8_t kKeypadFirst = 0x40;
inline constexpr uint8_t kKeypadLast = 0x50;
inline constexpr uint8_t kNfer = 0x51;
inline constexpr uint8_t kVf1 = 0x52;  // vf·1..vf·5 are 0x52..0x56
inline constexpr uint8_t kStop = 0x60;
inline constexpr uint8_t kCopy = 0x61;
inline constexpr uint8_t kF1 = 0x62;  // f·1..f·10 are 0x62..0x6B
inline constexpr uint8_t kShift = 0x70;
inline constexpr uint8_t kCaps = 0x71;
inline constexpr uint8_t kKana = 0x72;
inline constexpr uint8_t kGrph = 0x73;
inline constexpr uint8_t kCtrl = 0x74;
inline constexpr uint8_t kNone = 0xFF;  // text from the input method: no physical key
}  // namespace scan

struct KeyEvent {
  uint8_t scan = scan::kNone;
  uint8_t shift = 0;     // shift-state bits (shiftbit::) held with this key
  bool nfer = false;     // NFER (Alt) held with this key
  bool release = false;  // a release event (only from terminals that report them)
  bool paste = false;    // the text of one paste that the user's terminal bracketed
  // Shift-JIS bytes the key types. Empty for function and editing keys: the
  // keyboard model expands those from the console key definitions.
  std::string bytes;
  // The text as the terminal sent it (UTF-8, line ends as CR) where some
  // character of it has no Shift-JIS form or another one comes back from its
  // form (an emoji, U+301C): what a UTF-8 host is sent. Empty otherwise.
  std::string text;
};

}  // namespace tw
