#include "log/session_log.h"

#include "commands/command_table.h"
#include "core/program.h"

namespace tw {

// Not built yet: no log file is ever opened, so nothing is written and the
// name rule gives no path. Only the name setting is stored.
std::string SessionLog::log_path() const { return {}; }
std::string SessionLog::previous_log_path() const { return {}; }

void SessionLog::set_log_name(std::string_view name) { p_.settings.logname = std::string(name.substr(0, kLogNameMax)); }

void SessionLog::open(bool, bool) {}
void SessionLog::close() {}
void SessionLog::toggle() { p_.ui.ui_not_available("log"); }
void SessionLog::reopen() {}
void SessionLog::put_byte(uint8_t) {}
void SessionLog::put_text(std::string_view) {}
uint16_t SessionLog::count_line() { return 0; }
void SessionLog::logon_block() {}
void SessionLog::logoff_block() {}

void cmd_open(Program& p, std::string& args, int from_batch) { command_not_available(p, args, from_batch); }
void cmd_close(Program& p, std::string& args, int from_batch) { command_not_available(p, args, from_batch); }
void cmd_lputs(Program& p, std::string& args, int from_batch) { command_not_available(p, args, from_batch); }

}  // namespace tw
