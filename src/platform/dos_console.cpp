#include "platform/dos_console.h"

#include <algorithm>

#include "platform/charset.h"
#include "platform/key_definitions.h"

namespace tw {

namespace {
constexpr int kCols = TextVram::kCols;

// ANSI colour number (bit 0 red, bit 1 green, bit 2 blue) to the PC-9801
// attribute colour field (bit 5 blue, bit 6 red, bit 7 green).
uint8_t ansi_colour(int n) {
  // Red, ANSI 1, gives 2 and so 40h (bit 6); yellow, ANSI 3, gives 2 + 4 = 6 and so C0h.
  const int pc = ((n & 4) ? 1 : 0) | ((n & 1) ? 2 : 0) | ((n & 2) ? 4 : 0);
  return static_cast<uint8_t>(pc << 5);
}
}  // namespace

// The work area may hold column 80 while a wrap is pending; the CRT is given column 79 then, so
// the cursor stays on the row.
void DosConsole::sync_cursor() {
  crt_.cursor_row = work_.cursor_row;
  crt_.cursor_col = std::min<int>(work_.cursor_col, kCols - 1);
}

void DosConsole::set_attr(uint8_t a) { work_.display_attr = a; }

uint16_t DosConsole::pen() const { return static_cast<uint16_t>(work_.display_attr | work_.display_ext << 8); }

// Clamping accepts any numbers from escape sequences, negative ones too, and ends a pending wrap,
// since the column comes out as 79 at most.
void DosConsole::locate(int row, int col) {
  work_.cursor_row = static_cast<uint8_t>(std::clamp(row, 0, screen_rows() - 1));
  work_.cursor_col = static_cast<uint8_t>(std::clamp(col, 0, kCols - 1));
  sync_cursor();
}

void DosConsole::char_mode(int m) { graph_ = (m == 3); }

// Blanks take clear_attr, not the current display attribute. The range excludes to, and an empty
// range changes nothing, as when clear_eol runs with the cursor at column 80.
void DosConsole::clear_cells(int row, int from, int to) {
  for (int c = from; c < to; ++c) {
    vram_.ch(0, row, c) = TextVram::kBlank;
    vram_.at(0, row, c) = work_.clear_attr;
  }
}

void DosConsole::clear_eol() { clear_cells(work_.cursor_row, std::min<int>(work_.cursor_col, kCols), kCols); }

void DosConsole::scroll_up(int top, int bottom) {
  if (top < 0 || bottom >= TextVram::kRows || top > bottom) return;
  auto& chr = vram_.chr;
  auto& atr = vram_.atr;
  const int from = TextVram::index(0, top + 1, 0), to = TextVram::index(0, top, 0);
  const int n = (bottom - top) * kCols;
  // The rows overlap, and a forward copy is right because the text moves towards the start of the
  // planes. With top equal to bottom n is 0 and the row is just cleared.
  std::copy_n(chr.begin() + from, n, chr.begin() + to);
  std::copy_n(atr.begin() + from, n, atr.begin() + to);
  clear_cells(bottom, 0, kCols);
}

void DosConsole::insert_lines(int n) {
  const int top = work_.cursor_row, bottom = work_.scroll_bottom;
  if (top > bottom) return;
  n = std::clamp(n, 1, bottom - top + 1);
  // Runs from the bottom up so that a row is read before it is overwritten. With the cursor on row
  // 5, bottom 10 and n = 2, rows 10 to 7 take rows 8 to 5, then rows 5 and 6 are cleared.
  for (int r = bottom; r >= top + n; --r) {
    std::copy_n(vram_.chr.begin() + TextVram::index(0, r - n, 0), kCols, vram_.chr.begin() + TextVram::index(0, r, 0));
    std::copy_n(vram_.atr.begin() + TextVram::index(0, r - n, 0), kCols, vram_.atr.begin() + TextVram::index(0, r, 0));
  }
  for (int r = top; r < top + n; ++r) clear_cells(r, 0, kCols);
}

void DosConsole::delete_lines(int n) {
  const int top = work_.cursor_row, bottom = work_.scroll_bottom;
  if (top > bottom) return;
  n = std::clamp(n, 1, bottom - top + 1);
  // The reverse of insert_lines, so it runs from the top down: with rows 5 to 10 and n = 2, rows 5
  // to 8 take rows 7 to 10, then rows 9 and 10 are cleared.
  for (int r = top; r + n <= bottom; ++r) {
    std::copy_n(vram_.chr.begin() + TextVram::index(0, r + n, 0), kCols, vram_.chr.begin() + TextVram::index(0, r, 0));
    std::copy_n(vram_.atr.begin() + TextVram::index(0, r + n, 0), kCols, vram_.atr.begin() + TextVram::index(0, r, 0));
  }
  for (int r = bottom - n + 1; r <= bottom; ++r) clear_cells(r, 0, kCols);
}

// Scrolls only from the exact bottom row of the scroll range. Below that range the cursor moves
// down until the last screen row and stays there. The column is kept, as carriage return is a code
// of its own.
void DosConsole::line_feed() {
  if (work_.cursor_row == work_.scroll_bottom) {
    scroll_up(work_.scroll_top, work_.scroll_bottom);
  } else if (work_.cursor_row + 1 < screen_rows()) {
    ++work_.cursor_row;
  }
}

void DosConsole::wrap_if_past_end(int width) {
  // A kanji at column 79 needs 81 columns and wraps whole, so its halves never part over two rows;
  // at column 78 it still fits.
  if (work_.cursor_col + width > kCols) {
    work_.cursor_col = 0;
    line_feed();
  }
}

void DosConsole::glyph(uint16_t word) {
  wrap_if_past_end(1);
  vram_.ch(0, work_.cursor_row, work_.cursor_col) = word;
  vram_.at(0, work_.cursor_row, work_.cursor_col) = pen();
  ++work_.cursor_col;  // may stand at 80: the next character wraps first
}

void DosConsole::kanji(uint8_t s1, uint8_t s2) {
  if (!charset::is_trail(s2)) {
    // The lead is dropped; a control character still acts as one.
    if (s2 < 0x20) control(s2);
    else glyph(s2);
    return;
  }
  wrap_if_past_end(vram_.gaiji.columns(s1, s2));
  const int n = kanji_cells(work_.cursor_row, work_.cursor_col, s1, s2);
  work_.cursor_col = static_cast<uint8_t>(work_.cursor_col + n);
}

// A one-column user-defined character is a left half alone in its cell.
int DosConsole::kanji_cells(int row, int col, uint8_t s1, uint8_t s2) {
  const auto j = charset::to_jis(s1, s2);
  vram_.ch(0, row, col) = charset::vram_left(j.first, j.second);
  vram_.at(0, row, col) = pen();
  if (vram_.gaiji.columns(s1, s2) == 1) return 1;
  vram_.ch(0, row, col + 1) = charset::vram_right(j.first, j.second);
  vram_.at(0, row, col + 1) = pen();
  return 2;
}

void DosConsole::control(uint8_t ch) {
  switch (ch) {
    case 0x07:
      if (on_bell) on_bell();
      break;
    case 0x08:
      if (work_.cursor_col > 0) --work_.cursor_col;
      break;
    case 0x09: {
      // Column 10 goes to 16. The cells passed over are written as spaces in the current
      // attribute, and the stop at column 80 leaves the wrap to the next character.
      const int next = std::min(kCols, (work_.cursor_col / 8 + 1) * 8);
      while (work_.cursor_col < next) glyph(' ');
      break;
    }
    case 0x0A:
      line_feed();
      break;
    case 0x0B:  // cursor up within the scroll range
      if (work_.cursor_row > work_.scroll_top) --work_.cursor_row;
      break;
    case 0x0C:
    case 0x1A:  // clear the scroll range, cursor home
      for (int r = work_.scroll_top; r <= work_.scroll_bottom; ++r) clear_cells(r, 0, kCols);
      work_.cursor_row = work_.scroll_top;
      work_.cursor_col = 0;
      break;
    case 0x0D:
      work_.cursor_col = 0;
      break;
    case 0x1C:
      if (work_.cursor_col < kCols - 1) ++work_.cursor_col;
      break;
    case 0x1D:
      if (work_.cursor_col > 0) --work_.cursor_col;
      break;
    case 0x1E:
      work_.cursor_row = work_.scroll_top;
      work_.cursor_col = 0;
      break;
    case 0x1F:
      if (work_.cursor_row < work_.scroll_bottom) ++work_.cursor_row;
      break;
    default:
      glyph(ch);  // the other codes below 20h are graphic characters
      break;
  }
}

void DosConsole::fast_putc(uint8_t ch) {
  write(ch, true);
  sync_cursor();
}

size_t DosConsole::put_text(std::span<const uint8_t> text) {
  if (esc_ != Esc::None || lead_ >= 0 || work_.cursor_col >= kCols) return 0;
  const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(kCols - work_.cursor_col));
  const int row = work_.cursor_row, col = work_.cursor_col;
  const uint16_t attr = pen();
  for (size_t i = 0; i < n; ++i) {
    vram_.ch(0, row, col + static_cast<int>(i)) = text[i];
    vram_.at(0, row, col + static_cast<int>(i)) = attr;
  }
  work_.cursor_col = static_cast<uint8_t>(col + static_cast<int>(n));
  sync_cursor();
  return n;
}

