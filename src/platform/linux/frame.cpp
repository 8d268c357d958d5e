#include "platform/linux/frame.h"

#include "platform/charset.h"
#include "platform/linux/glyphs.h"

namespace tw {

namespace rend {
uint8_t from_attr(uint8_t a) {
  // Colour field: bit 5 blue, bit 6 red, bit 7 green; ANSI: 1 red, 2 green, 4 blue.
  const int pc = attr::colour_of(a);
  // The two bit orders differ, so each colour bit is moved on its own: pc 6 (red and green) gives
  // 1 | 2 = 3, ANSI yellow.
  uint8_t r = static_cast<uint8_t>(((pc & 1) ? 4 : 0) | ((pc & 2) ? 1 : 0) | ((pc & 4) ? 2 : 0));
  if (a & attr::kReverse) r |= kReverse;
  if (a & attr::kUnderline) r |= kUnderline;
  if (a & attr::kBlink) r |= kBlink;
  return r;
}
}  // namespace rend

namespace {

using glyphs::Width;

Cell one_cell(char32_t cp, uint8_t r) {
  return Cell{cp, r, glyphs::width_of(cp) == Width::kNarrow ? CellKind::kNarrow : CellKind::kAmbiguous};
}

// A kanji left half at column c of a row whose word index is base.
int compose_kanji(const TextVram& vram, int base, int c, Frame::Row& row) {
  const uint16_t w = vram.chr[base + c];
  const uint8_t a = static_cast<uint8_t>(vram.atr[base + c]);
  const auto j = charset::vram_jis(w);
  const auto s = charset::to_sjis(j.first, j.second);
  const Gaiji::Slot* slot = vram.gaiji.find(s.first, s.second);
  const char32_t cp = slot != nullptr ? slot->cp : glyphs::kanji(j.first, j.second);
  if (slot != nullptr && Gaiji::is_narrow_lead(s.first)) {
    row[c] = (a & attr::kVisible) ? one_cell(cp, rend::from_attr(a)) : Cell{};
    return 1;
  }
  const bool paired = c + 1 < Frame::kCols && vram.chr[base + c + 1] == (w | 0x8000);
  if (!paired) {
    // Only the one-cell row may stand alone; any other half has no glyph.
    const bool half = glyphs::half_width_row(j.first) && cp != 0;
    row[c] = (a & attr::kVisible) ? one_cell(half ? cp : glyphs::kPlaceholder, rend::from_attr(a)) : Cell{};
    return 1;
  }
  const uint8_t a2 = static_cast<uint8_t>(vram.atr[base + c + 1]);
  if (!(a & attr::kVisible)) {
    row[c] = row[c + 1] = Cell{};
    return 2;
  }
  const char32_t shown = cp ? cp : glyphs::kWidePlaceholder;
  // A two-column user-defined character is wide on the host's terminal too.
  if (slot != nullptr || glyphs::width_of(shown) == Width::kWide) {
    row[c] = Cell{shown, rend::from_attr(a), CellKind::kWide};
    row[c + 1] = Cell{0, rend::from_attr(a), CellKind::kRight};
  } else {
    row[c] = Cell{shown, rend::from_attr(a), CellKind::kAmbPair};
    const uint8_t r2 = (a2 & attr::kVisible) ? rend::from_attr(a2) : rend::from_attr(a);
    row[c + 1] = Cell{glyphs::continuation(shown), r2, CellKind::kRight};
  }
  return 2;
}

// The renditions of ours, for the cells that show something.
void add_renditions(const TextVram& vram, int base, Frame::Row& row) {
  for (int c = 0; c < Frame::kCols; ++c) {
    Cell& cell = row[c];
    if (!(cell == Cell{})) cell.ext = vram.ext_of(vram.atr[base + c]);
  }
}

void compose_row(const TextVram& vram, int base, Frame::Row& row) {
  for (int c = 0; c < Frame::kCols;) {
    const uint16_t w = vram.chr[base + c];
    const uint8_t a = static_cast<uint8_t>(vram.atr[base + c]);
    if (w >= 0x100 && !(w & 0x8000)) {
      c += compose_kanji(vram, base, c, row);
      continue;
    }
    if (!(a & attr::kVisible)) {
      row[c++] = Cell{};
      continue;
    }
    // A right half whose left half is missing has no glyph of its own.
    const char32_t cp = w >= 0x100 ? glyphs::kPlaceholder : glyphs::single(static_cast<uint8_t>(w));
    row[c++] = one_cell(cp, rend::from_attr(a));
  }
}

uint8_t cursor_shape(const Crt& crt) {
  const int height = crt.cursor_bottom - crt.cursor_top + 1;
  const bool block = height * 2 >= crt.raster_lines();
  return static_cast<uint8_t>((block ? 1 : 3) + (crt.cursor_steady ? 1 : 0));
}

}  // namespace

int shown_row_base(const Crt& crt, int r) {
  int first = 0;
  for (int i = 0; i < crt.area_count; ++i) {
    const DisplayArea& area = crt.areas[i];
    // Areas stack downwards: with areas of 20 and 5 rows, screen row 22 is the third row of the
    // second one.
    if (r < first + area.rows) {
      const int base = area.start_byte / 2 + (r - first) * TextVram::kCols;
      // A row that would run past the planes is refused, so compose_row can index all 80 words
      // without checks.
      return base + TextVram::kCols <= TextVram::kWords ? base : -1;
    }
    first += area.rows;
  }
  return -1;
}

void compose(const TextVram& vram, const Crt& crt, Frame& out) {
  out.rows = crt.rows();
  out.cursor = CursorState{};
  out.reverse_screen = crt.reverse_screen;
  for (int r = 0; r < Frame::kRows; ++r) {
    const int base = (crt.text_on && r < out.rows) ? shown_row_base(crt, r) : -1;
    if (base < 0) {
      out.cells[r].fill(Cell{});
      continue;
    }
    compose_row(vram, base, out.cells[r]);
    add_renditions(vram, base, out.cells[r]);
    // The cursor shows wherever its address is displayed.
    const int addr = crt.cursor_row * TextVram::kCols + crt.cursor_col;
    if (addr >= base && addr < base + TextVram::kCols) {
      out.cursor.row = r;
      out.cursor.col = addr - base;
      out.cursor.visible = crt.cursor_shown && crt.cursor_top <= crt.cursor_bottom;
    }
  }
  out.cursor.shape = cursor_shape(crt);
}

std::string frame_row_text(const Frame& f, int row) {
  std::string s;
  const Frame::Row& cells = f.cells[row];
  for (int c = 0; c < Frame::kCols; ++c) {
    // The wide glyph already fills this column, and the cell's code of 0 would put a NUL in the
    // text. Right halves of ambiguous pairs are kept.
    if (cells[c].kind == CellKind::kRight && c > 0 && cells[c - 1].kind == CellKind::kWide) continue;
    glyphs::append_utf8(s, cells[c].cp);
  }
  return s;
}

}  // namespace tw
