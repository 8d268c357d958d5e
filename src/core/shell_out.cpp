#include "core/shell_out.h"

#include "commands/command_table.h"
#include "core/program.h"

namespace tw {

// Not built yet: no command runs.
void ShellOut::shell_out(bool, bool editor) { p_.ui.ui_not_available(editor ? "editor" : "MS-DOS"); }
int32_t ShellOut::run_command(bool, bool, bool, std::string_view) { return 0; }
void ShellOut::read_transfer_result(int32_t) {}

void cmd_msdos(Program& p, std::string& args, int from_batch) { command_not_available(p, args, from_batch); }

}  // namespace tw
