// The scroll-back viewer: the kept text in a window at the top of the
// screen (the second text page, shown through a split display) while the
// terminal goes on below it; its keys, the Find box and search both ways,
// marks, writing a marked stretch to the session log, copying the window
// onto the terminal screen.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/key_codes.h"

namespace tw {

class Program;

class ScrollViewer {
 public:
  static constexpr uint8_t kLineEndMark = 0x1F;
  static constexpr uint8_t kLineEndAttr = 0xA1;
  static constexpr uint8_t kStatusFill = 0x95;  // horizontal line
  static constexpr int kMaxLineBytes = 81;
  // The viewer's own control keys beside the console's key codes.
  static constexpr int kPageDownKey = 0x03;  // CTRL+C, or the next find
  static constexpr int kEucKey = 0x0B;       // CTRL+K
  static constexpr int kPageUpKey = 0x12;    // CTRL+R, or the find before
  static constexpr int kFindBackKey = 0x1C;
  static constexpr int kFindForwardKey = 0x1E;

  explicit ScrollViewer(Program& p) : p_(p) {}
  ScrollViewer(const ScrollViewer&) = delete;
  ScrollViewer& operator=(const ScrollViewer&) = delete;

  bool is_open() const { return open_; }
  // ROLL UP or ROLL DOWN: 1 when the viewer is now open.
  int viewer_open_key(int key);
  // Every key while open: 1 to stay open, 0 once closed.
  int viewer_key(int key);
  // height lines from pos, and the status line.
  void viewer_draw(uint32_t pos);

  int cursor_row() const { return cursor_row_; }
  uint32_t cursor_pos() const { return cursor_pos_; }
  uint32_t bottom_pos() const { return bottom_pos_; }
  const std::string& find_text() const { return find_text_; }
  bool euc_view() const { return euc_view_; }

 private:
  // One row of the key table: up to three keys, the SHIFT state, what they do.
  struct KeyAction {
    std::array<int, 3> keys;
    keycode::ShiftState shift;
    void (*act)(ScrollViewer&);
  };
  static const KeyAction kKeys[];

  bool finding() const { return !find_text_.empty(); }
  int height() const;
  int lines() const;
  bool shift_held() const;
  void split();
  void unsplit();
  void close(bool copy);
  void key(int k, bool shift);
  void to_newest_page();
  void to_oldest();
  void grow();
  void shrink();
  void toggle_euc();
  void toggle_crkline();
  void toggle_bsstop();
  void show_help();
  void redraw();
  void page_down();
  void page_up();
  void lines_down(int n);
  void lines_up(int n);
  void cursor_down();
  void cursor_up();
  void go_to_mark(int n);
  void set_mark(int n);
  bool prompt_find();
  void find(bool forward);
  void write_to_log();
  void copy_to_terminal();
  void draw_status();
  void mark_cursor_cell();
  void move_cursor_row(int row);
  void cell(int row, int col, uint16_t chr, uint8_t attr);
  void status_text(int col, std::string_view sjis_text);
  void flip_reverse(int row, int col);
  int draw_byte(int row, int col, uint32_t& p, uint32_t& left);
  void areas_for_prompt(int box_row);

  Program& p_;
  bool open_ = false;
  bool prefix_ = false;  // 0FFh came: the next code is the key
  int cursor_row_ = 1;
  int marked_row_ = 0;  // row whose first cell is flipped (0 none)
  uint32_t cursor_pos_ = 0;
  std::array<uint32_t, 26> row_start_{};  // where each drawn row began
  uint32_t bottom_pos_ = 0;
  std::string find_text_;
  bool euc_view_ = false;
  uint8_t attr_ = 0x81;
};

}  // namespace tw
