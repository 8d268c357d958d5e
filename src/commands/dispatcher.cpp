#include "commands/dispatcher.h"

#include "commands/command_table.h"
#include "commands/settings.h"
#include "core/program.h"
#include "platform/encoding.h"

namespace tw {
namespace {

bool is_word_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// "SET  a b " gives the word "set" and the arguments "a b ", blanks at the end included. A line
// that starts with a blank gives an empty word, which matches no row.
void Dispatcher::split(std::string_view line, std::string& word, std::string& args) {
  size_t end = 0;
  while (end < line.size() && !is_word_blank(line[end])) ++end;
  word.assign(line.substr(0, end));
  text_lower_sjis(word);
  size_t i = end;
  while (i < line.size() && is_word_blank(line[i])) ++i;
  args.assign(line.substr(i));
}

int Dispatcher::dispatch(std::string_view line, int from_batch) {
  std::string args;
  split(line, word_, args);
  const CommandRow* row = find_command(word_);
  if (!row) {
    if (from_batch) {
      p_.con.con_puts(p_.texts.trf("Unkown command : %s\n", {word_}));
      return 1;
    }
    p_.con.con_puts(p_.texts.tr("コマンド名が間違っています\t\a?<CR> でヘルプを参照して下さい\n"));
    return 0;
  }
  const bool batch_only = row->code >= kFirstBatchOnlyCode && row->code <= kLastBatchOnlyCode;
  if (from_batch || !batch_only) {
    if (args.size() > kMaxArgs) args.resize(kMaxArgs);
    row->handler(p_, args, from_batch);
  }
  return p_.batch.batch_abort ? 1 : 0;
}

// This only reports; the handler must itself return right after the call, before it changes
// anything.
void command_refused(Program& p, int from_batch, std::string_view message) {
  if (from_batch) {
    p.batch.batch_error_report(message);
  } else {
    p.con.con_puts(std::string(message) + "\n");
  }
}

void cmd_help(Program& p, std::string&, int) { p.help.help_show('B'); }

// The split took the word off, so it is put back: the line "rb a" arrives here as "a" and goes on
// as "rb a".
void cmd_rb(Program& p, std::string& args, int from_batch) {
  // Typed at the prompt rb does nothing; from a batch it calls the batch named rb.
  if (from_batch) p.batch.call_batch("rb " + args, true);
}

// The flag takes effect once dispatch reads it and returns 1; waits on the host also end on it.
void cmd_abort(Program& p, std::string&, int) { p.batch.batch_abort = true; }

}  // namespace tw

namespace tw {

void cmd_kinit(Program& p, std::string&, int) { p.kanji.kanji_reset(); }
void cmd_fepon(Program& p, std::string&, int) { p.fep.fepctl_resume(); }
void cmd_fepoff(Program& p, std::string&, int) { p.fep.fepctl_suspend(); }
void cmd_fepfon(Program& p, std::string&, int) { p.fep.fepctl_force_on(); }
void cmd_fepfoff(Program& p, std::string&, int) { p.fep.fepctl_force_off(); }
void cmd_pesc(Program& p, std::string&, int) { p.vt.esc_list_unrecognised(); }

}  // namespace tw
