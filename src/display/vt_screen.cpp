// The emulator's operations on page 0 of text VRAM: whole-row moves, cell
// shifts within a row, cell fills, and the alternate-screen buffer. Each
// clamps its own arguments to the screen, so callers need not.
#include <algorithm>
#include <cstring>

#include "core/program.h"
#include "display/vt100.h"

namespace tw {

namespace {

constexpr uint16_t kSpace = 0x20;

int cell(int x, int y) { return TextVram::index(0, y - 1, x - 1); }

// n words of w from `to`, four at a time: a word at a time (std::fill_n
// here) made the row blanked at every region scroll cost as much as
// moving the rows.
void fill_words(uint16_t* to, int n, uint16_t w) {
  const uint64_t four = w * 0x0001000100010001ULL;
  for (; n >= 4; n -= 4, to += 4) std::memcpy(to, &four, sizeof four);
  for (; n > 0; --n) *to++ = w;
}

}  // namespace

void Vt100::vt_move_rows(int first, int last, int to) {
  // Rows that would land off the screen are not moved.
  if (to < 1) {
    first += 1 - to;
    to = 1;
  }
  first = std::max(first, 1);
  last = std::min({last, kRows, kRows - to + first});
  if (first > last) return;
  const int n = (last - first + 1) * kCols;
  TextVram& v = p_.m.vram;
  // std::copy / copy_backward keep overlapping ranges intact.
  for (auto* plane : {&v.chr, &v.atr}) {
    auto src = plane->begin() + cell(1, first);
    auto dst = plane->begin() + cell(1, to);
    if (to < first)
      std::copy(src, src + n, dst);
    else if (to > first)
      std::copy_backward(src, src + n, dst + n);
  }
}

void Vt100::vt_shift_cells(int from, int row, int to) {
  if (row < 1 || row > kRows || from == to) return;
  from = std::clamp(from, 1, kCols + 1);
  to = std::clamp(to, 1, kCols + 1);
  const int start = std::min(from, to);  // the cursor column
  const int count = std::abs(to - from);
  if (start + count > kCols) {  // the count reaches the end of the row
    vt_fill_cells(kBlankAttr, start, row, kCols + 1 - start);
    return;
  }
  TextVram& v = p_.m.vram;
  const int moved = kCols + 1 - start - count;  // cells that stay on the row
  for (auto* plane : {&v.chr, &v.atr}) {
    auto base = plane->begin() + cell(start, row);
    if (to > from)
      std::copy_backward(base, base + moved, base + count + moved);
    else
      std::copy(base + count, base + count + moved, base);
  }
  vt_fill_cells(kBlankAttr, to > from ? start : start + moved, row, count);
}

void Vt100::vt_fill_cells(uint8_t a, int x, int y, int n) {
  if (x < 1 || y < 1 || y > kRows || x > kCols) return;
  const int first = (y - 1) * kCols + (x - 1);
  n = std::min(n, kRows * kCols - first);
  if (n <= 0) return;
  TextVram& v = p_.m.vram;
  fill_words(v.chr.data() + cell(x, y), n, kSpace);
  fill_words(v.atr.data() + cell(x, y), n, a);
}

void Vt100::vt_free_alt_screen() {
  if (!alt_) return;
  alt_.reset();
  saved.x = 1;
  saved.y = bottom_margin;
}

}  // namespace tw
