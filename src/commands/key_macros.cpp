#include "commands/key_macros.h"

#include "commands/command_table.h"
#include "core/program.h"

namespace tw {

void KeyMacros::set_macro(int code, std::string_view text) {
  if (code < 0 || code >= static_cast<int>(kSlots)) return;
  slots_[static_cast<size_t>(code)].assign(text);
}

int KeyMacros::run_macro(int code) {
  if (code < 0 || code >= static_cast<int>(kSlots) || slots_[static_cast<size_t>(code)].empty()) return 0;
  p_.con.con_stuff_keys(slots_[static_cast<size_t>(code)]);
  return 1;
}

// Not built yet: no listing, and no macros of the program's own; the
// commands that define keys and macros say so.
void KeyMacros::list_macros() { p_.ui.ui_not_available("macro list"); }
void KeyMacros::install_default_key_macros() {}

void cmd_key(Program& p, std::string& args, int from_batch) { command_not_available(p, args, from_batch); }
void cmd_fkey(Program& p, std::string& args, int from_batch) { command_not_available(p, args, from_batch); }
void cmd_fcolor(Program& p, std::string& args, int from_batch) { command_not_available(p, args, from_batch); }
void cmd_mkey(Program& p, std::string& args, int from_batch) { command_not_available(p, args, from_batch); }
void cmd_macro(Program& p, std::string& args, int from_batch) { command_not_available(p, args, from_batch); }

}  // namespace tw
