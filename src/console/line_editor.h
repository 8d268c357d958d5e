// The line editor: one line of free text with WordStar-style keys, kanji
// kept whole, horizontal scrolling in a narrow field, history recall, and
// line mode, where received text keeps arriving in the rows above the field.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/input_history.h"
#include "console/line_text.h"

namespace tw {

class Program;

// What the editor asks of subsystems beyond the console. The constructor
// fills them in with the program's own (the serial port, the receive entry,
// the keyboard poll); tests put their own. An empty link does nothing or
// gives nothing.
struct LineEditorLinks {
  std::function<bool()> rx_waiting;              // a received byte is waiting (rs_available)
  std::function<void()> rx_take;                 // rs_get one byte, hand it to rx_line_byte
  std::function<int()> poll_key;                 // kbd_poll: a key or -1
  std::function<bool()> batch_status_row;        // a batch runs and keeps the top row
  std::function<std::string()> home_dir;         // the program's home directory
  std::function<std::string()> log_path_now;     // CTRL+L: the path the log name rule gives now
  std::function<std::string()> log_path_previous;  // CTRL+O: the previous log path
};

class LineEditor {
 public:
  static constexpr int kFullWidth = 78;  // fields this wide and wider never scroll

  explicit LineEditor(Program& p);

  // Edits one line starting empty at the cursor. width > 0: a field of that
  // many columns; width < 0: line mode with a field of -width columns.
  // The text on Return, no value on ESC or CTRL+U.
  std::optional<std::string> line_edit(int width);

  void history_add(std::string_view text, int bell);
  void history_from_screen(int row);
  void history_keep(InputHistory::Block& block, int restore);
  const InputHistory& history() const { return history_; }

  // The row above the line-mode field: a ruler with the first letters of
  // the send and receive code names.
  static std::string line_mode_ruler(int skanji, int rkanji);

  LineEditorLinks links;

 private:
  enum class Outcome { Redraw, RedrawInserted, CursorOnly, Keep, Done, Cancel };

  int read_key();
  int line_mode_key();
  Outcome handle(int key, bool shift);
  Outcome insert(uint8_t b);
  Outcome insert_string(std::string_view s);
  Outcome ctrl_q();
  Outcome step_code(bool shift);
  Outcome shifted_return();
  void redraw(bool inserted);
  void place_cursor();
  void show_cursor();

  Program& p_;
  InputHistory history_;
  LineText text_;
  int field_x_ = 1;
  int field_y_ = 1;
  int width_ = kFullWidth;
  bool line_mode_ = false;
  bool new_search_ = true;
};

}  // namespace tw