size_t DosConsole::put_pairs(std::span<const uint8_t> pairs, int row_end) {
  if (esc_ != Esc::None || lead_ >= 0 || graph_) return 0;
  const int row = work_.cursor_row;
  const int end = std::min(row_end, kCols);
  int col = work_.cursor_col;
  size_t n = 0;
  for (; n + 1 < pairs.size(); n += 2) {
    const uint8_t s1 = pairs[n], s2 = pairs[n + 1];
    if (!charset::is_lead(s1) || !charset::is_trail(s2) || col + vram_.gaiji.columns(s1, s2) > end) break;
    col += kanji_cells(row, col, s1, s2);
  }
  if (n == 0) return 0;
  work_.cursor_col = static_cast<uint8_t>(col);
  sync_cursor();
  return n;
}

void DosConsole::putc(uint8_t ch) {
  write(ch, false);
  sync_cursor();
}

void DosConsole::write(uint8_t ch, bool escapes) {
  // The order matters: a byte inside a sequence is a parameter or a command, and the byte after a
  // lead belongs to the pair even when its value would mean something else alone.
  if (esc_ != Esc::None) {
    escape(ch);
    return;
  }
  if (lead_ >= 0) {
    const uint8_t s1 = static_cast<uint8_t>(lead_);
    // Cleared before the pair is drawn, so the next byte starts afresh even when this one is no
    // valid trail.
    lead_ = -1;
    kanji(s1, ch);
    return;
  }
  if (ch == 0x1B && escapes) {
    esc_ = Esc::Start;
    return;
  }
  // ESC gets here only when escapes is false, as from putc, and is then drawn as a glyph.
  if (ch < 0x20 && ch != 0x1B) {
    control(ch);
    return;
  }
  if (!graph_ && charset::is_lead(ch)) {
    lead_ = ch;
    return;
  }
  glyph(ch);
}

