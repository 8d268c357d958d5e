#include "console/pick_list.h"

#include <algorithm>

#include "console/key_codes.h"
#include "core/program.h"
#include "platform/control_codes.h"

namespace tw {
namespace {

using keycode::kUp, keycode::kDown, keycode::kRollDown, keycode::kRollUp;
constexpr int kReturn = 0x0D;
constexpr int kFirstRow = 2;

}  // namespace

std::string PickList::pick_list(int n, std::string_view text) {
  if (n < 0) {
    lines_.clear();
    return {};
  }
  if (n == 0) {
    // The line end goes; a text without one loses its last character, as
    // the caller's lines always end in one.
    const size_t len = std::min(text.size(), kMaxLine);
    // A long line is cut to 80 bytes before its last one goes, so 79 remain; "abc\n" gives "abc".
    lines_.emplace_back(text.substr(0, len == 0 ? 0 : len - 1));
    return {};
  }
  if (lines_.empty()) return {};
  return show(n);
}

void PickList::write_row(int row, size_t line) {
  Console& con = p_.con;
  const int abs0 = con.con_window_top() + row - 2;  // 0-based row of the page
  con.con_fill_attr_rows(abs0, abs0, static_cast<uint8_t>(p_.settings.scrlvideo));
  con.con_goto(1, row);
  con.con_cputs(" " + lines_[line]);
}

// Counts page rows from 1, where write_row's fill counts from 0: with the window at 1, row 2 is 2
// here and 1 there.
void PickList::reverse_row(int row) { p_.con.vram_toggle_reverse(1, p_.con.con_window_top() + row - 1, 80); }

std::string PickList::show(int n) {
  Console& con = p_.con;
  const size_t count = lines_.size();
  size_t top = 0;  // line at row 2
  const auto shown = [&] { return std::min(count - top, static_cast<size_t>(n)); };
  for (size_t i = 0; i < shown(); ++i) write_row(kFirstRow + static_cast<int>(i), i);
  int sel = kFirstRow;
  while (true) {
    reverse_row(sel);
    int k = con.con_getkey();
    // The bar is taken off before any scrolling, or the reversed cells would move with the text.
    reverse_row(sel);
    if (k == kUp) {
      if (sel > kFirstRow) {
        --sel;
        continue;
      }
      // At the edge the bar stays where it is and the list moves one line under it.
      k = kRollDown;
    } else if (k == kDown) {
      // Rows below the last line hold nothing to choose.
      const int last_row = kFirstRow + static_cast<int>(shown()) - 1;
      if (sel < last_row) {
        ++sel;
        continue;
      }
      k = kRollUp;
    }
    if (k == kRollDown) {
      if (top > 0) {
        --top;
        con.con_goto(1, kFirstRow);
        con.con_insert_line();
        write_row(kFirstRow, top);
      }
    } else if (k == kRollUp) {
      // With n = 10 and 12 lines, top stops at 2, and the row filled at the bottom is 11 with line
      // top + 9.
      if (top + n < count) {
        ++top;
        con.con_goto(1, kFirstRow);
        con.con_delete_line();
        write_row(kFirstRow + n - 1, top + n - 1);
      }
    } else if (k == kEsc || k == 'Q' || k == 'q') {
      return {};
    } else if (k == kReturn) {
      // Puts the bar back, so the chosen line stays marked on the screen after the return.
      reverse_row(sel);
      return lines_[top + static_cast<size_t>(sel - kFirstRow)];
    }
  }
}

}  // namespace tw
