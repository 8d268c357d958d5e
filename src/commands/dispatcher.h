// The command dispatcher: splits one batch command line into its command
// word and argument text, finds the word in the command table and runs its
// handler; tells the caller whether the batch must stop.
#pragma once
#include <string>
#include <string_view>

namespace tw {

class Program;

class Dispatcher {
 public:
  // Handlers get at most this many bytes of argument text.
  static constexpr size_t kMaxArgs = 255;

  explicit Dispatcher(Program& p) : p_(p) {}

  // 1 when the caller must stop (the abort flag is set, or an unknown command
  // came from a batch), else 0.
  int dispatch(std::string_view line, int from_batch);

  // The command word of the line being dispatched (lower-cased).
  const std::string& command_word() const { return word_; }

  // The word up to the first space or tab, lower-cased, and the text after
  // the blanks that follow it.
  static void split(std::string_view line, std::string& word, std::string& args);

 private:
  Program& p_;
  std::string word_;
};

// Handlers of the commands that are one call into another module.
void cmd_help(Program& p, std::string& args, int from_batch);
void cmd_rb(Program& p, std::string& args, int from_batch);
void cmd_abort(Program& p, std::string& args, int from_batch);
void cmd_kinit(Program& p, std::string& args, int from_batch);
void cmd_fepon(Program& p, std::string& args, int from_batch);
void cmd_fepoff(Program& p, std::string& args, int from_batch);
void cmd_fepfon(Program& p, std::string& args, int from_batch);
void cmd_fepfoff(Program& p, std::string& args, int from_batch);
void cmd_pesc(Program& p, std::string& args, int from_batch);

}  // namespace tw
