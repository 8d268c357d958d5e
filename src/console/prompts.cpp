/*
 * Asks for one line of text, either in a framed box or on an underlined line, as boxtype decides.
 * Both ways borrow the screen: they save the rows they cover, draw over them, let the shared line
 * editor read the text, and then put back rows, attribute and cursor. The result is the editor's
 * own, so an absent value passes through to the caller unchanged. The frame drawing stands apart
 * and restores nothing.
 */
#include "console/prompts.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "console/line_text.h"
#include "core/program.h"

namespace tw {
namespace {

// Graph-mode codes of the frame.
constexpr uint8_t kHorizontal = 0x95;
constexpr uint8_t kVertical = 0x96;
constexpr uint8_t kTopLeft = 0x9C;
constexpr uint8_t kTopRight = 0x9D;
constexpr uint8_t kBottomLeft = 0x9E;
constexpr uint8_t kBottomRight = 0x9F;
constexpr uint8_t kUnderline = 0x08;
constexpr int kHeadingDirMax = 48;

// Cuts s to at most n bytes without splitting a kanji.
std::string cut_text(std::string s, int n) {
  if (n <= 0) return {};
  if (s.size() > static_cast<size_t>(n)) {
    size_t len = static_cast<size_t>(n);
    // When the last byte kept is a kanji's first, it goes too: a limit of 4 on three letters and a
    // kanji gives 3 bytes.
    if (sjis_position(s, len - 1) == 1) --len;
    s.resize(len);
  }
  return s;
}

}  // namespace

void Prompts::ui_draw_box(int x, int y, int width, int height, int type) {
  Console& con = p_.con;
  // The bottom edge is at y + h: y = 10 and height 3 give edges on rows 10 and 12 and sides on row
  // 11.
  const int h = height - 1;
  con.con_goto(x, y);
  con.con_putc(' ');
  if (type < 2) {
    con.con_char_mode(3);
    con.con_goto(x, y);
    con.con_putc(kTopLeft);
    for (int i = 0; i < width - 2; ++i) con.con_putc(kHorizontal);
    con.con_putc(kTopRight);
    for (int r = y + 1; r <= y + h - 1; ++r) {
      con.con_goto(x, r);
      con.con_putc(kVertical);
      con.con_goto(x + width - 1, r);
      con.con_putc(kVertical);
    }
    con.con_goto(x, y + h);
    con.con_putc(kBottomLeft);
    for (int i = 0; i < width - 2; ++i) con.con_putc(kHorizontal);
    con.con_putc(kBottomRight);
    // Back to mode 0 before returning, or the caller's text would be drawn as graph codes.
    con.con_char_mode(0);
    return;
  }
  con.con_set_reverse(4);
  con.con_goto(x, y);
  for (int i = 0; i < width; ++i) con.con_putc(' ');
  for (int r = y + 1; r <= y + h - 1; ++r) {
    con.con_goto(x, r);
    con.con_putc(' ');
    con.con_goto(x + width - 1, r);
    con.con_putc(' ');
  }
  con.con_goto(x, y + h);
  for (int i = 0; i < width; ++i) con.con_putc(' ');
}

std::optional<std::string> Prompts::ui_prompt(int x, int y, std::string_view title,
                                              std::optional<std::string_view> hint, int width) {
  Console& con = p_.con;
  const Settings& s = p_.settings;
  // Keeps the three rows inside the window set below: with 25 lines y is at most 22, and the box
  // ends on row 24.
  y = std::min(y, static_cast<int>(s.lines) - 3);
  if (s.boxtype == 0) {
    std::string text(title);
    if (hint) text.append(" - ").append(*hint);
    text.append(" : ");
    return ui_prompt_line(text);
  }
  con.con_set_cursor_form(0);
  // Taken before the window changes, because these are the values put back at the end. The cursor
  // is stacked around the change for the same reason.
  const ConsoleInfo info = con.con_get_info();
  con.con_cursor_stack(0);
  con.con_set_window(1, s.lines - 1);
  con.con_cursor_stack(1);

  std::string heading(title);
  heading.append(" <").append(cut_text(p_.m.files.current_dir(), kHeadingDirMax)).append(">");
  // The cut leaves room for the corner and the blanks around the heading; a long directory may
  // lose its closing bracket here.
  heading = cut_text(heading, width - 4);

  con.con_set_attr(static_cast<uint8_t>(s.lowvideo));
  std::array<uint16_t, kBoxRows * 80 * 2> saved{};
  con.con_copy_rows(y, y + kBoxRows - 1, saved, 2);
  ui_draw_box(x, y, width + 3, kBoxRows, s.boxtype);
  con.con_goto(x + 2, y);
  con.con_cputs(" " + heading + " ");
  if (hint) {
    con.con_goto(x + width - static_cast<int>(hint->size()) - 2, y + 2);
    con.con_cputs(" " + std::string(*hint) + " ");
  }
  con.con_normal_attr();
  con.con_goto(x + 1, y + 1);
  // The box is width + 3 columns wide, so width + 1 remain between its sides, and all of them are
  // cleared for the editor.
  con.con_cputs(std::string(static_cast<size_t>(std::max(width + 1, 0)), ' '));
  con.con_goto(x + 1, y + 1);

  std::optional<std::string> result = p_.editor.line_edit(width);

  con.con_copy_rows(y, y + kBoxRows - 1, saved, 1);
  // The window comes before the cursor, as the saved column and row were measured inside the old
  // window.
  con.con_set_window(info.top, info.bottom);
  con.con_goto(info.cursor_x, info.cursor_y);
  con.con_set_attr(info.attr);
  return result;
}

std::optional<std::string> Prompts::ui_prompt_line(std::string_view prompt) {
  Console& con = p_.con;
  const int x = con.con_where_x();
  const int y = con.con_where_y();
  con.con_set_cursor_form(0);
  int row = y;
  int back = y;
  // In the middle of a line the prompt takes the next row. On the window's last row the line feed
  // scrolls instead: with 24 rows and y = 24 the prompt stays on 24, and the old line, now on 23,
  // gets the cursor back.
  if (x > 1) {
    const int last = con.con_window_bottom() - con.con_window_top() + 1;
    con.con_fast_putc('\n');
    if (y >= last) back = y - 1;
    else row = y + 1;
  }
  const int abs_row = con.con_window_top() + row - 1;
  std::array<uint16_t, 80 * 2> saved{};
  // Saved after the line feed, so that the rows put back are those of the scrolled screen.
  con.con_copy_rows(abs_row, abs_row, saved, 2);
  con.con_attr_stack(0);
  con.con_set_attr(static_cast<uint8_t>(p_.settings.lowvideo | kUnderline));
  con.con_goto(1, row);
  con.con_cputs(std::string(80, ' '));
  con.con_putc('\r');
  con.con_cputs(prompt);
  const int room = kPlainLineWidth - static_cast<int>(prompt.size());
  // A prompt of 78 bytes or more would leave zero or a negative width, and a negative one selects
  // the editor's line mode.
  std::optional<std::string> result = p_.editor.line_edit(std::max(room, 1));
  con.con_copy_rows(abs_row, abs_row, saved, 1);
  con.con_attr_stack(1);
  con.con_goto(x, back);
  return result;
}

}  // namespace tw
