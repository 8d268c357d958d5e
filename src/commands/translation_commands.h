// The translation-table commands rtrans and strans, the byte counts of
// ccount, and the short display form of a byte code they list with.
#pragma once
#include <cstdint>
#include <string>

#include "display/translation_tables.h"

namespace tw {

class Program;

// "^@".."^_" below 20h, the character itself from 21h to 7Eh, "%02Xh" for
// every other code (20h, 7Fh and above).
std::string show_byte(uint8_t code);

class TranslationCommands {
 public:
  explicit TranslationCommands(Program& p) : p_(p) {}
  TranslationCommands(const TranslationCommands&) = delete;
  TranslationCommands& operator=(const TranslationCommands&) = delete;

  // Both tables back to identity, at start-up.
  void translation_identity();

  // The rtrans and strans argument forms on one table: nothing (identity),
  // "?" (the changed entries), "b?" (one entry) or "b,v" (b becomes v); a
  // byte is a decimal number or stands for its first character.
  void edit_table(TranslationTables::Table& table, std::string_view command, const std::string& args,
                  int from_batch);
  // The 256 counters of received bytes, eight a line.
  void list_counts();

 private:
  void list_changes(const TranslationTables::Table& table);

  Program& p_;
};

void cmd_rtrans(Program& p, std::string& args, int from_batch);
void cmd_strans(Program& p, std::string& args, int from_batch);
void cmd_ccount(Program& p, std::string& args, int from_batch);

}  // namespace tw
