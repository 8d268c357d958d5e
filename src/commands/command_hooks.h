// The calls the command handlers and the menu make into modules that are not
// part of the program yet. Each hook does the least that keeps the caller
// honest (stores the value, or reports that nothing happened) and is
// replaced by the real call when its module arrives.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

class Program;

// State that belongs to modules still to come, kept here until they own it.
struct PendingState {
  int reliable_link = 0;      // current phone-book entry
};

// Says plainly that a command's module is not part of the program yet.
void say_not_available(Program& p, std::string_view what);

// Serial port: new speed, new line format, carrier.
void hook_rs_set_speed(Program& p);
void hook_rs_setup(Program& p);
bool hook_carrier(Program& p);

// Current phone-book entry: whether the link is error-correcting.
void hook_set_reliable_link(Program& p, int reliable);
int hook_reliable_link(Program& p);

// Emulator scroll region (1-based rows) for the listing.
struct ScrollRange {
  int top, bottom;
};
ScrollRange hook_scroll_range(Program& p);
int hook_fep_type(Program& p);

// Names handed to the session log, the access record and batch loading.
void hook_log_set_name(Program& p, std::string_view name);
void hook_access_set_names(Program& p, std::string_view record, std::string_view fee);
void hook_batch_set_default_file(Program& p, std::string_view name);
std::string hook_default_batch_path(Program& p);
std::string hook_program_dir(Program& p);
// Seconds since the recorded start of the current call.
int32_t hook_call_seconds(Program& p);

// Help viewer at a topic letter.
void hook_help_show(Program& p, char topic);
// User-variable assignment "name=value".
void hook_user_variable_assign(Program& p, std::string_view assignment);

// Batch state: whether a batch runs, the abort flag, the error report.
bool hook_batch_running(Program& p);
bool& hook_batch_abort(Program& p);
void hook_batch_error_report(Program& p, std::string_view message);

// Program control: the main loop's end flag, the version banner, the system
// information (asked: the user pressed I, so its absence is said), shell-out
// (editor 1: the editor, else an MS-DOS command).
int& hook_quit_flag(Program& p);
void hook_show_banner(Program& p);
void hook_show_system_info(Program& p, bool asked);
void hook_shell_out(Program& p, int editor, bool swap_screens);

// Messages and prompts. A prompt gives no text when the user gave up.
int hook_ui_yes_no(Program& p, std::string_view question);
std::optional<std::string> hook_ui_prompt(Program& p, int x, int y, std::string_view title,
                                          std::string_view hint, int width);
std::optional<std::string> hook_ui_prompt_line(Program& p, std::string_view prompt);
// The line editor with at most width bytes (negative: line mode).
std::optional<std::string> hook_line_edit(Program& p, int width);

// Serial line.
void hook_rs_dtr_off(Program& p);
void hook_rs_dtr_on(Program& p);
void hook_rs_rts(Program& p, int on);
void hook_rs_break(Program& p, int ms);
void hook_rs_available(Program& p);

// Terminal session: the senders and the screen-side reset.
void hook_send_string(Program& p, std::string_view text);
void hook_send_key(Program& p, uint8_t key);
void hook_terminal_reset(Program& p);

// Emulator: whether unrecognised escape sequences were recorded.
bool hook_unrecognised_escapes(Program& p);

// Scroll-back, session log, access record, background redialing.
void hook_scroll_keep(Program& p);
void hook_log_toggle(Program& p);
void hook_log_close(Program& p);
std::string hook_access_text(Program& p);
void hook_live_charge_display(Program& p);
bool hook_bg_redial_active(Program& p);

// Dialing (A): close_window runs before the phone-book menu opens.
void hook_auto_login(Program& p, const std::function<void()>& close_window);
// Calls a batch by name; close_window runs first.
void hook_call_batch(Program& p, std::string_view name, const std::function<void()>& close_window);
// Text upload of a file.
void hook_upload(Program& p, std::string_view file);
// Key macros: run the macro of a user function-key code; list them.
int hook_run_macro(Program& p, int code);
void hook_list_macros(Program& p);
// The pick list: 0 appends a line (its last byte is the line end), n > 0
// shows n rows and gives the line chosen ("" when none), -1 frees the list.
std::string hook_pick_list(Program& p, int n, std::string_view text);

// The line as the batch loader cleans it (comments and blanks removed).
std::string hook_clean_line(std::string_view line);

}  // namespace tw
