// The command table of the batch language: the 60 command names in their
// search order, each with its code and its handler.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

class Program;

// A handler gets the argument text (its own copy, cut to kMaxArgs bytes) and
// whether the line came from a batch.
using CommandHandler = void (*)(Program& p, std::string& args, int from_batch);

struct CommandRow {
  std::string_view name;
  int code;
  CommandHandler handler;
};

inline constexpr size_t kCommandCount = 60;
// Codes 41 to 45 (abort, local, macro, call, callq) run only from a batch.
inline constexpr int kFirstBatchOnlyCode = 41;
inline constexpr int kLastBatchOnlyCode = 45;

// The table in search order (the row's position + 1 is its code).
const std::array<CommandRow, kCommandCount>& command_table();
// The row whose name equals word exactly, or null.
const CommandRow* find_command(std::string_view word);

// What a handler does with arguments it cannot use: it changes nothing and
// says why; from a batch it stops the batch.
void command_refused(Program& p, int from_batch, std::string_view message);

}  // namespace tw
