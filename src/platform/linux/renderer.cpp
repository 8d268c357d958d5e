#include "platform/linux/renderer.h"

#include <array>
#include <string_view>

#include "platform/linux/glyphs.h"

namespace tw {

namespace {

constexpr int kUnknown = -1;
// Erasing to the end of the row pays off above this many cells to blank.
constexpr int kEraseThreshold = 3;
// Line feeds are the cheapest way down for this many rows.
constexpr int kMaxLineFeeds = 3;

void append_num(std::string& s, int n) { s += std::to_string(n); }

std::string csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) append_num(s, n);
  s.push_back(final);
  return s;
}

// What the terminal draws with: the rendition and ours.
struct Pen {
  uint8_t rend = rend::kDefault;
  ExtRendition ext{};
  bool operator==(const Pen&) const = default;
};

Pen pen_of(const Cell& c) { return {c.rend, c.ext}; }

class Painter {
 public:
  Painter(std::string& out, const RenderOptions& opt, int row, int col)
      : out_(out), opt_(opt), row_(row), col_(col) {}

  void move_to(int r, int c) { out_ += best_move(r, c); row_ = r, col_ = c; }

  // Moves to column c of row r, writing the unchanged narrow cells between
  // instead when that is cheaper than the move.
  void go_to_cell(const Frame::Row& row, int r, int c) {
    if (row_ == r && col_ != kUnknown && col_ < c) {
      std::string gap;
      bool plain = true;
      for (int k = col_; k < c && plain; ++k) {
        plain = row[k].kind == CellKind::kNarrow && pen_of(row[k]) == sgr_;
        glyphs::append_utf8(gap, row[k].cp);
      }
      if (plain && gap.size() < best_move(r, c).size()) {
        out_ += gap;
        col_ = c;
        return;
      }
    }
    move_to(r, c);
  }

  void set_rend(const Pen& r) {
    if (r == sgr_) return;
    out_ += r.ext == ExtRendition{} && sgr_.ext == ExtRendition{} ? sgr(sgr_.rend, r.rend) : ext_sgr(r);
    sgr_ = r;
  }

  // Writes the one-cell glyph of cell, the cursor standing on its column.
  void put_single(const Cell& cell) {
    set_rend(pen_of(cell));
    if (cell.kind == CellKind::kAmbiguous && opt_.ambiguous_wide) {
      out_.push_back(glyphs::narrow_stand_in(cell.cp));
      advance(1);
    } else {
      glyphs::append_utf8(out_, cell.cp);
      if (cell.kind == CellKind::kAmbiguous) col_ = kUnknown;
      else advance(1);
    }
  }

  // Writes a two-cell glyph whose left half is at column c.
  void put_pair(int r, int c, const Cell& left, const Cell& right) {
    if (left.kind == CellKind::kWide) {
      set_rend(pen_of(left));
      glyphs::append_utf8(out_, left.cp);
      advance(2);
      return;
    }
    if (!opt_.ambiguous_wide) {
      // The right cell first: where the terminal draws the glyph two columns
      // wide, the glyph then covers it instead of being cut by it.
      move_to(r, c + 1);
      put_single(Cell{right.cp, right.rend,
                      glyphs::width_of(right.cp) == glyphs::Width::kNarrow ? CellKind::kNarrow
                                                                           : CellKind::kAmbiguous,
                      right.ext});
      move_to(r, c);
    }
    set_rend(pen_of(left));
    glyphs::append_utf8(out_, left.cp);
    col_ = kUnknown;
  }

  void erase_to_end() {
    set_rend(Pen{});
    out_ += "\x1b[K";
  }

  int row() const { return row_; }
  int col() const { return col_; }
  const Pen& rendition() const { return sgr_; }

  // Bytes of the cheapest way from the current position to (r, c).
  std::string best_move(int r, int c) const {
    if (r == row_ && c == col_) return {};
    std::string best = cup(r, c);
    if (row_ != kUnknown) {
      const std::string v = vertical(r - row_);
      const std::string h = col_ != kUnknown ? horizontal(col_, c) : absolute_col(c);
      if (v.size() + h.size() < best.size()) best = v + h;
    }
    return best;
  }

 private:
  void advance(int n) {
    col_ += n;
    // At the right edge the terminal's cursor waits to wrap: place it anew.
    if (col_ >= Frame::kCols) col_ = kUnknown;
  }

  static std::string cup(int r, int c) {
    std::string s = "\x1b[";
    if (r != 0 || c != 0) append_num(s, r + 1);
    if (c != 0) {
      s.push_back(';');
      append_num(s, c + 1);
    }
    s.push_back('H');
    return s;
  }
  static std::string vertical(int dr) {
    if (dr == 0) return {};
    if (dr < 0) return csi(-dr, 'A');
    if (dr <= kMaxLineFeeds) return std::string(static_cast<size_t>(dr), '\n');
    return csi(dr, 'B');
  }
  static std::string absolute_col(int c) {
    if (c == 0) return "\r";
    std::string cha = "\x1b[";
    append_num(cha, c + 1);
    cha.push_back('G');
    const std::string cr = "\r" + csi(c, 'C');
    return cr.size() < cha.size() ? cr : cha;
  }
  static std::string horizontal(int from, int to) {
    if (from == to) return {};
    std::string rel = to > from ? csi(to - from, 'C') : (from - to <= 2 ? std::string(from - to, '\b') : csi(from - to, 'D'));
    const std::string abs = absolute_col(to);
    return abs.size() < rel.size() ? abs : rel;
  }

