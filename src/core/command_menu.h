// The one-key command menu: the menu window over the top twelve rows with its
// status bar, the command keys and the questions they ask, the quit flow,
// line mode and the label list of the default batch file.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

class Program;

class CommandMenu {
 public:
  static constexpr int kWindowRows = 12;  // menu rows 1-11 and the status bar
  static constexpr int kWindowWords = 2 * kWindowRows * 80;
  static constexpr uint8_t kBlankAttr = 0xE1;
  static constexpr int kCtrlQ = 0x11;
  static constexpr int kFirstUserFkeyCode = 0xA1;  // codes of keys defined with fkey
  static constexpr int kLastUserFkeyCode = 0xDF;
  static constexpr int kHangUpPauseMs = 1000;
  static constexpr int kBreakMs = 300;

  explicit CommandMenu(Program& p) : p_(p) {}

  // show 1: from the menu key, with the window; 0: one typed-ahead command.
  void command_menu(int show);
  // 1 swaps the window in, 0 swaps it out again.
  void menu_window(int open);
  void menu_help();
  // con_apply_lines for a changed `lines`, on the terminal's screen also
  // while the window is shown.
  void apply_lines();
  void line_mode();
  void batch_list();

  bool window_shown() const { return shown_; }
  int last_command_key() const { return last_key_; }

 private:
  int read_key();
  void run_command(int key);
  void auto_login();
  void close_window();
  void status_bar();
  void menu_line();
  void batch_command();
  void call_command();
  void on_hook();
  void quit();
  void quit_at_once();
  void text_upload();
  void send_typed_ahead();
  void line_command();
  void toggle_lines();

  Program& p_;
  std::array<uint16_t, kWindowWords> buffer_{};
  bool buffer_used_ = false;
  bool shown_ = false;
  bool first_menu_ = true;
  int menu_x_ = 1, menu_y_ = 1;
  int term_x_ = 1, term_y_ = 1;
  int last_key_ = 0;
};

}  // namespace tw