void DosConsole::escape(uint8_t ch) {
  switch (esc_) {
    case Esc::Start:
      // The state falls back to None first, so an unknown byte ends the sequence and is swallowed.
      esc_ = Esc::None;
      if (ch == ')') {
        esc_ = Esc::Paren;
      } else if (ch == '[') {
        esc_ = Esc::Csi;
        params_.fill(0);
        nparams_ = 0;
        private_ = false;
      } else if (ch == '=') {
        esc_ = Esc::Locate1;
      } else if (ch == '*') {
        control(0x1A);
      }
      // Other single-character sequences (ESC "0", ESC "1", ...) change
      // nothing on this console.
      break;
    case Esc::Paren:
      esc_ = Esc::None;
      if (ch == '3') graph_ = true;
      if (ch == '0') graph_ = false;
      break;
    case Esc::Locate1:
      // Row and column come as bytes offset by 20h: a space is row 0 and "!" is row 1. locate
      // brings anything out of range back to the screen.
      locate_row_ = ch - 0x20;
      esc_ = Esc::Locate2;
      break;
    case Esc::Locate2:
      esc_ = Esc::None;
      locate(locate_row_, ch - 0x20);
      break;
    case Esc::Csi:
      if (ch >= '0' && ch <= '9') {
        if (nparams_ == 0) nparams_ = 1;
        int& p = params_[nparams_ - 1];
        // The cap keeps a long run of digits from overflowing the int.
        p = std::min(p * 10 + (ch - '0'), 9999);
      } else if (ch == ';') {
        // A leading ';' counts as an empty first parameter, so ";5" gives 0 and 5. The count stops
        // at the size of params_, which keeps the index above in range.
        if (nparams_ == 0) nparams_ = 1;
        if (nparams_ < static_cast<int>(params_.size())) ++nparams_;
      } else if (ch == '>' || ch == '?') {
        private_ = true;
      } else {
        esc_ = Esc::None;
        csi_final(ch);
      }
      break;
    case Esc::None:
      break;
  }
}

