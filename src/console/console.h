// The text console: every screen and keyboard access of the program. It keeps
// the window model (scroll range, attribute, cursor), the four output paths,
// row copies and snapshots, the typeahead keys and the attribute and cursor
// stacks, over the machine's text VRAM, CRT, DOS console and keyboard.
#pragma once
#include <array>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "console/sjis_text.h"
#include "platform/text_vram.h"

namespace tw {

class Program;

// The window state in its field order; rows and columns count from 1, the
// cursor row from the top of the scroll range.
struct ConsoleInfo {
  uint8_t left = 1;
  uint8_t top = 1;
  uint8_t right = 80;
  uint8_t bottom = 25;
  uint8_t attr = 0xE1;         // current attribute
  uint8_t normal_attr = 0xE1;  // attribute of con_normal_attr
  uint8_t mode = 0;            // flags last given to con_set_mode
  uint8_t height = 25;
  uint8_t width = 80;
  uint8_t cursor_x = 1;
  uint8_t cursor_y = 1;
};

// What the console calls in modules built on top of it. An empty hook is
// skipped (message_box falls back to a plain line on the fast path).
struct ConsoleHooks {
  // Redraws the program's function-key line (the messages module).
  std::function<void()> redraw_fkey_line;
  // The emulator's scroll margins, rows counted from 1: read and write.
  std::function<std::pair<int, int>()> scroll_margins;
  std::function<void(int top, int bottom)> set_scroll_margins;
  // Shows a text in the message box (the messages module).
  std::function<void(std::string_view)> message_box;
};

class Console {
 public:
  static constexpr int kCols = 80;
  static constexpr int kMaxRows = 25;
  static constexpr size_t kFormatBufferSize = 619;  // 618 characters and the NUL
  static constexpr size_t kTypeaheadMax = 127;
  static constexpr int kStackSlots = 4;
  static constexpr int kSnapshotsHeld = 2;
  static constexpr int kSnapshotWords = 2 * kMaxRows * kCols;  // 8000 bytes: both planes
  static constexpr uint16_t kDefaultCursorForm = 0x0021;  // blinking lower-half block
  using Snapshot = std::array<uint16_t, kSnapshotWords>;

  explicit Console(Program& p);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  ConsoleHooks hooks;
  // The cursor descriptor in force: bit 0 shown, bit 1 steady, bits 2-6 top
  // raster line, bits 7-11 blink rate (0 = 12). The cursor command sets it.
  uint16_t cursor_form = kDefaultCursorForm;
  // How many snapshot blocks far memory can hold at once; fewer stand for a
  // machine short of memory.
  int far_blocks = kSnapshotsHeld;

  // --- window, cursor and attribute ---
  // flags bit 0 = 20 rows, bit 1 = 40 columns; -1 = the flags given last.
  void con_set_mode(int flags);
  // An edge <= 0 stays; the cursor goes to the top left of the window.
  void con_set_window(int top, int bottom);
  int con_window_top() const { return info_.top; }
  int con_window_bottom() const { return info_.bottom; }
  void con_goto(int x, int y);  // y counted from the window top
  int con_where_x() const;
  int con_where_y() const;
  ConsoleInfo con_get_info();
  void con_clear_eol();
  void con_clear_window();
  void con_insert_line();
  void con_delete_line();
  void con_set_attr(uint8_t a);
  void con_normal_attr();
  // Each replaces its bits of the current attribute with v (v holds the bits
  // in place: con_set_reverse(4) turns reverse on).
  void con_set_blink(uint8_t v);
  void con_set_reverse(uint8_t v);
  void con_set_underline(uint8_t v);
  void con_set_vline(uint8_t v);
  void con_set_colour(uint8_t v);
  void con_put_attr_raw(uint8_t a);  // MS-DOS's attribute only
  uint8_t con_dos_attr() const;
  void con_attr_stack(int pop);    // 0 push, 1 pop
  void con_cursor_stack(int pop);  // 0 push, 1 pop
  void con_set_cursor_form(uint16_t d);
  int con_sense_lines() const;
  // The user's terminal has room for the 20-row mode but not for 25 rows.
  bool con_terminal_short() const;
  void con_switch_lines(int restore, int n);
  void con_apply_lines();

