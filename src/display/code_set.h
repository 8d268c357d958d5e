// The ISO 2022 code-set state shared by the kanji decoder, the encoder and
// the emulator's designations: G0-G3, the sets invoked into GL and GR, a
// pending single shift, and how each G set is invoked when sending.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace tw {

// Character set a G set holds (numbers as stored and shown).
enum class Charset : uint8_t { Unuse = 0, Uk, Ascii, Roman, Dec, Kana, Kanji, Hojo };
inline constexpr std::array<std::string_view, 8> kCharsetNames{
    "UNUSE", "UK", "ASCII", "ROMAN", "DEC", "KANA", "KANJI", "HOJO"};

// How a G set is brought into use when sending.
enum class Invoke : uint8_t { Unuse = 0, Gl, Gr, Ls0, Ls1, Ls2, Ls3, Ls1r, Ls2r, Ls3r, Ss2, Ss3 };
inline constexpr std::array<std::string_view, 12> kInvokeNames{
    "UNUSE", "GL", "GR", "LS0", "LS1", "LS2", "LS3", "LS1R", "LS2R", "LS3R", "SS2", "SS3"};

// The bytes each shift is sent as (UNUSE, GL and GR send nothing). The
// single shifts are the 7-bit forms; an 8-bit line sends 0x8E / 0x8F.
inline constexpr std::array<std::string_view, 12> kShiftCodes{
    "", "", "", "\x0F", "\x0E", "\x1Bn", "\x1Bo", "\x1B~", "\x1B}", "\x1B|", "\x1BN", "\x1BO"};
inline constexpr uint8_t kSingleShift2Byte = 0x8E;
inline constexpr uint8_t kSingleShift3Byte = 0x8F;

constexpr bool is_locking_shift(Invoke i) { return i >= Invoke::Ls0 && i <= Invoke::Ls3r; }
constexpr bool is_right_shift(Invoke i) { return i >= Invoke::Ls1r && i <= Invoke::Ls3r; }
constexpr bool is_single_shift(Invoke i) { return i == Invoke::Ss2 || i == Invoke::Ss3; }

struct CodeSet {
  static constexpr int kSets = 4;
  std::array<Charset, kSets> g{};      // G0..G3
  uint8_t gl = 0;                      // G set that decodes 0x21-0x7E
  uint8_t gr = 1;                      // G set that decodes 0xA1-0xFF (JIS, ACOS)
  uint8_t single_shift = 0;            // 2 or 3: the next graphic byte uses G2 / G3
  std::array<Invoke, kSets> send{};    // send invocation of G0..G3

  CodeSet() { reset(); }
  void reset() {
    g = {Charset::Roman, Charset::Kana, Charset::Kana, Charset::Kanji};
    gl = 0;
    gr = 1;
    single_shift = 0;
    send = {Invoke::Gl, Invoke::Ls1, Invoke::Unuse, Invoke::Unuse};
  }
  // Lowest-numbered G set holding cs, -1 when none does.
  int lowest_holding(Charset cs) const {
    for (int i = 0; i < kSets; ++i)
      if (g[i] == cs) return i;
    return -1;
  }
};

}  // namespace tw
