#include "commands/upload.h"

#include "commands/command_table.h"
#include "core/program.h"

namespace tw {

// Not built yet: no file is sent.
void Upload::sendtext(std::string_view args) { upload_text(args, 0); }
void Upload::upload_text(std::string_view, int) { p_.ui.ui_not_available("text upload"); }

void cmd_sendtext(Program& p, std::string& args, int from_batch) { command_not_available(p, args, from_batch); }

}  // namespace tw
