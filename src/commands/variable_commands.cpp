#include "commands/variable_commands.h"

#include <cstdio>

#include "batch/batch_file.h"
#include "batch/batch_number.h"
#include "batch/seconds_timer.h"
#include "commands/argument_tools.h"
#include "core/program.h"
#include "platform/charset.h"
#include "platform/control_codes.h"
#include "platform/encoding.h"

namespace tw {
namespace {

constexpr int kListingPage = 10;  // lines between two "More ? " pauses
// The limit counts characters, a minus sign included.
constexpr int kBatkeyDigitsMax = 15;
constexpr int kNoAnswer = 255;  // batkey y: N
// Defaults for readbox fields that read as 0.
constexpr int kBoxX = 41, kBoxY = 20, kBoxWidth = 32;

std::string no_memory(const Program& p) { return p.texts.tr("メモリが足りません"); }

// Assigns and keeps the runner's substitution up to date.
void assign(Program& p, std::string_view name, std::string_view value, int from_batch) {
  const int rc = p.batch.vars.assign_variable(name, value);
  if (rc == Variables::kNoMemory) {
    p.batch.batch_error_report(no_memory(p));
  } else if (rc == Variables::kDone && from_batch) {
    p.batch.vars_changed = true;
  }
}

// A copy or pos operand: a number, or ERRORLEVEL standing for its low byte;
// taken modulo 256 either way.
int byte_operand(Program& p, std::string_view s) {
  const int32_t v = s == "ERRORLEVEL" ? p.settings.ERRORLEVEL : batch_number(s);
  // The unsigned cast gives negative numbers a defined low byte: 257 becomes 1 and -1 becomes 255.
  return static_cast<int>(static_cast<uint32_t>(v) & 0xFF);
}

// Takes one field off the front and leaves the remainder in rest, so the order of calls decides
// which operand is read.
std::string next_field(std::string& rest, std::string_view delims = ",") {
  std::string f;
  take_field(rest, &f, &rest, delims);
  return f;
}

std::string trimmed(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && is_field_blank(s[a])) ++a;
  while (b > a && is_field_blank(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

}  // namespace

void user_variable_assign(Program& p, std::string_view assignment, int from_batch) {
  // The first '=' splits name from value, so "X=a=b" names X and keeps "a=b" as the text. Without
  // '=' the value text is empty.
  const size_t eq = assignment.find('=');
  const std::string_view name = assignment.substr(0, eq);
  const std::string_view text = eq == std::string_view::npos ? std::string_view() : assignment.substr(eq + 1);
  std::string value;
  // The match is exact: other case or added blanks make it ordinary text for join_pieces.
  if (text == "ERRORLEVEL") {
    value = std::to_string(p.settings.ERRORLEVEL);
  } else {
    join_pieces(value, text);
  }
  assign(p, name, value, from_batch);
}

// Has three forms: with '=' it assigns, with a name alone it prints that global's value or nothing
// if there is none, and with no argument it lists the globals.
void cmd_setusr(Program& p, std::string& args, int from_batch) {
  if (args.find('=') != std::string::npos) {
    user_variable_assign(p, args, from_batch);
    return;
  }
  const std::string name = trimmed(args);
  if (!name.empty()) {
    if (const std::string* v = p.batch.vars.global(name)) p.con.con_puts(*v + "\n");
    return;
  }
  // Paging applies only to a listing typed by the user; from a batch it runs to the end without a
  // pause.
  if (!from_batch) p.ui.ui_more(0);
  for (const Variables::Variable& v : p.batch.vars.globals()) {
    p.con.con_puts(v.name + " = " + v.value + "\n");
    if (!from_batch && !p.ui.ui_more(kListingPage)) break;
  }
}

void cmd_delusr(Program& p, std::string& args, int from_batch) {
  const std::string name = trimmed(args);
  if (name.empty()) {
    p.batch.vars.delete_all_globals();
    if (from_batch) p.batch.vars_changed = true;
    return;
  }
  // The flag goes up only when the named global was really deleted.
  if (p.batch.vars.delete_global(name) && from_batch) p.batch.vars_changed = true;
}

void cmd_local(Program& p, std::string& args, int) {
  std::string rest = args;
  while (!rest.empty()) {
    const size_t eq = rest.find_first_of("=,");
    const std::string name = trimmed(std::string_view(rest).substr(0, eq));
    std::string value;
    if (eq != std::string::npos && rest[eq] == '=') {
      take_field(std::string_view(rest).substr(eq + 1), &value, &rest, ",");
    } else {
      rest = eq == std::string::npos ? std::string() : rest.substr(eq + 1);
    }
    const int rc = p.batch.vars.define_local(name, value);
    if (rc == Variables::kDuplicate) {
      p.batch.batch_error_report(p.texts.tr("二重定義エラー"));
      break;
    }
    if (rc == Variables::kNoMemory) {
      p.batch.batch_error_report(no_memory(p));
      break;
    }
  }
  p.batch.vars_changed = true;
}

void cmd_copy(Program& p, std::string& args, int from_batch) {
  const size_t eq = args.find('=');
  if (eq == std::string::npos) return;
  const std::string name = args.substr(0, eq);
  std::string rest = args.substr(eq + 1);
  std::string text = next_field(rest);
  const int start = byte_operand(p, next_field(rest));
  const int length = byte_operand(p, next_field(rest));
  // Start counts from 1, in bytes: "X=ABCDE,2,3" drops one byte, then cuts "BCDE" to "BCD". A
  // start of 0 drops nothing, and one beyond the text leaves it empty.
  if (start > 0) text.erase(0, std::min(text.size(), static_cast<size_t>(start - 1)));
  // A length of 0 means no limit.
  if (length > 0 && text.size() > static_cast<size_t>(length)) text.resize(static_cast<size_t>(length));
  assign(p, name, text, from_batch);
}

void cmd_length(Program& p, std::string& args, int) {
  std::string rest = args;
  // The length is in bytes, so a Shift-JIS pair counts as 2.
  p.settings.ERRORLEVEL = static_cast<int32_t>(next_field(rest).size());
}

// Leaves the position of the pattern in ERRORLEVEL, counted in bytes from 1, or 0 when it is not
// found: "BC,ABCD" gives 2.
void cmd_pos(Program& p, std::string& args, int) {
  std::string rest = args;
  const std::string pattern = next_field(rest);
  const std::string text = next_field(rest);
  const size_t from = static_cast<size_t>(std::max(byte_operand(p, next_field(rest)), 1) - 1);
  int32_t found = 0;
  // The walk starts at 0 even when the search starts later, since only then are the character
  // boundaries known. The end position is included so that an empty pattern can match there.
  for (size_t i = 0; i <= text.size();) {
    if (i >= from && text.compare(i, pattern.size(), pattern) == 0 && i + pattern.size() <= text.size()) {
      found = static_cast<int32_t>(i + 1);
      break;
    }
    if (i == text.size()) break;
    // Stepping over both bytes of a Shift-JIS pair keeps a match from starting at a trail byte. A
    // lead byte at the very end counts as one.
    i += charset::is_lead(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
  }
  p.settings.ERRORLEVEL = found;
}

void cmd_add(Program& p, std::string& args, int) {
  const int32_t n = batch_number(args);
  // An operand of 0 adds nothing and prints ERRORLEVEL instead.
  if (n != 0) {
    // Unsigned addition makes an overflow wrap: 2147483647 plus 1 gives -2147483648, where signed
    // addition would be undefined.
    p.settings.ERRORLEVEL = static_cast<int32_t>(static_cast<uint32_t>(p.settings.ERRORLEVEL) +
                                                 static_cast<uint32_t>(n));
    return;
  }
  p.con.con_printf("%ld", static_cast<long>(p.settings.ERRORLEVEL));
}

void cmd_swap(Program& p, std::string&, int) { std::swap(p.settings.ERRORLEVEL, p.settings.temp_register); }

void cmd_push(Program& p, std::string&, int) {
  if (!p.batch.vars.push({p.settings.ERRORLEVEL, p.settings.temp_register}))
    p.batch.batch_error_report(no_memory(p));
}

void cmd_pop(Program& p, std::string&, int) {
  Variables::Registers r{};
  if (!p.batch.vars.pop(r)) {
    p.batch.batch_error_report(p.texts.tr("POP が多過ぎます"));
    return;
  }
  p.settings.ERRORLEVEL = r.errorlevel;
  p.settings.temp_register = r.temp;
}

// --- for ---

namespace {

struct ForParts {
  std::string var;      // "%x"
  std::string list;     // between the parentheses
  std::string command;  // after "do"
};

// Splits "%f in (A,B) do type %f" into "%f", "A,B" and "type %f". On false, out may be partly
// filled and must not be used.
bool parse_for(std::string_view args, ForParts& out) {
  std::string_view rest;
  const std::string var_word = first_word(args, &rest);
  if (var_word.size() != 2 || var_word[0] != '%') return false;
  const char letter = args[1];  // as written: the loop letter is compared exactly
  if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) return false;
  out.var = std::string("%") + letter;
  if (first_word(rest, &rest) != "in") return false;
  if (rest.empty() || rest[0] != '(') return false;
  // Only a ')' followed by a blank closes the list, so "(a)b) do" gives the list "a)b". A ')' at
  // the very end fails, as no "do" can follow.
  size_t close = 1;
  for (;; ++close) {
    close = rest.find(')', close);
    if (close == std::string_view::npos || close + 1 >= rest.size()) return false;
    if (rest[close + 1] == ' ' || rest[close + 1] == '\t') break;
  }
  out.list = std::string(rest.substr(1, close - 1));
  std::string_view after = rest.substr(close + 2);
  if (first_word(after, &after) != "do") return false;
  out.command = std::string(after);
  return true;
}

std::string with_item(std::string_view command, std::string_view var, std::string_view item) {
  std::string out;
  for (size_t i = 0; i < command.size();) {
    // Every occurrence is replaced, with case respected. The scan moves on in the command, never
    // in the inserted item, so an item containing the variable is not expanded again.
    if (command.compare(i, var.size(), var) == 0) {
      out += item;
      i += var.size();
    } else {
      out += command[i++];
    }
  }
  return out;
}

// False when the command stopped the loop.
bool run_for_item(Program& p, const ForParts& f, std::string_view item) {
  return p.dispatcher.dispatch(with_item(f.command, f.var, item), 1) == 0 && !p.batch.batch_abort;
}

}  // namespace

void cmd_for(Program& p, std::string& args, int) {
  ForParts f;
  if (!parse_for(args, f)) {
    p.batch.batch_error_report(p.texts.tr("文法が違います."));
    return;
  }
  std::string rest = f.list;
  for (;;) {
    const std::string item = next_field(rest);
    if (item.empty()) return;
    if (item.find_first_of("*?") == std::string::npos) {
      if (!run_for_item(p, f, item)) return;
      continue;
    }
    const std::string dir(dos_split_path(item).dir);
    DosFind find;
    for (int rc = p.m.files.find_first(item, dosattr::kArchive, find); rc == doserr::kOk;
         rc = p.m.files.find_next(find)) {
      if (!run_for_item(p, f, dir + find.data().name)) return;
    }
  }
}

// --- batkey and readbox ---

namespace {

// The next key, or -1 when the time-out (seconds, 0: none) passed or the
// batch was stopped. ESC is an answer (code 27) unless it comes twice.
int batkey_key(Program& p, int timeout_s) {
  // The timer starts anew with each call, so every key of a number, and every retry after a
  // refused key, gets the full time.
  SecondsTimer timer(p.m);
  for (;;) {
    const int key = p.kbd.kbd_poll();
    // ESC is tested before the general return, which would otherwise hand it over as an ordinary
    // key.
    if (key == kEsc && p.batch.esc_answer_stops()) return -1;
    if (key >= 0) return key;
    if (p.batch.batch_abort) return -1;
    if (timeout_s > 0) {
      if (timer.passed(timeout_s)) return -1;
      timer.wake_for(timeout_s);
    }
    p.m.idle(true);
  }
}


void batkey_number(Program& p, int timeout_s) {
  std::string text;
  for (;;) {
    const int key = batkey_key(p, timeout_s);
    // A time-out or stop discards the digits typed so far and leaves ERRORLEVEL unchanged.
    if (key < 0) return;
    if (key == kCr) break;
    if (key == kBs) {
      if (!text.empty()) {
        text.pop_back();
        // Steps back, blanks the character and steps back again.
        p.con.con_puts("\b \b");
      }
    } else if ((batch_is_digit(static_cast<char>(key)) || key == '-') &&
               static_cast<int>(text.size()) < kBatkeyDigitsMax) {
      text += static_cast<char>(key);
      p.con.con_fast_putc(static_cast<uint8_t>(key));
    } else {
      p.ui.ui_bell();
    }
  }
  p.settings.ERRORLEVEL = batch_number(text);
}

}  // namespace

void cmd_batkey(Program& p, std::string& args, int) {
  std::string rest = args;
  const std::string type = next_field(rest);
  const std::string prompt = next_field(rest);
  const int timeout = batch_number(next_field(rest));
  p.con.con_puts("\n" + prompt);
  const char kind = type.empty() ? 0 : static_cast<char>(type[0] >= 'A' && type[0] <= 'Z' ? type[0] + 32 : type[0]);
  if (kind == 'n') {
    batkey_number(p, timeout);
    return;
  }
  for (;;) {
    const int key = batkey_key(p, timeout);
    if (key < 0) return;
    if (kind == '0') {
      if (!batch_is_digit(static_cast<char>(key))) {
        p.ui.ui_bell();
        continue;
      }
      p.con.con_fast_putc(static_cast<uint8_t>(key));
      p.settings.ERRORLEVEL = key - '0';
    } else if (kind == '1' || kind == 'y') {
      const char k = static_cast<char>(ascii_upper(key));
      if (k != 'Y' && k != 'N') {
        p.ui.ui_bell();
        continue;
      }
      p.con.con_puts(k == 'Y' ? "Yes" : "No");
      p.settings.ERRORLEVEL = k == 'Y' ? 0 : kNoAnswer;
    } else if (kind == 'u') {
      p.settings.ERRORLEVEL = static_cast<uint8_t>(static_cast<char>(ascii_upper(key)));
    } else {
      p.settings.ERRORLEVEL = key;
    }
    return;
  }
}

void cmd_readbox(Program& p, std::string& args, int from_batch) {
  std::string rest = args;
  const std::string name = next_field(rest);
  std::string title = next_field(rest);
  if (title.empty()) title = "ReadBox";
  // Each call uses up one field, so x, y and width are read in separate statements; as arguments
  // of one call their order would not be fixed.
  auto number_or = [&rest](int fallback) {
    const int n = batch_number(next_field(rest));
    return n == 0 ? fallback : n;
  };
  const int x = number_or(kBoxX);
  const int y = number_or(kBoxY);
  const int width = number_or(kBoxWidth);
  const std::optional<std::string> text = p.prompts.ui_prompt(x, y, title, std::nullopt, width);
  if (text) {
    assign(p, name, *text, from_batch);
  } else {
    p.batch.esc_answer_stops();  // a cancelled box skips the question
  }
}

// --- fopen, fread, fclose ---

void cmd_fopen(Program& p, std::string& args, int) {
  std::string rest = args;
  const std::string name = next_field(rest);
  p.batch.vars.text_file.reset();
  std::string refusal;
  p.batch.vars.text_file = p.m.files.open(name, "rb", &refusal);
  if (!p.batch.vars.text_file) p.batch.batch_error_report(!refusal.empty() ? refusal : p.texts.tr("該当ファイルが見つかりません"));
}

void cmd_fread(Program& p, std::string& args, int from_batch) {
  std::FILE* f = p.batch.vars.text_file.get();
  if (!f) {
    p.settings.ERRORLEVEL = 2;
    return;
  }
  TextLine line;
  if (!read_text_piece(f, kBatchLineMax, line, p.state.utf8_files)) {
    p.settings.ERRORLEVEL = 1;
    return;
  }
  p.settings.ERRORLEVEL = 0;
  if (!line.text.empty() && line.text.back() == '\n') line.text.pop_back();
  std::vector<std::string> names;
  for (std::string rest = args; !rest.empty();) names.push_back(next_field(rest));
  if (names.size() == 1) {
    assign(p, names[0], line.text, from_batch);
  } else if (names.size() > 1) {
    std::string rest = line.text;
    size_t i = 0;
    while (i < rest.size() && is_field_blank(rest[i])) ++i;
    rest.erase(0, i);
    for (const std::string& name : names) {
      assign(p, name, next_field(rest, ",\n"), from_batch);
      if (p.batch.batch_abort) return;
    }
  }
  if (from_batch) p.batch.vars_changed = true;
}

void cmd_fclose(Program& p, std::string&, int) { p.batch.vars.text_file.reset(); }

}  // namespace tw