  static void param(std::string& s, bool& first, int n) {
    if (!first) s.push_back(';');
    first = false;
    append_num(s, n);
  }
  static std::string sgr(uint8_t from, uint8_t to) {
    if (to == rend::kDefault) return "\x1b[m";
    constexpr uint8_t kFlags = rend::kReverse | rend::kUnderline | rend::kBlink;
    const bool reset = (from & kFlags & ~to) != 0;
    std::string s = "\x1b[";
    bool first = true;
    if (reset) param(s, first, 0);
    const uint8_t base = reset ? rend::kDefault : from;
    const int fg = to & rend::kColourMask;
    if (fg != (base & rend::kColourMask)) param(s, first, fg == 7 ? 39 : 30 + fg);
    if ((to & rend::kReverse) && !(base & rend::kReverse)) param(s, first, 7);
    if ((to & rend::kUnderline) && !(base & rend::kUnderline)) param(s, first, 4);
    if ((to & rend::kBlink) && !(base & rend::kBlink)) param(s, first, 5);
    s.push_back('m');
    return s;
  }

  static void colour(std::string& s, bool& first, const ExtColour& c, int base) {
    if (c.kind == ExtColour::kDefault) return;
    if (c.kind == ExtColour::kIndexed && c.index < 8) {
      param(s, first, base + c.index);
    } else if (c.kind == ExtColour::kIndexed && c.index < 16) {
      param(s, first, base + 60 + c.index - 8);
    } else if (c.kind == ExtColour::kIndexed) {
      param(s, first, base + 8);
      param(s, first, 5);
      param(s, first, c.index);
    } else {
      param(s, first, base + 8);
      param(s, first, 2);
      for (const int v : {c.r, c.g, c.b}) param(s, first, v);
    }
  }
  // The whole pen from the default: ours gives bold, reverse and the
  // colours, the rendition underline and blink.
  static std::string ext_sgr(const Pen& to) {
    if (to.ext == ExtRendition{}) {
      if (to.rend == rend::kDefault) return "\x1b[m";
      return "\x1b[0;" + sgr(rend::kDefault, to.rend).substr(2);
    }
    std::string s = "\x1b[0";
    bool first = false;
    if (to.ext.bold) param(s, first, 1);
    if (to.ext.reverse) param(s, first, 7);
    if (to.rend & rend::kUnderline) param(s, first, 4);
    if (to.rend & rend::kBlink) param(s, first, 5);
    colour(s, first, to.ext.fg, 30);
    colour(s, first, to.ext.bg, 40);
    s.push_back('m');
    return s;
  }

  std::string& out_;
  const RenderOptions& opt_;
  int row_;
  int col_;
  Pen sgr_{};
};

bool starts_pair(CellKind k) { return k == CellKind::kWide || k == CellKind::kAmbPair; }

// Cells to redraw in a row: those that changed, widened to whole two-cell
// glyphs of either frame (overwriting half of a glyph on the terminal
// destroys the other half).
std::array<bool, Frame::kCols> dirty_cells(const Frame::Row& was, const Frame::Row& now) {
  std::array<bool, Frame::kCols> d{};
  for (int c = 0; c < Frame::kCols; ++c) d[c] = !(was[c] == now[c]);
  for (bool grew = true; grew;) {
    grew = false;
    for (int c = 0; c + 1 < Frame::kCols; ++c) {
      const bool pair = starts_pair(was[c].kind) || starts_pair(now[c].kind);
      if (pair && d[c] != d[c + 1]) {
        d[c] = d[c + 1] = true;
        grew = true;
      }
    }
  }
  return d;
}

void render_row(Painter& p, int r, const Frame::Row& was, const Frame::Row& now) {
  const auto dirty = dirty_cells(was, now);
  int tail = Frame::kCols;
  while (tail > 0 && now[tail - 1].blank()) --tail;
  int dirty_in_tail = 0;
  for (int c = tail; c < Frame::kCols; ++c) dirty_in_tail += dirty[c];
  const int end = dirty_in_tail > kEraseThreshold ? tail : Frame::kCols;
  for (int c = 0; c < end;) {
    if (!dirty[c]) {
      ++c;
      continue;
    }
    const bool pair = starts_pair(now[c].kind) && c + 1 < Frame::kCols;
    p.go_to_cell(now, r, c);
    if (pair) {
      p.put_pair(r, c, now[c], now[c + 1]);
      c += 2;
    } else {
      p.put_single(now[c]);
      ++c;
    }
  }
  if (end < Frame::kCols) {
    p.move_to(r, end);
    p.erase_to_end();
  }
}

}  // namespace

void render(const Frame* last, const Frame& next, const RenderOptions& opt, std::string& out) {
  static const Frame kBlank{};
  const Frame& was = last ? *last : kBlank;
  int row = was.cursor.row, col = was.cursor.col;
  if (!last) {
    out += "\x1b[m\x1b[H\x1b[2J";
    row = col = 0;
  }
  // The reverse screen is the terminal's own mode, as on a VT102.
  if (next.reverse_screen != was.reverse_screen || (!last && next.reverse_screen))
    out += next.reverse_screen ? "\x1b[?5h" : "\x1b[?5l";
  Painter p(out, opt, row, col);
  for (int r = 0; r < Frame::kRows; ++r) {
    if (was.cells[r] == next.cells[r]) continue;
    render_row(p, r, was.cells[r], next.cells[r]);
  }
  p.set_rend(Pen{});
  p.move_to(next.cursor.row, next.cursor.col);
  if (!last || last->cursor.shape != next.cursor.shape) {
    out += "\x1b[";
    append_num(out, next.cursor.shape);
    out += " q";
  }
  if (!last || last->cursor.visible != next.cursor.visible)
    out += next.cursor.visible ? "\x1b[?25h" : "\x1b[?25l";
}

}  // namespace tw
