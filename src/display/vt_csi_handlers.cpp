// Handlers of the CSI sequences: cursor movement and addressing, margins,
// erasing, line and character insert and delete, modes, status reports and
// SGR on the PC-9801 attribute byte.
#include <algorithm>
#include <cstdio>

#include "core/program.h"
#include "display/vt100.h"

namespace tw {

namespace {

constexpr uint8_t kVLine = 0x10, kUnderline = 0x08, kBlink = 0x02, kReverse = 0x04;
constexpr uint8_t kVisible = 0x01, kColour = 0xE0;
// Colour bits of SGR 17-23 and of SGR 31-37 / 41-47.
constexpr std::array<uint8_t, 7> kColour17{0x40, 0x20, 0x60, 0x80, 0xC0, 0xA0, 0xE0};
// SGR 31-37 and 41-47 number the colours in another order than 17-23, so each group needs its own
// table: 18 gives 0x20 but 32 gives 0x80.
constexpr std::array<uint8_t, 7> kColour31{0x40, 0x80, 0xC0, 0x20, 0x60, 0xA0, 0xE0};

int at_least_1(int n) { return n < 1 ? 1 : n; }

}  // namespace

void Vt100::sgr(int n) {
  uint8_t a = attr;
  if (n == 0) {
    a = TextVram::kPlainAttr;
  } else if (n == 2) {
    a |= kVLine;
  } else if (n == 4) {
    a |= kUnderline;
  } else if (n == 5) {
    a |= kBlink;
  } else if (n == 7) {
    a |= kReverse;
  } else if (n == 8 || n == 16) {
    a &= ~kVisible;
  } else if (n >= 17 && n <= 23) {
    a = (a & ~kColour) | kColour17[n - 17];
  } else if (n == 30) {
    if (a & kReverse) return;  // reversed: no change at all
    a &= ~(kColour | kReverse);
  } else if (n >= 31 && n <= 37) {
    a = (a & ~kColour) | kColour31[n - 31];
  } else if (n == 40) {
    a &= ~kReverse;
  } else if (n >= 41 && n <= 47) {
    a = (a & ~kColour) | kColour31[n - 41] | kReverse;
  } else {
    unrecognised_.count(seq_);
  }
  attr = a;
  p_.con.con_set_attr(attr);
  p_.m.work.display_ext = 0;  // (vt102 off: the pen has no rendition of ours)
}

// Both ends are included. The fill runs on from row to row, so one call does the block; an empty
// range is normal, as when erasing below the last usable row.
void Vt100::blank_rows(int first, int last) {
  if (first > last) return;
  vt_fill_cells(kBlankAttr, 1, first, (last - first + 1) * kCols);
}

bool Vt100::csi_numbers(const Values& v) {
  const uint8_t final = static_cast<uint8_t>(v.v[v.count - 1]);
  if (final == 'm') {
    if (!p_.settings.vt100) attr = TextVram::kPlainAttr;
    for (int i = 0; i + 1 < v.count; ++i) sgr(v.v[i]);
    return true;
  }
  if (final == 'p') {
    p_.con.con_puts(seq_);
    return true;
  }
  return false;
}

bool Vt100::csi_two(int p1, int p2, uint8_t final) {
  switch (final) {
    case 'H':
    case 'f':
      // The sequence names the row first, con_goto the column. Clamping turns 0;0 into the top
      // left corner and keeps the cursor off row lines().
      p_.con.con_goto(std::clamp(p2, 1, kCols), std::clamp(p1, 1, lines() - 1));
      return true;
    case 'r': {
      const int top = p1 == 0 ? 1 : p1;
      const int bottom = (p2 == 0 || p2 > lines() - 1) ? lines() - 1 : p2;
      // A region needs at least two rows; 5;5 or 9;3 is accepted but leaves the old margins in
      // force.
      if (bottom > top) top_margin = top, bottom_margin = bottom;
      return true;
    }
    case 'R':
      unrecognised_.count(seq_);
      return true;
    default: return false;
  }
}

void Vt100::erase_display(int n) {
  const int x = p_.con.con_where_x(), y = p_.con.con_where_y();
  if (n == 0) {
    p_.con.con_clear_eol();
    blank_rows(y + 1, lines() - 1);
  } else if (n == 1) {
    // Counts cells from the top left corner up to and including the cursor: at row 3, column 5
    // that is 2 * kCols + 5.
    vt_fill_cells(kBlankAttr, 1, 1, (y - 1) * kCols + x);
  } else {
    p_.con.con_clear_window();
  }
}

// The cursor cell is erased in all three cases; with 0 and the cursor in the last column the count
// is kCols + 1 - kCols = 1.
void Vt100::erase_line(int n) {
  const int x = p_.con.con_where_x(), y = p_.con.con_where_y();
  if (n == 0)
    vt_fill_cells(kBlankAttr, x, y, kCols + 1 - x);
  else if (n == 1)
    vt_fill_cells(kBlankAttr, 1, y, x);
  else
    vt_fill_cells(kBlankAttr, 1, y, kCols);
}

// Below the bottom margin there are no rows to move: nothing happens.
void Vt100::insert_lines(int n) {
  const int y = p_.con.con_where_y();
  const int room = bottom_margin - y + 1;
  if (room < 1) return;
  // With n equal to room nothing is left to move: the source range comes out empty, vt_move_rows
  // returns at once, and all rows from the cursor to the margin are blanked.
  n = std::clamp(n, 1, room);
  // The move must come before the blanking, which overwrites its source. Cursor on row 10, bottom
  // margin 20, n 3: rows 10-17 go to 13-20, then 10-12 are blanked.
  vt_move_rows(y, bottom_margin - n, y + n);
  blank_rows(y, y + n - 1);
  p_.con.con_fast_putc('\r');
}

void Vt100::delete_lines(int n) {
  const int y = p_.con.con_where_y();
  const int room = bottom_margin - y + 1;
  if (room < 1) return;
  n = std::clamp(n, 1, room);
  // The reverse of insert_lines: with the cursor on row 10, bottom margin 20 and n 3, rows 13-20
  // go to 10-17 and rows 18-20 are blanked.
  vt_move_rows(y + n, bottom_margin, y);
  blank_rows(bottom_margin - n + 1, bottom_margin);
  p_.con.con_fast_putc('\r');
}

bool Vt100::csi_one(int n, uint8_t final) {
  Console& con = p_.con;
  // The cursor only where a case needs it (SGR and erasing, the most
  // frequent, do not).
  const auto x = [&con] { return con.con_where_x(); };
  const auto y = [&con] { return con.con_where_y(); };
  switch (final) {
    case '@': vt_shift_cells(x(), y(), x() + at_least_1(n)); return true;
    case 'A': con.con_goto(x(), std::max(y() - at_least_1(n), top_margin)); return true;
    case 'B': con.con_goto(x(), std::min(y() + at_least_1(n), bottom_margin)); return true;
    case 'C': con.con_goto(std::min(x() + at_least_1(n), kCols), y()); return true;
    case 'D': con.con_goto(std::max(x() - at_least_1(n), 1), y()); return true;
    case 'H': con.con_goto(1, std::min(at_least_1(n), lines() - 1)); return true;
    case 'J':
      if (n > 2) return false;
      erase_display(n);
      return true;
    case 'K':
      if (n > 2) return false;
      erase_line(n);
      return true;
    case 'L': insert_lines(n); return true;
    case 'M': delete_lines(n); return true;
    case 'P': vt_shift_cells(x() + at_least_1(n), y(), x()); return true;
    case 'g': return n == 0 || n == 3;
    case 'm':
      if (!p_.settings.vt100) attr = TextVram::kPlainAttr;
      sgr(n);
      return true;
    case 'n':
      if (n == 5) {
        reply("\x1B[0n");
      } else if (n == 6) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "\x1B[%d;%dR", y(), x());
        reply(buf);
      } else {
        return false;
      }
      return true;
    case 'v':
      if (n == 1)
        con.con_set_cursor_form(0);
      else if (n == 0)
        con.con_set_cursor_form(con.cursor_form);
      else
        return false;
      return true;
    default: return false;
  }
}

