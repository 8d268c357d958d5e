/*
 * Edits the two byte translation tables and prints them and the received-byte counts on the
 * console. The rtrans and strans handlers each hand their own table to edit_table, which parses
 * the argument and then resets, lists, shows or changes entries. A refused argument leaves the
 * table as it was. The tables belong to the Program object and are changed in place, and both
 * listings print codes through show_byte.
 */
#include "commands/translation_commands.h"

#include <cstdio>

#include "commands/argument_tools.h"
#include "commands/command_table.h"
#include "core/program.h"

namespace tw {
namespace {

constexpr int kPerLine = 8;

// A byte field: a decimal number when it begins with a digit, else its
// first byte. -1 for an empty field, -2 for a number that is no byte.
int byte_field(std::string_view field) {
  // A leading digit means a number: "7" is code 7, while the character '7' has to be given as 55.
  // The uint8_t cast keeps codes from 80h up positive, apart from the negative results.
  if (field.empty()) return -1;
  if (field[0] < '0' || field[0] > '9') return static_cast<uint8_t>(field[0]);
  int v = 0;
  if (!decimal_field(field, v) || v > 0xFF) return -2;
  return v;
}

std::string trimmed_end(std::string_view s) {
  while (!s.empty() && is_field_blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

std::string show_byte(uint8_t code) {
  char buf[8];
  if (code < 0x20) {
    // Adding 40h gives the letter of the control key: 0Ah becomes 4Ah, shown as "^J".
    std::snprintf(buf, sizeof buf, "^%c", code + 0x40);
  } else if (code > 0x20 && code < 0x7F) {
    std::snprintf(buf, sizeof buf, "%c", code);
  } else {
    std::snprintf(buf, sizeof buf, "%02Xh", code);
  }
  return buf;
}

void TranslationCommands::translation_identity() {
  p_.trans.rtrans = TranslationTables::identity();
  p_.trans.strans = TranslationTables::identity();
}

void TranslationCommands::edit_table(TranslationTables::Table& table, std::string_view command,
                                     const std::string& args, int from_batch) {
  const std::string arg = trimmed_end(args);
  if (arg.empty()) {
    table = TranslationTables::identity();
    return;
  }
  if (arg == "?") {
    list_changes(table);
    return;
  }
  const std::string usage = std::string(command) + ": give a byte and what it becomes (0-255 or a character): " +
                            std::string(command) + " byte,byte";
  std::string first, rest;
  take_field(arg, &first, &rest, ",");
  const int from = byte_field(first);
  if (from < 0) {
    command_refused(p_, from_batch, usage);
    return;
  }
  if (!rest.empty() && rest[0] == '?') {
    p_.con.con_printf("%s -> %s\n", show_byte(static_cast<uint8_t>(from)).c_str(),
                      show_byte(table[static_cast<size_t>(from)]).c_str());
    return;
  }
  std::string second;
  take_field(rest, &second, nullptr, ",");
  // Without a comma, or with an empty second field, there is no new value and the edit is refused.
  // "A,66" stores 66 at index 65.
  const int to = arg.find(',') == std::string::npos ? -1 : byte_field(second);
  if (to < 0) {
    command_refused(p_, from_batch, usage);
    return;
  }
  table[static_cast<size_t>(from)] = static_cast<uint8_t>(to);
}

void TranslationCommands::list_changes(const TranslationTables::Table& table) {
  int listed = 0;
  for (int i = 0; i < TranslationTables::kSize; ++i) {
    // An entry equal to its own index is unchanged and is neither printed nor counted.
    if (table[static_cast<size_t>(i)] == i) continue;
    ++listed;
    p_.con.con_printf("%3s->%-3s%c", show_byte(static_cast<uint8_t>(i)).c_str(),
                      show_byte(table[static_cast<size_t>(i)]).c_str(), listed % kPerLine == 0 ? '\n' : ' ');
  }
  p_.con.con_printf(":total=%d\n", listed);
}

void TranslationCommands::list_counts() {
  // The index is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int i = 0; i < ByteCounters::kValues; ++i) {
    const auto b = static_cast<uint8_t>(i);
    p_.con.con_printf("%3s:%5u%c", show_byte(b).c_str(), static_cast<unsigned>(p_.pump.counters.at(b)),
                      (i + 1) % kPerLine == 0 ? '\n' : ' ');
  }
  p_.con.con_puts("\n");
}

void cmd_rtrans(Program& p, std::string& args, int from_batch) {
  p.trans_cmds.edit_table(p.trans.rtrans, "rtrans", args, from_batch);
}

void cmd_strans(Program& p, std::string& args, int from_batch) {
  p.trans_cmds.edit_table(p.trans.strans, "strans", args, from_batch);
}

void cmd_ccount(Program& p, std::string&, int) { p.trans_cmds.list_counts(); }

}  // namespace tw
