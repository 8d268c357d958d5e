// The if keyword: its conditions (not, match, exist, errorlevel, equal, text
// comparison), the one-line form and the then/else/endif blocks.
#include "batch/batch_runner.h"
#include "batch/batch_number.h"
#include "commands/argument_tools.h"
#include "core/program.h"
#include "platform/charset.h"
#include "platform/encoding.h"

namespace tw {
namespace {

// Cuts the next blank-delimited word off src and leaves what follows it in rest.
std::string take_word(std::string_view src, std::string& rest) {
  std::string w;
  take_field(src, &w, &rest, kFieldBlanks);
  return w;
}

std::string lowered(std::string s) { return text_lower_sjis(s); }

std::string last_word(std::string_view line) {
  size_t end = line.size();
  while (end > 0 && is_field_blank(line[end - 1])) --end;
  size_t start = end;
  while (start > 0 && !is_field_blank(line[start - 1])) --start;
  return lowered(std::string(line.substr(start, end - start)));
}

// A lead byte that ends the text counts as one byte, so the index in batch_match never steps past
// the end.
size_t char_len(std::string_view s, size_t i) {
  return charset::is_lead(static_cast<uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

}  // namespace

// '*' matches the rest, '?' one character or the end of the text; any other
// character must be equal, and the pattern may not end before the text.
bool batch_match(std::string_view text, std::string_view pattern) {
  size_t i = 0;
  for (size_t j = 0; j < pattern.size();) {
    const char c = pattern[j];
    if (c == '*') return true;
    if (c == '?') {
      // A double-byte character is stepped over whole. At the end of the text '?' uses up nothing,
      // so "ab?" matches both "ab" and "abc".
      if (i < text.size()) i += char_len(text, i);
      ++j;
      continue;
    }
    if (i >= text.size() || text[i] != c) return false;
    ++i;
    ++j;
  }
  return i >= text.size();
}

// Reads the condition off the front of t; t becomes the command part.
bool BatchRunner::if_condition(std::string& t) {
  bool invert = false, match = false;
  std::string rest;
  std::string w = lowered(take_word(t, rest));
  if (w == "not") {
    invert = true;
    // The word is dropped from t as well, because the text comparison below splits t afresh.
    t = rest;
    w = lowered(take_word(t, rest));
  }
  if (w == "match") {
    match = true;
    t = rest;
    w = lowered(take_word(t, rest));
  }
  // A '=' straight after the word makes it the left side of a text comparison, so a substituted
  // value that happens to be exist or equal can still be compared.
  const bool operand_follows = rest.empty() || rest[0] != '=';
  bool cond;
  if (w == "exist" && operand_follows) {
    const std::string name = take_word(rest, t);
    DosFind find;
    cond = !name.empty() && p_.m.files.find_first(name, 0, find) == doserr::kOk;
  } else if ((w == "errorlevel" || w == "equal") && operand_follows) {
    const std::string operand = take_word(rest, t);
    // An operand that begins with tem, in either case, stands for the temp register. Other text is
    // read as a number and counts as 0 without digits. With ERRORLEVEL 3, "errorlevel 2" holds and
    // "equal 2" does not.
    const int32_t v = lowered(operand).compare(0, 3, "tem") == 0 ? p_.settings.temp_register : batch_number(operand);
    const int32_t e = p_.settings.ERRORLEVEL;
    cond = w == "errorlevel" ? e >= v : e == v;
  } else {
    std::string left, after;
    take_field(t, &left, &after, "=");
    size_t k = 0;
    while (k < after.size() && (is_field_blank(after[k]) || after[k] == '=')) ++k;
    const std::string right = take_word(std::string_view(after).substr(k), t);
    cond = match ? batch_match(left, right) : left == right;
  }
  return cond != invert;
}

// When the condition of a block holds, nothing runs here: run_lines goes on to the next line, and
// a later else skips to the endif. Otherwise skip_block leaves pos on the else or endif, and the
// ++pos of run_lines enters the line after it.
void BatchRunner::do_if(LoadedBatch& b, int& pos, std::string_view text) {
  std::string command(text);
  const bool cond = if_condition(command);
  if (first_word(command) == "then") {
    if (!cond) skip_block(b, pos, true);
    return;
  }
  if (cond) run_command(b, pos, command);
}

void BatchRunner::skip_block(LoadedBatch& b, int& pos, bool stop_at_else) {
  int depth = 1;
  const int end = std::min(end_of_batch(b), kLastPosition + 1);
  for (int n = pos + 1; n < end; ++n) {
    const std::string_view line = b.line(n);
    const std::string w = first_word(line);
    if (w == "if") {
      if (last_word(line) == "then") ++depth;
    } else if (w == "endif") {
      if (--depth == 0) {
        pos = n;
        return;
      }
    } else if (stop_at_else && w == "else" && depth == 1) {
      pos = n;
      return;
    }
  }
  batch_error_report(p_.texts.tr("endif が足りません"));
}

}  // namespace tw
