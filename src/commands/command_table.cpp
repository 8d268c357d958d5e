#include "commands/command_table.h"

#include "commands/dispatcher.h"
#include "commands/set_commands.h"
#include "core/program.h"

namespace tw {
namespace {

constexpr CommandHandler kLater = &command_not_available;

// Search order matters only in that it is fixed; names are unique.
constexpr std::array<CommandRow, kCommandCount> kCommands{{
    {"?", 1, &cmd_help},
    {"set", 2, &cmd_set},
    {"ssw", 3, &cmd_ssw},
    {"xset", 4, &cmd_xset},
    {"setusr", 5, kLater},
    {"delusr", 6, kLater},
    {"key", 7, kLater},
    {"fkey", 8, kLater},
    {"fcolor", 9, kLater},
    {"mkey", 10, kLater},
    {"open", 11, kLater},
    {"close", 12, kLater},
    {"send", 13, kLater},
    {"sendln", 14, kLater},
    {"wait", 15, kLater},
    {"nop", 16, kLater},
    {"break", 17, kLater},
    {"sendtext", 18, kLater},
    {"for", 19, kLater},
    {"rb", 20, &cmd_rb},
    {"add", 21, kLater},
    {"sendf", 22, kLater},
    {"waitf", 23, kLater},
    {"swap", 24, kLater},
    {"push", 25, kLater},
    {"pop", 26, kLater},
    {"batkey", 27, kLater},
    {"waithook", 28, kLater},
    {"onhook", 29, kLater},
    {"echo", 30, kLater},
    {"check", 31, kLater},
    {"cursor", 32, kLater},
    {"watch", 33, kLater},
    {"tee", 34, kLater},
    {"read", 35, kLater},
    {"fopen", 36, kLater},
    {"fread", 37, kLater},
    {"fclose", 38, kLater},
    {"readbox", 39, kLater},
    {"auto", 40, kLater},
    {"abort", 41, &cmd_abort},
    {"local", 42, kLater},
    {"macro", 43, kLater},
    {"call", 44, kLater},
    {"callq", 45, kLater},
    {"copy", 46, kLater},
    {"length", 47, kLater},
    {"pos", 48, kLater},
    {"lputs", 49, kLater},
    {"msdos", 50, kLater},
    {"rtrans", 51, kLater},
    {"strans", 52, kLater},
    {"kinit", 53, &cmd_kinit},
    {"fepon", 54, &cmd_fepon},
    {"fepoff", 55, &cmd_fepoff},
    {"fepfon", 56, &cmd_fepfon},
    {"fepfoff", 57, &cmd_fepfoff},
    {"rsfile", 58, kLater},
    {"pesc", 59, &cmd_pesc},
    {"ccount", 60, kLater},
}};

constexpr bool codes_follow_rows() {
  for (size_t i = 0; i < kCommands.size(); ++i) {
    // Handlers are checked at start-up by the tests; comparing function
    // pointers is not a constant expression under the sanitizers.
    if (kCommands[i].code != static_cast<int>(i + 1)) {
      return false;
    }
  }
  return true;
}
static_assert(codes_follow_rows(), "every row has its code in order");

}  // namespace

const std::array<CommandRow, kCommandCount>& command_table() { return kCommands; }

const CommandRow* find_command(std::string_view word) {
  for (const CommandRow& row : kCommands) {
    if (row.name == word) return &row;
  }
  return nullptr;
}

}  // namespace tw
