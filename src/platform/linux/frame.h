// One picture of the user's terminal as the renderer thinks of it: 25 rows of
// 80 cells (glyph, width kind, rendition) and the cursor, composed from the
// text VRAM and the CRT state (20/25 rows, display areas, cursor form).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/crt.h"
#include "platform/text_vram.h"

namespace tw {

// Rendition of a cell: ANSI colour index and the SGR attributes.
namespace rend {
inline constexpr uint8_t kColourMask = 0x07;  // ANSI 0-7; 7 (white) is the default colour
inline constexpr uint8_t kReverse = 0x08;
inline constexpr uint8_t kUnderline = 0x10;
inline constexpr uint8_t kBlink = 0x20;
inline constexpr uint8_t kDefault = 0x07;
// The PC-9801 attribute byte as a rendition (secret cells are drawn blank).
uint8_t from_attr(uint8_t a);
}  // namespace rend

enum class CellKind : uint8_t {
  kNarrow,     // one column everywhere
  kAmbiguous,  // one cell; a terminal may draw it two columns wide
  kWide,       // left half of a two-cell glyph every terminal draws two columns wide
  kAmbPair,    // left half of a two-cell glyph of ambiguous width
  kRight,      // right half of a kWide or kAmbPair (kAmbPair: cp is what it shows alone)
};

struct Cell {
  char32_t cp = U' ';
  uint8_t rend = rend::kDefault;
  CellKind kind = CellKind::kNarrow;
  // Ours: bold and the colours as a host named them; when not plain, drawn
  // in place of rend's colour and reverse.
  ExtRendition ext{};
  bool operator==(const Cell&) const = default;
  bool blank() const {
    return cp == U' ' && rend == rend::kDefault && kind == CellKind::kNarrow && ext == ExtRendition{};
  }
};

struct CursorState {
  int row = 0;
  int col = 0;
  bool visible = false;
  uint8_t shape = 1;  // DECSCUSR: 1 blinking block, 2 steady block, 3/4 underline
  bool operator==(const CursorState&) const = default;
};

struct Frame {
  static constexpr int kRows = TextVram::kRows;
  static constexpr int kCols = TextVram::kCols;
  using Row = std::array<Cell, kCols>;
  std::array<Row, kRows> cells{};
  int rows = kRows;  // rows the screen mode shows; the rest stay blank
  CursorState cursor;
  bool reverse_screen = false;  // ours: the terminal shows the picture in reverse video (DECSCNM)
  bool operator==(const Frame&) const = default;
};

// The picture the user's terminal must show for this VRAM and CRT state.
void compose(const TextVram& vram, const Crt& crt, Frame& out);

// Word index in the text planes of the cell shown at screen row r, column 0;
// -1 when no display area covers the row.
int shown_row_base(const Crt& crt, int r);

// A frame row as UTF-8 (right halves skipped), trailing blanks kept.
std::string frame_row_text(const Frame& f, int row);

}  // namespace tw
