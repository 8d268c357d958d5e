// Running the lines of a batch: labels, the control keywords, the jumps and
// loops, the status-line frame and the batch error report.
#include "batch/batch_runner.h"

#include <cstdio>

#include "batch/batch_case.h"
#include "commands/argument_tools.h"
#include "core/program.h"
#include "platform/control_codes.h"
#include "platform/encoding.h"

namespace tw {
namespace {

constexpr std::string_view kStatusText =
    N_("    バッチ処理中      中止: [ESC]   コマンド使用不可      [%-16.16s]    ");

bool is_word_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// rest is a view into line, so the caller must keep the text of line alive while it uses it.
std::string first_word(std::string_view line, std::string_view* rest) {
  size_t end = 0;
  while (end < line.size() && !is_word_blank(line[end])) ++end;
  std::string word(line.substr(0, end));
  text_lower_sjis(word);
  if (rest) {
    size_t i = end;
    while (i < line.size() && is_word_blank(line[i])) ++i;
    *rest = line.substr(i);
  }
  return word;
}

int BatchRunner::end_of_batch(const LoadedBatch& b) const { return b.size(); }

// Setting batch_abort is what stops the run: run_lines tests it before the next line, in this
// batch and in each one that called it. Positions count from 0, the reported number from 1.
void BatchRunner::batch_error_report(std::string_view message) {
  char tail[32];
  std::snprintf(tail, sizeof tail, ":%d]\n", current_line + 1);
  p_.con.con_puts("  " + std::string(message) + " [" + batch_name + tail);
  p_.ui.ui_bell();
  batch_abort = true;
}

bool BatchRunner::esc_answer_stops() {
  if (current_line < 0) return false;
  const int64_t now = p_.m.now_ms();
  const bool again = last_esc_answer_ms_ >= 0 && now - last_esc_answer_ms_ <= kEscAgainMs;
  last_esc_answer_ms_ = again ? -1 : now;
  if (again) batch_error_report(p_.texts.tr("User's break in"));
  return again;
}

// ESC typed while lines run without waiting (a loop that never reads the
// line) stops the batch as ESC in a wait does.
bool BatchRunner::break_requested() {
  p_.m.note_activity();
  // The key is only looked at here and taken when it is ESC, so other keys typed ahead stay for
  // the commands that read them.
  if (p_.m.bios_key_sense() != kEsc) return false;
  p_.m.dos_key_nowait();
  return true;
}

void BatchRunner::trace_text(std::string_view text) {
  // Into the scroll-back store, where everything kept is seen.
  p_.scroll.scroll_put_run(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void BatchRunner::run_lines(LoadedBatch& b) {
  for (int pos = 0; pos <= kLastPosition; ++pos) {
    current_line = pos;
    if (batch_abort || pos >= b.size() || b.line(pos).empty()) return;
    if (break_requested()) {
      batch_error_report(p_.texts.tr("User's break in"));
      return;
    }
    if (p_.settings.trace) {
      char mark[16];
      std::snprintf(mark, sizeof mark, "[%d]", pos + 1);
      trace_text(mark);
    }
    const std::string line(b.line(pos));
    if (line[0] == ':') continue;
    std::string_view text;
    const std::string word = first_word(line, &text);
    if (!run_keyword(b, pos, word, text)) dispatch_line(b, line);
  }
}

// Lines are expanded ahead of running, so after a command that changed a variable they must be
// expanded again before a later line is read.
void BatchRunner::dispatch_line(LoadedBatch& b, std::string_view line) {
  p_.dispatcher.dispatch(line, 1);
  if (vars_changed) {
    vars_changed = false;
    substitute(b, false);
  }
}

bool BatchRunner::run_keyword(LoadedBatch& b, int& pos, const std::string& word, std::string_view text) {
  if (word == "case") {
    CaseConstruct(*this, p_, b).run(pos, text);
  } else if (word == "if") {
    do_if(b, pos, text);
  } else if (word == "else") {
    // An else is reached in sequence only after the true branch has run, so everything up to the
    // endif is skipped.
    skip_block(b, pos, false);
  } else if (word == "goto") {
    do_goto(b, pos, text);
  } else if (word == "endloop") {
    do_endloop(b, pos);
  } else if (word == "exitloop") {
    do_exitloop(b, pos);
  } else if (word == "return") {
    pos = kLastPosition;
  } else if (word == "shift") {
    // endif and loop are mere marks for the searches; reaching one does nothing.
    shift_arguments(b);
  } else if (word != "endif" && word != "loop") {
    return false;
  }
  return true;
}

void BatchRunner::run_command(LoadedBatch& b, int& pos, std::string_view command) {
  std::string_view rest;
  const std::string word = first_word(command, &rest);
  // A condition with no command after it does nothing.
  if (word.empty() && rest.empty()) return;
  if (word == "return") {
    pos = kLastPosition;
  } else if (word == "goto") {
    do_goto(b, pos, rest);
  } else if (word == "exitloop") {
    do_exitloop(b, pos);
  } else if (word == "shift") {
    shift_arguments(b);
  } else {
    dispatch_line(b, command);
  }
}

void BatchRunner::do_goto(LoadedBatch& b, int& pos, std::string_view text) {
  std::string label;
  take_field(text, &label, nullptr, ",");
  text_lower_sjis(label);
  const int end = std::min(end_of_batch(b), kLastPosition + 1);
  if (end > 0) {
    for (int n = (pos + 1) % end; n != pos; n = (n + 1) % end) {
      const std::string_view l = b.line(n);
      if (l.size() < label.size() + 1 || l[0] != ':' || l.substr(1, label.size()) != label) continue;
      if (l.size() == label.size() + 1 || static_cast<uint8_t>(l[label.size() + 1]) < '!') {
        pos = n;
        return;
      }
    }
  }
  batch_error_report(p_.texts.tr("GOTO 文の行き先のラベルが存在しません"));
}

void BatchRunner::do_endloop(LoadedBatch& b, int& pos) {
  int depth = 0;
  for (int n = pos - 1; n >= 0; --n) {
    const std::string w = first_word(b.line(n));
    if (w == "endloop") {
      ++depth;
    } else if (w == "loop") {
      if (depth == 0) {
        pos = n;
        return;
      }
      --depth;
    }
  }
  batch_error_report(p_.texts.tr("endloop 文が多過ぎます"));
}

void BatchRunner::do_exitloop(LoadedBatch& b, int& pos) {
  int depth = 0;
  const int end = std::min(end_of_batch(b), kLastPosition + 1);
  for (int n = pos + 1; n < end; ++n) {
    const std::string w = first_word(b.line(n));
    if (w == "loop") {
      ++depth;
    } else if (w == "endloop") {
      if (depth == 0) {
        pos = n;
        return;
      }
      --depth;
    }
  }
  batch_error_report(p_.texts.tr("endloop 文がありません"));
}

// --- the status-line frame ---

void BatchRunner::status_show(std::string_view name) {
  if (!p_.settings.verbose) return;
  char field[24];
  std::snprintf(field, sizeof field, "[%-16.16s]", std::string(name).c_str());
  if (!status_shown_) {
    std::string text = p_.texts.tr(kStatusText);
    const size_t at = text.find("[%-16.16s]");
    text.replace(at, 10, field);
    p_.con.vram_write_string(0, text, kStatusAttr);
    status_shown_ = true;
  } else {
    p_.con.vram_write_string(2 * kStatusNameColumn, std::string_view(field), kStatusAttr);
  }
  if (p_.settings.trace) trace_text("[" + std::string(name) + "]");
}

void BatchRunner::status_hide() {
  if (!status_shown_) return;
  p_.con.vram_write_string(0, std::nullopt, kStatusOffAttr);
  p_.settings.echo = 1;
  status_shown_ = false;
  if (p_.settings.trace) trace_text("[END]");
}

void BatchRunner::run_framed(std::FILE* f, const BatchArgs* args, bool keep_open) {
  Console& con = p_.con;
  const bool verbose = p_.settings.verbose != 0;
  const int lines = p_.settings.lines;
  int x = 1, y = 1;
  if (verbose) {
    x = con.con_where_x();
    y = con.con_where_y() + con.con_window_top() - 1;  // screen row
    con.con_set_window(2, lines - 1);
    con.con_goto(x, std::max(1, y - 1));
  }
  batch_running = true;
  p_.fkeys.set_batch_running(true);
  p_.fkeys.fkey_draw_labels();
  status_show(batch_name);
  load_and_run(f, args, keep_open);
  status_hide();
  if (verbose) {
    x = con.con_where_x();
    y = con.con_where_y() + con.con_window_top() - 1;
    con.con_set_window(1, lines - 1);
    con.con_goto(x, y);
  }
  Variables::Registers r{};
  while (vars.pop(r)) {
    p_.settings.ERRORLEVEL = r.errorlevel;
    p_.settings.temp_register = r.temp;
  }
  if (verbose && batch_abort) {
    if (!p_.log.is_open() && p_.serial.rs_carrier()) {
      p_.ui.ui_message(p_.texts.tr("バッチ処理中止：【注意】ログが開いていません"));
    } else {
      p_.ui.ui_message(p_.texts.tr("バッチ処理中止"));
    }
  }
  batch_running = false;
  p_.fkeys.set_batch_running(false);
  p_.fkeys.fkey_draw_labels();
}

}  // namespace tw
