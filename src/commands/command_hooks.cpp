#include "commands/command_hooks.h"

#include <cstdio>

#include "commands/settings.h"
#include "core/program.h"

namespace tw {
namespace {

constexpr std::array<std::string_view, 8> kSetNames{"UNUSE", "UK", "ASCII", "ROMAN",
                                                     "DEC",   "KANA", "KANJI", "HOJO"};
constexpr std::array<std::string_view, 12> kStateNames{"UNUSE", "GL",   "GR",   "LS0",
                                                       "LS1",   "LS2",  "LS3",  "LS1R",
                                                       "LS2R",  "LS3R", "SS2",  "SS3"};

template <size_t N>
std::string_view name_of(const std::array<std::string_view, N>& names, int i) {
  return i >= 0 && i < static_cast<int>(N) ? names[static_cast<size_t>(i)] : std::string_view{};
}

}  // namespace

std::string_view KanjiSets::set_name(int g) const { return name_of(kSetNames, set[static_cast<size_t>(g)]); }
std::string_view KanjiSets::state_name(int g) const {
  return name_of(kStateNames, state[static_cast<size_t>(g)]);
}

void hook_rs_set_speed(Program&) {}
void hook_rs_setup(Program&) {}
bool hook_carrier(Program&) { return false; }

void hook_set_reliable_link(Program& p, int reliable) { p.pending.reliable_link = reliable; }
int hook_reliable_link(Program& p) { return p.pending.reliable_link; }

void hook_kanji_reset(Program&) {}

KanjiSets hook_kanji_sets(Program&) {
  // The state a reset leaves: ROMAN, KANA, KANA, KANJI sent as GL, LS1, UNUSE, UNUSE.
  KanjiSets k;
  k.set = {3, 5, 5, 6};
  k.state = {1, 4, 0, 0};
  return k;
}

ScrollRange hook_scroll_range(Program& p) {
  if (p.con.hooks.scroll_margins) {
    const auto [top, bottom] = p.con.hooks.scroll_margins();
    return {top, bottom};
  }
  return {1, p.settings.lines - 1};
}
int hook_fep_type(Program&) { return 0; }

void hook_log_set_name(Program& p, std::string_view name) { p.settings.logname = std::string(name.substr(0, 79)); }

void hook_access_set_names(Program& p, std::string_view record, std::string_view fee) {
  if (!record.empty()) p.settings.recname = std::string(record.substr(0, Settings::kFileNameLen));
  if (!fee.empty()) p.settings.feename = std::string(fee.substr(0, Settings::kFileNameLen));
}

void hook_batch_set_default_file(Program& p, std::string_view name) {
  p.settings.bchf = name.empty() ? std::string("QX.BCH") : std::string(name.substr(0, 79));
}

std::string hook_program_dir(Program&) { return {}; }

std::string hook_default_batch_path(Program& p) {
  std::string path = hook_program_dir(p) + p.settings.bchf;
  if (p.settings.bchf.find('.') == std::string::npos) path += ".BCH";
  return path;
}

int32_t hook_call_seconds(Program&) { return 0; }

void hook_help_show(Program& p, char) { p.con.con_puts("help: not available yet\n"); }

void hook_user_variable_assign(Program&, std::string_view) {}

bool hook_batch_running(Program& p) { return p.pending.batch_running; }
bool& hook_batch_abort(Program& p) { return p.pending.batch_abort; }

void hook_batch_error_report(Program& p, std::string_view message) {
  char line[64];
  std::snprintf(line, sizeof line, ":%d]\n", p.pending.current_line + 1);
  p.con.con_puts("  " + std::string(message) + " [" + p.pending.batch_name + line);
  if (p.settings.audible) p.con.con_puts("\a");
  p.pending.batch_abort = true;
}

}  // namespace tw
