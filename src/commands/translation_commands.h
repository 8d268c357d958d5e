// The translation-table commands rtrans and strans and the byte counts of
// ccount.
#pragma once
#include <cstdint>
#include <string>

namespace tw {

class Program;

class TranslationCommands {
 public:
  explicit TranslationCommands(Program& p) : p_(p) {}
  TranslationCommands(const TranslationCommands&) = delete;
  TranslationCommands& operator=(const TranslationCommands&) = delete;

  // Both tables back to identity, at start-up.
  void translation_identity();

 private:
  Program& p_;
};

void cmd_rtrans(Program& p, std::string& args, int from_batch);
void cmd_strans(Program& p, std::string& args, int from_batch);
void cmd_ccount(Program& p, std::string& args, int from_batch);

}  // namespace tw
