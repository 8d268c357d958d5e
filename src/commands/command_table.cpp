/*
 * Ties each command word of the batch language to a code and a handler in one constant array,
 * scanned from the top for an exact match. A row's place fixes its code, and a compile-time check
 * holds the two together. The dispatcher gets a pointer to the row and compares its code with the
 * batch-only range before it calls the handler. The rows last as long as the program and never
 * change, so a caller has nothing to copy or free.
 */
#include "commands/command_table.h"

#include "batch/batch_runner.h"
#include "commands/comm_commands.h"
#include "commands/dispatcher.h"
#include "commands/key_macros.h"
#include "commands/set_commands.h"
#include "commands/translation_commands.h"
#include "commands/upload.h"
#include "commands/variable_commands.h"
#include "core/program.h"
#include "core/shell_out.h"
#include "log/access_record.h"
#include "log/auto_start.h"
#include "log/session_log.h"

namespace tw {
namespace {

// Search order matters only in that it is fixed; names are unique.
constexpr std::array<CommandRow, kCommandCount> kCommands{{
    {"?", 1, &cmd_help},
    {"set", 2, &cmd_set},
    {"ssw", 3, &cmd_ssw},
    {"xset", 4, &cmd_xset},
    {"setusr", 5, &cmd_setusr},
    {"delusr", 6, &cmd_delusr},
    {"key", 7, &cmd_key},
    {"fkey", 8, &cmd_fkey},
    {"fcolor", 9, &cmd_fcolor},
    {"mkey", 10, &cmd_mkey},
    {"open", 11, &cmd_open},
    {"close", 12, &cmd_close},
    {"send", 13, &cmd_send},
    {"sendln", 14, &cmd_sendln},
    {"wait", 15, &cmd_wait},
    {"nop", 16, &cmd_nop},
    {"break", 17, &cmd_break},
    {"sendtext", 18, &cmd_sendtext},
    {"for", 19, &cmd_for},
    {"rb", 20, &cmd_rb},
    {"add", 21, &cmd_add},
    {"sendf", 22, &cmd_sendf},
    {"waitf", 23, &cmd_waitf},
    {"swap", 24, &cmd_swap},
    {"push", 25, &cmd_push},
    {"pop", 26, &cmd_pop},
    {"batkey", 27, &cmd_batkey},
    {"waithook", 28, &cmd_waithook},
    {"onhook", 29, &cmd_onhook},
    {"echo", 30, &cmd_echo},
    {"check", 31, &cmd_check},
    {"cursor", 32, &cmd_cursor},
    {"watch", 33, &cmd_watch},
    {"tee", 34, &cmd_tee},
    {"read", 35, &cmd_read},
    {"fopen", 36, &cmd_fopen},
    {"fread", 37, &cmd_fread},
    {"fclose", 38, &cmd_fclose},
    {"readbox", 39, &cmd_readbox},
    {"auto", 40, &cmd_auto},
    {"abort", 41, &cmd_abort},
    {"local", 42, &cmd_local},
    {"macro", 43, &cmd_macro},
    {"call", 44, &cmd_call},
    {"callq", 45, &cmd_callq},
    {"copy", 46, &cmd_copy},
    {"length", 47, &cmd_length},
    {"pos", 48, &cmd_pos},
    {"lputs", 49, &cmd_lputs},
    {"msdos", 50, &cmd_msdos},
    {"rtrans", 51, &cmd_rtrans},
    {"strans", 52, &cmd_strans},
    {"kinit", 53, &cmd_kinit},
    {"fepon", 54, &cmd_fepon},
    {"fepoff", 55, &cmd_fepoff},
    {"fepfon", 56, &cmd_fepfon},
    {"fepfoff", 57, &cmd_fepfoff},
    {"rsfile", 58, &cmd_rsfile},
    {"pesc", 59, &cmd_pesc},
    {"ccount", 60, &cmd_ccount},
}};

// Index 0 must carry code 1, and index 40, abort, code 41. A list shorter than kCommandCount
// leaves value-initialised rows at its end, whose code 0 fails here too.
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
// A row put in the middle shifts the codes after it. kFirstBatchOnlyCode and kLastBatchOnlyCode
// are separate numbers that this check does not cover, so they must be moved along with abort and
// callq.
static_assert(codes_follow_rows(), "every row has its code in order");

}  // namespace

const std::array<CommandRow, kCommandCount>& command_table() { return kCommands; }

// The comparison minds case and takes no abbreviations: "set" finds code 2, while "SET", "se" and
// an empty word give null. The word must therefore be lower-cased before the call.
const CommandRow* find_command(std::string_view word) {
  for (const CommandRow& row : kCommands) {
    if (row.name == word) return &row;
  }
  return nullptr;
}

}  // namespace tw
