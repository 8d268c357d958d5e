// The calls the command handlers and the menu make into modules that are not
// part of the program yet. Each hook does the least that keeps the caller
// honest (stores the value, or reports that nothing happened) and is
// replaced by the real call when its module arrives.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

class Program;

// State that belongs to modules still to come, kept here until they own it.
struct PendingState {
  int reliable_link = 0;      // current phone-book entry
  bool batch_abort = false;   // batch runner
  bool batch_running = false;
  std::string batch_name = "#";
  int current_line = -1;
};

// Serial port: new speed, new line format, carrier.
void hook_rs_set_speed(Program& p);
void hook_rs_setup(Program& p);
bool hook_carrier(Program& p);

// Current phone-book entry: whether the link is error-correcting.
void hook_set_reliable_link(Program& p, int reliable);
int hook_reliable_link(Program& p);

// Kanji conversion: reset of the code-set state, and the state for the listing.
void hook_kanji_reset(Program& p);
struct KanjiSets {
  std::array<int, 4> set{};    // character set held by G0..G3
  std::array<int, 4> state{};  // send invocation of G0..G3
  int gl = 0, gr = 1;
  std::string_view set_name(int g) const;
  std::string_view state_name(int g) const;
};
KanjiSets hook_kanji_sets(Program& p);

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

}  // namespace tw
