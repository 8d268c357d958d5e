#include "core/command_menu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "batch/batch_file.h"
#include "batch/batch_prompt.h"
#include "commands/settings.h"
#include "console/key_codes.h"
#include "core/program.h"
#include "platform/charset.h"
#include "platform/control_codes.h"
#include "platform/dos_files.h"
#include "platform/encoding.h"

namespace tw {
namespace {

constexpr std::string_view kMenuLine =
    N_("A:uto, B:atch, C:all, D:os, E:ditor, H:elp, I:nfo, L:og, M:acro, O:nhook, Q:uit,R:b, T:ext, "
    "X:file, 0:clrscr, 1:ledit, +:break, ?:menu,       [ESC]:main window.");

constexpr std::array<std::string_view, 9> kMenuHelp{
    N_("A:uto .... 自動ログイン [f.1]       E:ditor .. エディタ [f.4]"),
    N_("B:atch ... バッチコマンド [S-f.3]   T:ext .... 文書送信 [f.3]"),
    N_("C:all .... バッチ呼出 [f.2]         X:file ... ファイル転送"),
    N_("L:og ..... ログ [f.5]               R:b ...... RB5(for PCVAN, JPH)"),
    N_("O:nhook .. 切断 [S-f.1]             +: ....... ブレーク送出 [S-f.2]"),
    N_("D:os ..... ＭＳ−ＤＯＳ [S-f.4]     0: ....... 画面消去"),
    N_("M:acro ... マクロ一覧               1:line ... 一行編集 [INS]/[S-INS]"),
    N_("H:elp .... ヘルプ [HELP]            I:nfo .... システム情報"),
    N_("Q:uit .... ＱＸを終わる         [ESC]: ....... 通信画面に戻る"),
};

constexpr int kCallPromptX = 17, kCallPromptY = 10, kCallWidth = 48;
constexpr int kSendPromptX = 33, kSendPromptY = 17, kSendWidth = 32;
constexpr int kLineModeWidth = -78;  // line mode of the line editor
constexpr int kBatchListRows = 10;
constexpr int kCommandEchoFirst = 0x20, kCommandEchoLast = 0x7E;


// A code without a name shows as a blank, which keeps the width of the status bar and the ruler.
char code_letter(int code) {
  const std::string_view name = kanji_code_name(code);
  return name.empty() ? ' ' : name[0];
}

}  // namespace

void CommandMenu::command_menu(int show) {
  Console& con = p_.con;
  if (show) {
    menu_window(1);
    if (first_menu_) {
      p_.sysinfo.show_banner();
      p_.sysinfo.show_system_info();
      first_menu_ = false;
    }
    if (p_.settings.novice) menu_help();
  }
  for (;;) {
    p_.scroll.scroll_keep();
    p_.batch.batch_abort = false;
    if (!p_.bg_redial.active()) p_.access.update_live_display();
    int key;
    if (shown_) {
      con.con_set_attr(static_cast<uint8_t>(p_.settings.lowvideo));
      con.con_puts("*");
      key = read_key();
      if (key >= kCommandEchoFirst && key <= kCommandEchoLast) con.con_fast_putc(static_cast<uint8_t>(key));
      con.con_puts("\n");
    } else {
      key = con.con_read_command_key();
    }
    run_command(ascii_upper(key));
    if (!shown_) return;
  }
}

int CommandMenu::read_key() {
  p_.fep.fepctl_suspend();
  int key = p_.con.con_read_command_key();
  if (key == keycode::kPrefix) key = p_.con.con_read_command_key();
  p_.fep.fepctl_resume();
  return key;
}

void CommandMenu::run_command(int key) {
  last_key_ = key;
  Console& con = p_.con;
  switch (key) {
    case 'A': auto_login(); return;
    case 'B': batch_command(); return;
    case 'C': call_command(); return;
    case 'D': p_.shell.shell_out(shown_ || p_.settings.crtswap, false); return;
    case 'E': p_.shell.shell_out(true, true); return;
    case 'H': p_.help.help_show(shown_ ? 'M' : 'H'); return;
    case 'I':
      p_.sysinfo.show_banner();
      p_.sysinfo.show_system_info();
      return;
    case 'L':
    case keycode::kLog: p_.log.toggle(); return;
    case 'M': p_.macros.list_macros(); return;
    case 'O': on_hook(); return;
    case 'Q': quit(); return;
    case kCtrlQ: quit_at_once(); return;
    case 'T': text_upload(); return;
    case '+':
      close_window();
      p_.serial.rs_break(kBreakMs);
      return;
    case '0':
      close_window();
      p_.term.terminal_reset();
      return;
    case '1': line_command(); return;
    case '?': menu_help(); return;
    case '@': send_typed_ahead(); return;
    case 0x08: toggle_lines(); return;
    case 0x1B: close_window(); return;
    case keycode::kPrefix: return;
    default: break;
  }
  if (key >= kFirstUserFkeyCode && key <= kLastUserFkeyCode) {
    p_.macros.run_macro(key);
  } else if (shown_ && p_.settings.novice) {
    con.con_puts(p_.texts.tr(kMenuLine));
  }
}

void CommandMenu::auto_login() {
  close_window();
  const MenuChoice choice = p_.book_menu.menu();
  if (!choice.chosen()) return;
  if (p_.settings.sw3 && p_.serial.rs_carrier()) {
    p_.dialer.dial_one_entry(choice);  // the line is up: log in without dialing
    p_.book.close();
  } else {
    p_.dialer.dial(choice);
  }
}

void CommandMenu::close_window() {
  if (shown_) menu_window(0);
}

// Opens or closes the window by exchanging the page with buffer_, which holds whichever screen is
// not on view. The same copy call serves both ways, so opening twice would bring the terminal
// screen back and lose its saved cursor.
void CommandMenu::menu_window(int open) {
  Console& con = p_.con;
  if (open) {
    term_x_ = con.con_where_x();
    term_y_ = con.con_where_y();
    // Before the first opening there is no menu screen to bring in, so the buffer is made a blank
    // one: characters in the first half, attributes in the second.
    if (!buffer_used_) {
      std::fill(buffer_.begin(), buffer_.begin() + kWindowWords / 2, 0);
      std::fill(buffer_.begin() + kWindowWords / 2, buffer_.end(), kBlankAttr);
      buffer_used_ = true;
    }
    con.con_copy_rows(1, kWindowRows, buffer_, 0);
    // Drawn before the window shrinks, as its row lies just below the rows the menu may use.
    status_bar();
    con.con_set_window(1, kWindowRows - 1);
    con.con_goto(menu_x_, menu_y_);
    con.con_set_cursor_form(con.cursor_form);
    p_.m.work.fkey_line = 0;
    shown_ = true;
    return;
  }
  // Read while the menu's window is still set; the next opening puts the cursor back here, under
  // the earlier output.
  menu_x_ = con.con_where_x();
  menu_y_ = con.con_where_y();
  con.con_copy_rows(1, kWindowRows, buffer_, 0);
  con.con_set_window(1, p_.settings.lines - 1);
  con.con_normal_attr();
  con.con_char_mode(0);
  con.con_set_cursor_form(con.cursor_form);
  con.con_goto(term_x_, term_y_);
  p_.m.work.fkey_line = p_.settings.sw1 ? 0 : 1;
  shown_ = false;
}

void CommandMenu::status_bar() {
  Console& con = p_.con;
  const Settings& s = p_.settings;
  const std::string access = (p_.serial.rs_carrier() != 0) && !p_.bg_redial.active() ? p_.access.access_text() : "";
  con.con_goto(1, kWindowRows);
  con.con_set_attr(static_cast<uint8_t>(s.lowvideo));
  con.con_set_reverse(4);
  // After the CR the line fills exactly 80 columns: 4 blanks, 70 for the access text, cut or
  // padded, 1 for the mark, 4 for the code letters in brackets and 1 blank. The mark is a star
  // when the VT emulation has recorded unrecognised input.
  con.con_cprintf(" \r    %-70.70s%c[%c%c] ", access.c_str(), p_.vt.unrecognised().size() > 0 ? '*' : ' ',
                  code_letter(s.skanji), code_letter(s.rkanji));
  con.con_set_reverse(0);
}

void CommandMenu::menu_help() {
  for (std::string_view line : kMenuHelp) p_.con.con_puts(p_.texts.tr(line) + "\n");
}

void CommandMenu::batch_command() {
  const bool was_shown = shown_;
  if (!was_shown) menu_window(1);
  batch_prompt(p_);
  // Closes only a window opened here, so a user who came from the menu returns to it.
  if (!was_shown) close_window();
}

void CommandMenu::call_command() {
  for (;;) {
    const std::optional<std::string> name =
        p_.prompts.ui_prompt(kCallPromptX, kCallPromptY, "Call", "CR:list", kCallWidth);
    if (!name) return;
    if (name->empty()) {
      if (!shown_) menu_window(1);
      // The list does not return the name: it stuffs it into the key input, and the next round's
      // prompt reads it as if typed.
      batch_list();
      continue;
    }
    close_window();
    p_.batch.call_batch(*name, true);
    return;
  }
}

void CommandMenu::on_hook() {
  if (!(p_.serial.rs_carrier() != 0)) {
    p_.con.con_puts(p_.texts.tr("\n既にキャリア断です"));
    p_.con.con_putc('\r');  // the question's bare line feed then starts its own line at column 1
  }
  if (!p_.ui.ui_yes_no(p_.texts.tr("\n回線を切断してもいいですか ? "))) return;
  close_window();
  p_.serial.rs_dtr_off();
  p_.m.delay_ms(kHangUpPauseMs);
  p_.serial.rs_dtr_on();
}

void CommandMenu::quit() {
  if (!p_.settings.disconnect) {
    p_.state.quit_flag = 1;
    close_window();
    return;
  }
  const bool carrier = (p_.serial.rs_carrier() != 0);
  if (carrier && !p_.ui.ui_yes_no(p_.texts.tr("終了してもいいですか ? "))) return;
  p_.m.keyboard.flush();
  p_.state.quit_flag = 1;
  close_window();
  if (carrier) {
    p_.serial.rs_dtr_off();
    p_.m.delay_ms(kHangUpPauseMs);
    p_.serial.rs_available();
  }
  p_.serial.rs_dtr_off();
  p_.access.program_ends();  // before the log closes: its logoff block
  p_.log.close();
}

void CommandMenu::quit_at_once() {
  close_window();
  p_.state.quit_flag = 1;
  if ((p_.serial.rs_carrier() != 0)) {
    p_.serial.rs_rts(0);
  } else {
    p_.serial.rs_dtr_off();
  }
  p_.access.program_ends();
  p_.log.close();
}

void CommandMenu::text_upload() {
  const std::string hint = std::string(kanji_code_name(p_.settings.skanji)) + ": File [Wrap]";
  const std::optional<std::string> file =
      p_.prompts.ui_prompt(kSendPromptX, kSendPromptY, "Send", hint, kSendWidth);
  if (!file || file->empty()) return;
  // Closing an open window sets fkey_line by itself, so it needs setting here only when there is
  // no window and sw1 is off.
  if (!shown_ && !p_.settings.sw1) {
    p_.m.work.fkey_line = 1;
  } else {
    close_window();
  }
  p_.upload.sendtext(*file);
}

void CommandMenu::send_typed_ahead() {
  std::string text;
  while (p_.con.con_peek_stuffed() != 0) text += static_cast<char>(p_.con.con_read_command_key());
  p_.con.con_clear_stuffed();
  // With the menu open the waiting keys are still taken out of the input, but they are not sent.
  if (!shown_) p_.sender.send_string(text);
}

void CommandMenu::line_command() {
  // The window goes first, because both kinds of line editing work on the terminal screen. SHIFT
  // asks for a single line; without it line mode repeats until the user gives up.
  close_window();
  if (p_.m.bios.shift & shiftbit::kShift) {
    const std::optional<std::string> text = p_.prompts.ui_prompt_line("");
    if (text) p_.sender.send_string(*text);
  } else {
    line_mode();
  }
}

void CommandMenu::toggle_lines() {
  // Any height other than 25 becomes 25.
  p_.settings.lines = p_.settings.lines == 25 ? 20 : 25;
  apply_lines();
}

void CommandMenu::apply_lines() {
  if (!shown_) {
    p_.con.con_apply_lines();
    return;
  }
  // The height change has to move the terminal's rows and cursor, not the
  // menu's: the window goes out for it and comes back over the new screen.
  menu_window(0);
  p_.con.con_apply_lines();
  menu_window(1);
}

// Splits the screen for typing whole lines: with 25 lines the received text keeps the rows down to
// 22, the ruler stands on 23 and the line being edited on 24. A running batch takes one row at the
// top as well.
void CommandMenu::line_mode() {
  Console& con = p_.con;
  const int lines = p_.settings.lines;
  const int top = con.con_window_top();
  const int batch_row = p_.batch.batch_running ? 1 : 0;
  // A cursor already in the rows needed below is moved up by scrolling the text two lines, so that
  // the ruler does not cover it.
  if (con.con_where_y() >= lines - 2 - top) {
    const int x = con.con_where_x();
    con.con_puts("\n\n");
    con.con_goto(x, lines - 2 - top);
  }
  con.con_cursor_stack(0);
  con.con_attr_stack(0);
  con.con_set_attr(static_cast<uint8_t>(p_.settings.lowvideo));
  con.con_goto(1, lines - 1 - top);
  con.con_cprintf("----+----1----+----2----+----3----+----4----+----5----+----6----+----7----+-[%c%c]",
                  code_letter(p_.settings.skanji), code_letter(p_.settings.rkanji));
  for (;;) {
    con.con_set_window(lines - 1, lines - 1);
    con.con_goto(1, 1);
    con.con_clear_eol();
    const std::optional<std::string> text = p_.editor.line_edit(kLineModeWidth);
    if (!text) break;
    con.con_set_window(1 + batch_row, lines - 3);
    // Sending happens with the terminal's own attribute and cursor, so that echoed text continues
    // where it stopped. Both are stacked again afterwards, which keeps one saved pair for the next
    // round and for the exit.
    con.con_attr_stack(1);
    con.con_cursor_stack(1);
    p_.sender.send_string(*text);
    p_.sender.send_key('\r');
    con.con_cursor_stack(0);
    con.con_attr_stack(0);
  }
  con.con_attr_stack(1);
  con.con_set_window(top, lines - 1);
  // Clears the ruler and the edit row: with 25 lines and no batch these are rows 23 and 24. The
  // cursor is restored last, since this moves it.
  con.con_goto(1, lines - 2 - batch_row);
  con.con_clear_eol();
  con.con_puts("\n");
  con.con_clear_eol();
  con.con_cursor_stack(1);
}

void CommandMenu::batch_list() {
  Console& con = p_.con;
  const std::string path = p_.batch.batch_path("");
  std::string refusal;
  FilePtr file = p_.m.files.open(path, "rb", &refusal);
  if (!file) {
    con.con_puts((!refusal.empty() ? refusal : p_.texts.trf("バッチファイル[%s]が見つかりません", {path})) + "\n");
    return;
  }
  con.con_clear_window();
  con.con_cprintf("%s", p_.texts.trf("バッチ一覧 [%s] :↑↓ ROLL UP/DOWN, CR/ESC", {path}).c_str());
  // The lines as the batch loader reads them, so a label is listed as the call finds it.
  TextLine line;
  while (read_text_line(file.get(), line, p_.state.utf8_files)) {
    const std::string& text = line.text;
    if (text.size() < 2 || text[0] != '#') continue;
    const auto second = static_cast<uint8_t>(text[1]);
    if (std::isalnum(second) || charset::is_lead(second)) p_.picks.pick_list(0, text.substr(1));
  }
  file.reset();
  con.con_set_cursor_form(0);
  con.con_set_attr(static_cast<uint8_t>(p_.settings.scrlvideo));
  const std::string chosen = p_.picks.pick_list(kBatchListRows, "");
  con.con_stuff_keys(chosen.substr(0, chosen.find_first_of(" \t\n#,.;:(")));
  con.con_set_attr(static_cast<uint8_t>(p_.settings.lowvideo));
  con.con_goto(1, kWindowRows - 1);
  con.con_puts("\n");
  p_.picks.pick_list(-1, "");
}

}  // namespace tw
