// The ASCII control codes by name, as the line, the keyboard and the screen
// use them; and ASCII case changes that leave every other byte (kana, kanji
// halves) alone, unlike the C library's, which follows the locale.
#pragma once
#include <cstdint>

namespace tw {

inline constexpr uint8_t kBel = 0x07;
inline constexpr uint8_t kBs = 0x08;
inline constexpr uint8_t kHt = 0x09;
inline constexpr uint8_t kLf = 0x0A;
inline constexpr uint8_t kVt = 0x0B;
inline constexpr uint8_t kFf = 0x0C;
inline constexpr uint8_t kCr = 0x0D;
inline constexpr uint8_t kSo = 0x0E;
inline constexpr uint8_t kSi = 0x0F;
inline constexpr uint8_t kXon = 0x11;   // DC1
inline constexpr uint8_t kXoff = 0x13;  // DC3
inline constexpr uint8_t kCan = 0x18;
inline constexpr uint8_t kSub = 0x1A;
inline constexpr uint8_t kEsc = 0x1B;
inline constexpr uint8_t kDel = 0x7F;

constexpr int ascii_upper(int c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }
constexpr int ascii_lower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace tw
