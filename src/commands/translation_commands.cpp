#include "commands/translation_commands.h"

#include "commands/command_table.h"
#include "core/program.h"

namespace tw {

void TranslationCommands::translation_identity() {
  p_.trans.rtrans = TranslationTables::identity();
  p_.trans.strans = TranslationTables::identity();
}

// Not built yet: the tables can only be identity.
void cmd_rtrans(Program& p, std::string& args, int from_batch) { command_not_available(p, args, from_batch); }
void cmd_strans(Program& p, std::string& args, int from_batch) { command_not_available(p, args, from_batch); }
void cmd_ccount(Program& p, std::string& args, int from_batch) { command_not_available(p, args, from_batch); }

}  // namespace tw
