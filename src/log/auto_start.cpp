#include "log/auto_start.h"

#include "commands/command_table.h"

namespace tw {

// Not built yet: no trigger is kept, so received text never starts anything.
void AutoStart::set_auto_start(std::string_view, std::string_view) {}
void AutoStart::feed(uint8_t) {}

void cmd_auto(Program& p, std::string& args, int from_batch) { command_not_available(p, args, from_batch); }

}  // namespace tw
