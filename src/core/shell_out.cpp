#include "core/shell_out.h"

#include <vector>

#include "commands/argument_tools.h"
#include "core/program.h"
#include "core/transfer_result.h"
#include "platform/encoding.h"
#include "platform/key_definitions.h"

namespace tw {

namespace {

// The program's name ends at a blank only: on Linux '/' belongs to paths and
// '-' to program names.
bool ends_name(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Prefix characters may come in any order, with blanks between: "; + sz a.txt" gives pause, exec
// and the command "sz a.txt". A line of prefixes alone gives an empty command, which run_command
// takes as an interactive shell. The command is a view into line and must not outlive it.
ShellPrefix read_shell_prefix(std::string_view line) {
  ShellPrefix p;
  size_t i = 0;
  for (; i < line.size(); ++i) {
    switch (line[i]) {
      case ' ': continue;
      case ';': p.pause = true; continue;
      case '+':
      case '>': p.exec = true; continue;
      case '*': p.log = true; continue;
      case '=': p.swap = true; continue;
      case '-': p.no_echo = true; continue;
      default: break;
    }
    break;
  }
  p.command = line.substr(i);
  return p;
}

void ShellOut::shell_out(bool swap, bool editor) {
  Console& con = p_.con;
  std::string line;
  if (editor) {
    const auto answer = p_.prompts.ui_prompt(21, 3, "Edit", std::nullopt, 40);
    if (!answer) return;
    line = p_.settings.editot;
    if (!answer->empty()) line += " " + *answer;
    editor_args_ = *answer;
  } else {
    const auto answer = p_.prompts.ui_prompt(27, 17, "MS-DOS", "Swap ;pause +exec *log =crt", 40);
    if (!answer) return;
    line = *answer;
  }
  // The key-definition block lives here; it cannot run short.
  KeyDefinitions::Block own_keys{};
  const ShellPrefix pre = read_shell_prefix(line);
  swap = swap || pre.swap;

  const bool log_was_open = p_.log.is_open();
  p_.log.close();
  p_.fep.fepctl_finish();
  ConsoleInfo kept{};
  ProgramState& st = p_.state;
  if (swap) {
    kept = con.con_get_info();
    con.con_snapshot(0);
    con.con_switch_lines(0, st.startup_rows);
    p_.m.work.fkey_line = st.dos_label_flag;
    con.con_set_window(1, st.dos_label_flag ? p_.settings.lines - 1 : p_.settings.lines);
    p_.startup.user_screen_give_back();
    st.kept_screen.reset();
  } else if (con.con_where_x() != 1) {
    con.con_puts("\n");
  }
  p_.m.keydefs.get_block(own_keys);

  const ChildScreen screen = !swap ? ChildScreen::Console : pre.log ? ChildScreen::Mirrored : ChildScreen::Terminal;
  if (pre.log) {
    const int32_t seconds = run_keeping_rows(!pre.no_echo, pre.exec, pre.pause, pre.command, screen);
    editor_args_.reset();
    read_transfer_result(seconds);
  } else {
    run_command(!pre.no_echo, pre.exec, pre.pause, pre.command, screen);
    editor_args_.reset();
  }

  if (swap) {
    p_.startup.user_screen_keep();
    con.con_snapshot(1);
    con.con_switch_lines(1, 0);
    con.con_set_window(kept.top, kept.bottom);
    con.con_goto(kept.cursor_x, kept.cursor_y);
  } else {
    con.con_puts("\n");
  }
  p_.fep.fepctl_start();
  if (log_was_open) p_.log.reopen();
  p_.fkeys.fkey_define(0, std::string_view(reinterpret_cast<const char*>(own_keys.data()), own_keys.size()));
  con.con_set_cursor_form(con.cursor_form);
}

int32_t ShellOut::run_command(bool echo, bool exec, bool pause, std::string_view text, ChildScreen screen) {
  const bool swap = screen != ChildScreen::Console;
  Console& con = p_.con;
  Machine& m = p_.m;
  ProgramState& st = p_.state;
  InterruptHooks& irq = p_.serial.interrupt_hooks();
  con.con_puts("\x1b" "1");
  p_.fkeys.set_label_set(FkeyLabels::kSetNone);
  m.work.fkey_line = st.dos_label_flag;
  // A large program gets the most memory.
  if (text.empty() || (text[0] >= 'A' && text[0] <= 'Z')) {
    p_.book_menu.free_cache();
    p_.vt.vt_free_alt_screen();
  }
  p_.fkeys.fkey_keep_user(1);
  p_.fkeys.fkey_ctrl_mode(0);
  std::string said;
  if (text.empty()) {
    p_.fkeys.fkey_define(kFkeyReturn, "\xFE" + p_.texts.tr("戻る ") + "exit\r");
    said = p_.texts.tr("QXVに戻るときは [F.10](exit) を押して下さい\n");
  } else if (echo) {
    said = std::string(kCommandEcho) + std::string(text) + "\n";
  }
  con.con_puts(said);
  // The user's terminal shows it too when the command gets that screen.
  if (swap) m.processes().show_before(said);
  con.con_set_cursor_form(1);
  m.work.fkey_line = st.dos_label_flag;
  irq.idle_hook(false);
  p_.startup.gvram_bank_select(-1);
  irq.tee_switch();
  p_.startup.break_check(1);

  // On the user's terminal the pause shows below what the command left there.
  const std::string pause_text = p_.texts.tr("\n何かキーを押して下さい. ");
  if (pause && swap) m.processes().pause_after(pause_text);
  const int64_t started = m.epoch_seconds();
  const int status = start_child(exec, text, screen);
  if (exec) p_.settings.ERRORLEVEL = status;
  else if (status == Processes::kCannotStart)
    p_.batch.batch_error_report(p_.texts.tr("メモリ不足または COMSPEC が正しく設定されていません."));
  const int64_t ended = m.epoch_seconds();
  p_.startup.break_check(0);

  if (pause && !swap) {
    con.con_puts(pause_text);
    con.con_getkey();
  }
  st.dos_label_flag = m.work.fkey_line;
  st.startup_rows = con.con_sense_lines();
  con.con_normal_attr();
  irq.tee_switch();
  if (st.scroll_kind == 0 || st.scroll_kind == 1) p_.startup.gvram_bank_select(st.scroll_kind);
  irq.idle_hook(true);
  if (p_.settings.sw1) m.work.fkey_line = 0;
  p_.fkeys.set_label_set(FkeyLabels::kSetPlain);
  p_.fkeys.fkey_ctrl_mode(1);
  if (p_.settings.autobs && p_.settings.bsstop) con.con_puts("\x1b" "0");
  return static_cast<int32_t>(ended - started);
}

int ShellOut::start_child(bool exec, std::string_view text, ChildScreen screen) {
  size_t end = 0;
  while (end < text.size() && !ends_name(text[end])) ++end;
  const std::string_view name = text.substr(0, end);
  Processes& procs = p_.m.processes();
  int status = exec ? procs.run_program(name, split_command_tail(text.substr(end)), screen)
                    : procs.run_shell(text, screen);
  // The command interpreter says 127 when it found no such program.
  constexpr int kShellNotFound = 127;
  const bool not_started = status == Processes::kCannotStart || (!exec && status == kShellNotFound);
  if (editor_args_ && not_started) status = start_fallback_editor(name, screen);
  return status;
}

int ShellOut::start_fallback_editor(std::string_view editot_name, ChildScreen screen) {
  Processes& procs = p_.m.processes();
  std::vector<std::string> choices;
  for (const char* var : {"VISUAL", "EDITOR"})
    if (const auto v = p_.m.env.get(var); v && !v->empty()) choices.push_back(sjis(*v));  // the environment's text is the locale's
  choices.emplace_back("vi");
  for (const std::string& choice : choices) {
    // A variable may carry the editor's own options ("emacs -nw").
    std::vector<std::string> words = split_command_tail(choice);
    if (words.empty()) continue;
    const std::string name = words.front();
    words.erase(words.begin());
    for (std::string& a : split_command_tail(*editor_args_)) words.push_back(std::move(a));
    const std::string note =
        p_.texts.trf("エディタ %s を起動できないので %s を起動します", {editot_name, name}) + "\n";
    p_.con.con_puts(note);
    if (screen != ChildScreen::Console) procs.show_before(note);
    const int status = procs.run_program(name, words, screen);
    if (status != Processes::kCannotStart) return status;
  }
  p_.batch.batch_error_report(p_.texts.tr("エディタを起動できません（editot, VISUAL, EDITOR, vi のどれも）."));
  return Processes::kCannotStart;
}

// What reaches the console (vector 29h) while the command runs is kept as
// rows too, whatever handler is in force before and after.
int32_t ShellOut::run_keeping_rows(bool echo, bool exec, bool pause, std::string_view command, ChildScreen screen) {
  Vectors& v = p_.m.vectors;
  output_ = OutputRows();
  const std::function<void(uint8_t)> before = v.fast_putc;
  v.fast_putc = [this, &before](uint8_t ch) {
    output_.feed(ch);
    if (before) before(ch);
  };
  const int32_t seconds = run_command(echo, exec, pause, command, screen);
  v.fast_putc = before;
  return seconds;
}

void ShellOut::read_transfer_result(int32_t seconds) {
  Console& con = p_.con;
  const int cursor = con.con_where_y();
  std::vector<std::string> rows;
  int first = -1;
  for (int r = 0; r <= cursor && r < Console::kMaxRows; ++r) {
    rows.push_back(con.vram_read_row(r));
    if (r < cursor && rows.back().starts_with(kCommandEcho)) first = r;
  }
  int last = cursor - 1;
  if (first < 0) {
    // Scrolled off: the kept rows from the last echoed command line on.
    rows = output_.rows();
    const auto echo = std::find_if(rows.rbegin(), rows.rend(), [](const std::string& r) { return r.starts_with(kCommandEcho); });
    first = echo == rows.rend() ? 0 : static_cast<int>(rows.rend() - echo) - 1;
    last = static_cast<int>(rows.size()) - 2;
  }
  const auto xfl = static_cast<int16_t>(p_.settings.xfl);
  for (const TransferFound& f : read_transfer_rows(rows, first, last, xfl))
    p_.xfer_log.log_transfer(f.name, f.letter, static_cast<uint16_t>(seconds), f.size);
}

void cmd_msdos(Program& p, std::string& args, int /*from_batch*/) {
  std::string command;
  take_field(args, &command, nullptr, ",");
  p.m.processes().run_shell(command, ChildScreen::Console);
}

}  // namespace tw
