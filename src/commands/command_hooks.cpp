/*
 * Connects the command handlers and the menu to the parts of Program through plain functions, so
 * callers need not reach into its members. Many hooks pass the call straight on or read and write
 * a setting; the others print a notice, do nothing or return a fixed neutral value. The hooks hold
 * no state of their own: what they change lives in the Program passed in.
 */
#include "commands/command_hooks.h"

#include <cstdio>

#include "commands/argument_tools.h"
#include "commands/settings.h"
#include "commands/variable_commands.h"
#include "core/banner.h"
#include "core/program.h"
#include "platform/charset.h"

namespace tw {

// The view is copied into a string first because it cannot be joined to a literal directly. The
// line end is added here, so what is given without one.
void say_not_available(Program& p, std::string_view what) {
  p.con.con_puts(std::string(what) + ": not available yet\n");
}

void hook_rs_set_speed(Program& p) { p.serial.rs_set_speed(p.settings.speed); }
void hook_rs_setup(Program& p) { p.serial.rs_setup(); }
bool hook_carrier(Program& p) { return p.serial.rs_carrier() != 0; }

void hook_set_reliable_link(Program& p, int reliable) { p.pending.reliable_link = reliable; }
int hook_reliable_link(Program& p) { return p.pending.reliable_link; }

// Gives a copy of the margins at this moment; a later change of the scroll region does not show in
// it.
ScrollRange hook_scroll_range(Program& p) { return {p.vt.top_margin, p.vt.bottom_margin}; }
int hook_fep_type(Program& p) { return p.fep.type(); }

// Longer names are cut to 79 bytes. An empty name is stored as well, unlike in
// hook_access_set_names.
void hook_log_set_name(Program& p, std::string_view name) { p.settings.logname = std::string(name.substr(0, 79)); }

// An empty argument leaves that name as it is, so a caller can change one without knowing the
// other. Longer names are cut to kFileNameLen bytes.
void hook_access_set_names(Program& p, std::string_view record, std::string_view fee) {
  if (!record.empty()) p.settings.recname = std::string(record.substr(0, Settings::kFileNameLen));
  if (!fee.empty()) p.settings.feename = std::string(fee.substr(0, Settings::kFileNameLen));
}

// The path that batch_path returns is not needed here; the call is made for the name in its second
// argument. hook_default_batch_path calls it without one.
void hook_batch_set_default_file(Program& p, std::string_view name) { p.batch.batch_path("", name); }

std::string hook_program_dir(Program& p) { return p.state.program_dir; }

std::string hook_default_batch_path(Program& p) { return p.batch.batch_path(""); }

int32_t hook_call_seconds(Program&) { return 0; }

void hook_help_show(Program& p, char topic) { p.help.help_show(topic); }

// The caller does not say whether a batch line is the source, so it is worked out here: the last
// argument is 1 when current_line is 0 or more, else 0.
void hook_user_variable_assign(Program& p, std::string_view assignment) {
  user_variable_assign(p, assignment, p.batch.current_line >= 0 ? 1 : 0);
}

bool hook_batch_running(Program& p) { return p.batch.batch_running; }
// A reference, so the caller can clear or set the flag as well as test it. It is valid only as
// long as p.
bool& hook_batch_abort(Program& p) { return p.batch.batch_abort; }
void hook_batch_error_report(Program& p, std::string_view message) { p.batch.batch_error_report(message); }

}  // namespace tw

namespace tw {

// Also a reference into p: writing to it changes the flag itself.
int& hook_quit_flag(Program& p) { return p.state.quit_flag; }
void hook_show_banner(Program& p) { p.con.con_puts(kBanner); }
void hook_show_system_info(Program& p, bool asked) {
  // Silent unless the user asked, so an automatic call leaves no message on the screen.
  if (asked) say_not_available(p, "system information");
}
// Any non-zero editor value selects the editor text.
void hook_shell_out(Program& p, int editor, bool) { say_not_available(p, editor ? "editor" : "MS-DOS"); }

int hook_ui_yes_no(Program& p, std::string_view question) { return p.ui.ui_yes_no(question); }

std::optional<std::string> hook_ui_prompt(Program& p, int x, int y, std::string_view title,
                                          std::string_view hint, int width) {
  // An empty hint is passed on as no hint at all, so ui_prompt can tell the two apart.
  return p.prompts.ui_prompt(x, y, title, hint.empty() ? std::nullopt : std::optional(hint), width);
}

std::optional<std::string> hook_ui_prompt_line(Program& p, std::string_view prompt) {
  return p.prompts.ui_prompt_line(prompt);
}

std::optional<std::string> hook_line_edit(Program& p, int width) { return p.editor.line_edit(width); }

void hook_rs_dtr_off(Program& p) { p.serial.rs_dtr_off(); }
void hook_rs_dtr_on(Program& p) { p.serial.rs_dtr_on(); }
void hook_rs_rts(Program& p, int on) { p.serial.rs_rts(on); }
void hook_rs_break(Program& p, int ms) { p.serial.rs_break(ms); }
void hook_rs_available(Program& p) { p.serial.rs_available(); }

void hook_send_string(Program& p, std::string_view text) { p.sender.send_string(text); }
void hook_send_key(Program& p, uint8_t key) { p.sender.send_key(key); }
void hook_terminal_reset(Program& p) { p.term.terminal_reset(); }

bool hook_unrecognised_escapes(Program& p) { return p.vt.unrecognised().size() > 0; }

void hook_scroll_keep(Program&) {}
void hook_log_toggle(Program& p) { say_not_available(p, "log"); }
void hook_log_close(Program&) {}
std::string hook_access_text(Program&) { return {}; }
void hook_live_charge_display(Program&) {}
bool hook_bg_redial_active(Program&) { return false; }

void hook_auto_login(Program& p, const std::function<void()>&) { say_not_available(p, "auto login"); }
void hook_call_batch(Program& p, std::string_view name, const std::function<void()>& close_window) {
  // The window is closed before the batch is called, so it is gone when the batch starts.
  // close_window must hold a function: calling an empty std::function throws.
  close_window();
  p.batch.call_batch(name, true);
}
void hook_upload(Program& p, std::string_view) { say_not_available(p, "text upload"); }
int hook_run_macro(Program&, int) { return 0; }
void hook_list_macros(Program& p) { say_not_available(p, "macro list"); }
std::string hook_pick_list(Program& p, int n, std::string_view text) {
  return p.picks.pick_list(n, text);
}

// Works on the line alone and needs no Program, so it can be used outside a running batch.
std::string hook_clean_line(std::string_view line) { return BatchRunner::clean_line(line); }

}  // namespace tw