  // --- output ---
  // Fast path (INT 29h).
  void con_fast_putc(uint8_t ch);
  // con_fast_putc for plain text (20h-7Eh) up to the end of the cursor's
  // row, in one go where nothing is drawn differently; returns how many bytes
  // were written (0: go byte by byte).
  size_t con_fast_text(std::span<const uint8_t> text);
  // con_fast_putc for Shift-JIS pairs, two bytes each, as many whole pairs as
  // end by column row_end (80 at most) of the cursor's row, two cells each;
  // returns how many bytes were written (0: go byte by byte).
  size_t con_fast_pairs(std::span<const uint8_t> pairs, int row_end);
  int con_puts(std::string_view s);
  int con_printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // Console path (INT DCh).
  void con_putc(uint8_t ch);
  int con_cputs(std::string_view s);
  int con_cprintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void con_char_mode(int m);  // 3 graph, 0 kanji
  // Direct writer into page 0: 0-based column and row; a byte offset.
  void vram_locate(int x, int y);
  // With no s, 80 spaces.
  void vram_write_string(int offset, std::optional<std::string_view> s, uint16_t attr);
  void vram_putc(uint8_t ch);
  // The attribute word the direct writer gives each cell (status-line code).
  void vram_set_attr(uint16_t attr) { vram_attr_ = attr; }
  // Echo writer at the system cursor.
  void vram_echo_putc(uint8_t ch);
  void vram_echo_puts(std::string_view s);

  // --- screen memory and rows ---
  // 0-based row (25 and above: page 1) as Shift-JIS text, trailing blanks
  // cut; the buffer is shared and overwritten by the next call.
  const std::string& vram_read_row(int row);
  // Rows first..last (1-based) of page 0 and a buffer of all their character
  // words followed by all their attribute words. mode 2 screen to buffer,
  // 1 buffer to screen, 0 swap; +4 leaves the attribute plane alone. With
  // no buffer, modes 0 and 1 clear the window.
  void con_copy_rows(int first, int last, std::span<uint16_t> buffer, int mode);
  void con_fill_attr_rows(int first, int last, uint8_t attr);  // 0-based rows
  void vram_toggle_reverse(int x, int y, int n);               // 1-based, runs on
  void vram_set_blink(int x, int y, int n, int on);
  void con_snapshot(int pop);  // 0 push rows 1-25, 1 pop
  int snapshot_depth() const { return snap_depth_; }

  // --- keyboard ---
  int con_getkey();
  void con_ungetkey(int k) { pushed_key_ = k; }
  int con_read_command_key();
  void con_stuff_keys(std::string_view s);
  void con_clear_stuffed();
  int con_peek_stuffed() const;
  int kbd_group_state(int group, uint8_t mask) const;
  int kbd_fkey_held() const;

 private:
  struct CursorPos {
    int x = 1;
    int y = 1;
  };
  template <typename T>
  struct Stack {
    std::array<T, kStackSlots> slot{};
    int count = 0;
    void push(T v);
    T pop();
  };

  void replace_attr_bits(uint8_t mask, uint8_t v);
  void move_rows_up(int from_first, int from_last, int to_first);
  void fast_backslash();
  void console_backslash();
  void vram_put_word(uint16_t chr, bool attr_too);
  void vram_put_attr();
  void echo_cell(int& offset, uint16_t word);
  int format_out(bool fast, const char* fmt, va_list ap) __attribute__((format(printf, 3, 0)));

  Program& p_;
  ConsoleInfo info_;
  int last_mode_flags_ = 0;
  uint16_t saved_lines_ = 25;

  Stack<uint8_t> attr_stack_;
  Stack<CursorPos> cursor_stack_;

  // Pending lead byte of each output path (-1 none); no path sees another's.
  int fast_lead_ = -1;
  int con_lead_ = -1;
  int vram_lead_ = -1;
  int echo_lead_ = -1;

  // Direct writer: character and attribute word positions, attribute word.
  int vram_chr_pos_ = 0;
  int vram_atr_pos_ = 0;
  uint16_t vram_attr_ = TextVram::kPlainAttr;

  std::array<char, kFormatBufferSize> format_{};
  std::string row_text_;

  std::array<std::unique_ptr<Snapshot>, kSnapshotsHeld> snapshots_;
  int snap_depth_ = -1;

  int pushed_key_ = -1;
  std::string typeahead_;
  size_t typeahead_pos_ = 0;
};

}  // namespace tw