bool Vt100::csi_bare(uint8_t final) {
  switch (final) {
    case 'H': p_.con.con_goto(1, 1); return true;
    case 'r':
      top_margin = 1;
      bottom_margin = lines() - 1;
      return true;
    case 's': save_cursor(); return true;
    case 'u': restore_cursor(); return true;
    default: return false;
  }
}

bool Vt100::private_mode(int n, uint8_t letter) {
  if (letter != 'h' && letter != 'l') return false;
  const bool on = letter == 'h';
  Settings& s = p_.settings;
  switch (n) {
    case 1: s.cursor = on; return true;
    case 5: s.reverse = on; return true;
    case 6: s.origin = on; return true;
    case 7: s.atwrap = on; return true;
    case 47: alternate_screen(on); return true;
    default: break;
  }
  // The newer numbers are known only with quietesc on; otherwise they are reported as not handled.
  if (!s.quietesc) return false;
  // Today's forms of the same: the alternate screen with the cursor kept
  // (1049) or without (1047), and the cursor shown and hidden.
  switch (n) {
    case 1047: alternate_screen(on); return true;
    case 1049:
      // The cursor is saved before the screen changes and restored after the old one is back.
      if (on) save_cursor();
      alternate_screen(on);
      if (!on) restore_cursor();
      return true;
    case 25:
      p_.con.con_set_cursor_form(on ? p_.con.cursor_form : 0);
      return true;
    default: return false;
  }
}

void Vt100::alternate_screen(bool on) {
  if (on) {
    // The buffer is made at the first switch on and kept for later ones; a switch off with no
    // buffer does nothing.
    if (!alt_) alt_ = std::make_unique<AltScreen>();
    p_.con.con_copy_rows(1, kRows, *alt_, 2);
  } else if (alt_) {
    p_.con.con_copy_rows(1, kRows, *alt_, 1);
  }
}

bool Vt100::console_mode(int n, uint8_t letter) {
  // Mode 1 is accepted with any letter, hence the test before the one for h and l.
  if (n == 1) return true;
  if (letter != 'h' && letter != 'l') return false;
  if (n == 3) {
    p_.settings.lines = letter == 'l' ? 25 : 20;
    p_.con.con_apply_lines();
    return true;
  }
  if (n == 5) {
    // The letters work the other way round from private mode 25: here h hides the cursor and l
    // shows it.
    p_.con.con_set_cursor_form(letter == 'h' ? 0 : p_.con.cursor_form);
    return true;
  }
  return false;
}

}  // namespace tw