void DosConsole::csi_final(uint8_t ch) {
  const int p0 = nparams_ > 0 ? params_[0] : 0;
  // Makes a missing or zero count move one step: ESC [ A and ESC [ 0 A both go up one row.
  const int n = std::max(p0, 1);
  const int row = work_.cursor_row, col = std::min<int>(work_.cursor_col, kCols - 1);
  if (private_) {
    if (ch == 'h' || ch == 'l') {
      const bool set = ch == 'h';
      // 'h' stores 0 and 'l' stores 1, and the DOS key line is drawn while the value is 1, so
      // setting the mode hides the line. Mode 5 is inverted in the same way for the cursor.
      if (p0 == 1) work_.fkey_line = set ? 0 : 1;
      if (p0 == 5) {
        crt_.cursor_shown = !set;
        ++crt_.generation;
      }
    }
    return;
  }
  switch (ch) {
    case 'A': locate(std::max<int>(work_.scroll_top, row - n), col); break;
    case 'B': locate(std::min<int>(work_.scroll_bottom, row + n), col); break;
    case 'C': locate(row, std::min(kCols - 1, col + n)); break;
    case 'D': locate(row, std::max(0, col - n)); break;
    case 'H':
    case 'f': {
      // Parameters count from 1 and locate from 0: ESC [ 5;10 H goes to row 4, column 9, and a
      // missing or zero one means the first.
      const int r = nparams_ > 0 && params_[0] > 0 ? params_[0] : 1;
      const int c = nparams_ > 1 && params_[1] > 0 ? params_[1] : 1;
      locate(r - 1, c - 1);
      break;
    }
    case 'J':
      // 2 clears the scroll range and homes the cursor through the 1Ah code. 0 clears from the
      // cursor and stops at the scroll bottom, so rows below it keep their text.
      if (p0 == 2) control(0x1A);
      else if (p0 == 0) {
        clear_eol();
        for (int r = row + 1; r <= work_.scroll_bottom; ++r) clear_cells(r, 0, kCols);
      }
      break;
    case 'K':
      if (p0 == 0) clear_eol();
      else if (p0 == 1) clear_cells(row, 0, col + 1);
      else if (p0 == 2) clear_cells(row, 0, kCols);
      break;
    case 'm': {
      uint8_t a = work_.display_attr;
      // With no parameters the loop still runs once and reads the 0 that params_ was filled with,
      // so ESC [ m resets the attribute.
      const int count = std::max(nparams_, 1);
      for (int i = 0; i < count; ++i) {
        const int p = params_[i];
        if (p == 0) a = work_.clear_attr;
        else if (p == 2) a &= static_cast<uint8_t>(~attr::kBlink);  // no half brightness here
        else if (p == 4) a |= attr::kUnderline;
        else if (p == 5) a |= attr::kBlink;
        else if (p == 7) a |= attr::kReverse;
        else if (p == 8 || p == 16) a &= static_cast<uint8_t>(~attr::kVisible);
        else if (p >= 30 && p <= 37) a = static_cast<uint8_t>((a & ~attr::kColourMask) | ansi_colour(p - 30));
        else if (p >= 40 && p <= 47) a = static_cast<uint8_t>((a & ~attr::kColourMask) | ansi_colour(p - 40) | attr::kReverse);
      }
      work_.display_attr = a;
      break;
    }
    case 's':
      saved_row_ = row;
      saved_col_ = col;
      break;
    case 'u':
      locate(saved_row_, saved_col_);
      break;
    default:
      break;
  }
}

void DosConsole::draw_dos_fkey_line(const KeyDefinitions& defs, bool shift) {
  const int row = screen_rows() - 1;
  clear_cells(row, 0, kCols);
  for (int i = 0; i < 10; ++i) {
    const auto& rec = defs.record((shift ? 11 : 1) + i);
    // Fields stand 7 columns apart, with a wider gap in the middle: the first five start at 4 to
    // 32, the others at 42 to 70.
    const int col = i < 5 ? i * 7 + 4 : i * 7 + 7;
    // FEh marks a record that carries a label, whose text starts at the byte after it.
    const bool labelled = rec[0] == 0xFE;
    // A label field is 6 cells wide (the label record's 6 bytes); the text
    // stands in the first 5.
    auto text = [&](int k) -> uint8_t { return k >= 5 ? ' ' : (labelled ? rec[1 + k] : rec[k]); };
    for (int k = 0; k < 6; ++k) {
      vram_.at(0, row, col + k) = 0xE5;
      uint8_t b = text(k);
      if (charset::is_lead(b) && charset::is_trail(text(k + 1)) && k + 1 < 5) {
        // A Shift-JIS pair is one kanji over two cells.
        const auto j = charset::to_jis(b, text(k + 1));
        vram_.ch(0, row, col + k) = charset::vram_left(j.first, j.second);
        vram_.ch(0, row, col + k + 1) = charset::vram_right(j.first, j.second);
        vram_.at(0, row, col + k + 1) = 0xE5;
        // The right half is already drawn, so its cell is skipped.
        ++k;
        continue;
      }
      // A control code, or a lead byte without its trail inside the five text cells, is shown as a
      // space.
      if (b < 0x20 || charset::is_lead(b)) b = ' ';
      vram_.ch(0, row, col + k) = b;
    }
  }
}

}  // namespace tw
