// The window model of the console: screen mode, scroll range, cursor,
// attribute and its bits, the attribute and cursor stacks, the cursor form and
// the screen height.
#include <algorithm>

#include "console/console.h"
#include "core/program.h"

namespace tw {

namespace {
constexpr uint8_t kCursorFormCommand = 0x4B;
constexpr uint16_t kGdcCommandPort = 0x62;
constexpr uint16_t kGdcParamPort = 0x60;
constexpr uint16_t kFormTopMask = 0x7C;  // bits 2-6 of the descriptor
constexpr int kLowRowsFirst = 20;        // rows 20-25 are cleared when the height changes
constexpr int kLowRowsCells = 480;
}  // namespace

Console::Console(Program& p) : p_(p) {}

// With four slots holding A B C D, pushing E leaves A C D E.
template <typename T>
void Console::Stack<T>::push(T v) {
  if (count == kStackSlots) {
    // Full: the oldest entry stays, slot 1 is dropped.
    slot[1] = slot[2];
    slot[2] = slot[3];
    count = kStackSlots - 1;
  }
  slot[count++] = v;
}

// An empty stack hands out slot 0 without lowering count, so extra pops repeat the oldest entry.
template <typename T>
T Console::Stack<T>::pop() {
  if (count == 0) return slot[0];
  return slot[--count];
}

// Bit 0 of flags picks 20 rows over 25, bit 1 picks 40 columns over 80; a negative value repeats
// the last mode. Attribute, window and cursor are all reset, so a caller that wants them back must
// read them first.
void Console::con_set_mode(int flags) {
  if (flags < 0) flags = last_mode_flags_;
  last_mode_flags_ = flags;
  Machine& m = p_.m;
  p_.fep.fepctl_suspend();
  m.crt_set_mode(static_cast<uint8_t>(flags));
  m.work.rows25 = (flags & 1) ? 0 : 1;
  p_.fep.fepctl_resume();
  info_.attr = info_.normal_attr = m.work.clear_attr;
  info_.mode = static_cast<uint8_t>(flags);
  info_.height = (flags & 1) ? 20 : 25;
  info_.width = (flags & 2) ? 40 : 80;
  info_.left = 1;
  info_.right = kCols;
  info_.top = 1;
  info_.bottom = info_.height;
  info_.cursor_x = info_.cursor_y = 1;
  con_set_window(1, info_.height);
}

// A value of 0 or less keeps that edge as it is.
void Console::con_set_window(int top, int bottom) {
  if (top > 0) info_.top = static_cast<uint8_t>(top);
  if (bottom > 0) info_.bottom = static_cast<uint8_t>(bottom);
  p_.m.work.scroll_top = static_cast<uint8_t>(info_.top - 1);
  p_.m.work.scroll_bottom = static_cast<uint8_t>(info_.bottom - 1);
  con_goto(1, 1);
}

// y counts from the window's top, x from the screen's left edge: with the window's top at row 5,
// con_goto(1, 1) asks locate for row 4, column 0.
void Console::con_goto(int x, int y) { p_.m.console.locate(y - 1 + p_.m.work.scroll_top, x - 1); }

int Console::con_where_x() const { return p_.m.work.cursor_col + 1; }

int Console::con_where_y() const { return p_.m.work.cursor_row + 1 - p_.m.work.scroll_top; }

ConsoleInfo Console::con_get_info() {
  // Console escape sequences move the range and the cursor behind our back.
  info_.top = static_cast<uint8_t>(p_.m.work.scroll_top + 1);
  info_.bottom = static_cast<uint8_t>(p_.m.work.scroll_bottom + 1);
  info_.cursor_x = static_cast<uint8_t>(con_where_x());
  info_.cursor_y = static_cast<uint8_t>(con_where_y());
  return info_;
}

void Console::con_clear_eol() { p_.m.console.clear_eol(); }

void Console::con_clear_window() {
  for (int row = info_.bottom; row >= info_.top; --row) {
    con_goto(1, row - info_.top + 1);
    con_clear_eol();
  }
}

void Console::con_insert_line() { p_.m.console.insert_lines(1); }

void Console::con_delete_line() { p_.m.console.delete_lines(1); }

void Console::con_set_attr(uint8_t a) {
  info_.attr = a;
  p_.m.console.set_attr(a);
}

void Console::con_normal_attr() { con_set_attr(info_.normal_attr); }

// v is not masked, so it must consist of the mask's own bits or it would change others. Attribute
// 0xE1 with mask 0xE0 and v 0x40 gives 0x41.
void Console::replace_attr_bits(uint8_t mask, uint8_t v) {
  con_set_attr(static_cast<uint8_t>((info_.attr & ~mask) | v));
}

void Console::con_set_blink(uint8_t v) { replace_attr_bits(attr::kBlink, v); }
void Console::con_set_reverse(uint8_t v) { replace_attr_bits(attr::kReverse, v); }
void Console::con_set_underline(uint8_t v) { replace_attr_bits(attr::kUnderline, v); }
void Console::con_set_vline(uint8_t v) { replace_attr_bits(attr::kVLine, v); }
void Console::con_set_colour(uint8_t v) { replace_attr_bits(attr::kColourMask, v); }

// info_.attr is left alone, so replace_attr_bits still starts from the attribute recorded before.
void Console::con_put_attr_raw(uint8_t a) { p_.m.console.set_attr(a); }

uint8_t Console::con_dos_attr() const { return p_.m.work.display_attr; }

void Console::con_attr_stack(int pop) {
  if (pop == 0) {
    attr_stack_.push(info_.attr);
  } else {
    con_set_attr(attr_stack_.pop());
  }
}

void Console::con_cursor_stack(int pop) {
  if (pop == 0) {
    cursor_stack_.push(CursorPos{con_where_x(), con_where_y()});
  } else {
    const CursorPos c = cursor_stack_.pop();
    con_goto(c.x, c.y);
  }
}

void Console::con_set_cursor_form(uint16_t d) {
  const int last = con_sense_lines() == 20 ? 19 : 15;  // last raster line of a cell
  const int top = std::min<int>((d >> 2) & 0x1F, last);
  int rate = (d >> 7) & 0x1F;
  if (rate == 0) rate = 12;
  Machine& m = p_.m;
  m.gdc_out(kGdcCommandPort, kCursorFormCommand);
  m.gdc_out(kGdcParamPort, static_cast<uint8_t>(last | (d & 1) * 0x80));
  m.gdc_out(kGdcParamPort, static_cast<uint8_t>(top | ((d >> 1) & 1) * 0x20 | (rate & 3) * 0x40));
  m.gdc_out(kGdcParamPort, static_cast<uint8_t>((rate >> 2) | last * 8));
}

int Console::con_sense_lines() const { return (p_.m.crt_mode() & 1) ? 20 : 25; }

bool Console::con_terminal_short() const {
  const int rows = p_.m.host().terminal_rows();
  return rows > 20 && rows < kMaxRows;
}

// There is one saved value, so pairs do not nest: a second save overwrites the first. Restoring
// ignores n.
void Console::con_switch_lines(int restore, int n) {
  uint16_t& lines = p_.settings.lines;
  if (restore == 0) {
    saved_lines_ = lines;
    lines = static_cast<uint16_t>(n);
  } else {
    lines = saved_lines_;
  }
  con_set_mode(lines == 25 ? 0 : 1);
}

void Console::move_rows_up(int from_first, int from_last, int to_first) {
  from_first = std::max(from_first, 1);
  from_last = std::min(from_last, kMaxRows);
  if (from_first > from_last || to_first < 1 || to_first > from_first) return;
  const int n = (from_last - from_first + 1) * kCols;
  const int from = TextVram::index(0, from_first - 1, 0), to = TextVram::index(0, to_first - 1, 0);
  auto& vram = p_.m.vram;
  // The target starts no lower than the source, so copying forward reads a cell before overwriting
  // it.
  std::copy_n(vram.chr.begin() + from, n, vram.chr.begin() + to);
  std::copy_n(vram.atr.begin() + from, n, vram.atr.begin() + to);
}

void Console::con_apply_lines() {
  const int x = con_where_x();
  int y = con_where_y();
  int top = con_window_top(), bottom = con_window_bottom();
  const int rows = con_sense_lines();
  const int lines = p_.settings.lines;
  if (lines == rows) return;

  if (hooks.scroll_margins && hooks.set_scroll_margins) {
    auto [mtop, mbottom] = hooks.scroll_margins();
    if (mtop >= mbottom) mtop = mbottom - 1;
    if (mbottom == rows - 1 || mbottom >= lines) mbottom = lines - 1;
    hooks.set_scroll_margins(mtop, mbottom);
  }
  if (top >= lines) top = lines - 1;
  if (bottom == rows - 1 || bottom >= lines) bottom = lines - 1;
  if (y > bottom) {
    // Keep the cursor's row on the screen: the rows above it move up.
    move_rows_up(top + y - bottom, y, top);
    y = bottom;
  }
  cursor_form = static_cast<uint16_t>((cursor_form & ~kFormTopMask) | ((lines == 20 ? 16 : 12) << 2));
  auto& vram = p_.m.vram;
  const int first = TextVram::index(0, kLowRowsFirst - 1, 0);
  std::fill_n(vram.chr.begin() + first, kLowRowsCells, TextVram::kBlank);
  std::fill_n(vram.atr.begin() + first, kLowRowsCells, TextVram::kPlainAttr);

  con_set_mode(lines == 25 ? 0 : 1);
  con_set_window(top, bottom);
  con_goto(x, y);
  if (hooks.redraw_fkey_line) hooks.redraw_fkey_line();
  con_set_cursor_form(cursor_form);
}

}  // namespace tw
