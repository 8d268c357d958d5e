// Finding, loading, cleaning and substituting batches.
#include <algorithm>
#include <cstdio>

#include "batch/batch_file.h"
#include "batch/batch_runner.h"
#include "commands/argument_tools.h"
#include "core/program.h"
#include "platform/charset.h"
#include "platform/encoding.h"

namespace tw {
namespace {

bool has_dir_part(std::string_view name) { return name.find_first_of(":/\\") != std::string_view::npos; }

uint8_t byte_at(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

}  // namespace

// charged_ grows only when the heap granted the bytes, so the destructor gives back exactly what
// this batch still holds.
bool LoadedBatch::charge(size_t bytes) {
  if (!heap_.take(bytes)) return false;
  charged_ += BatchHeap::cost(bytes);
  return true;
}

void LoadedBatch::refund(size_t bytes) {
  // Capped at charged_, which is unsigned and would wrap if more were given back than was taken.
  const size_t c = std::min(BatchHeap::cost(bytes), charged_);
  heap_.give_raw(c);
  charged_ -= c;
}

std::string_view LoadedBatch::line(int pos) const {
  return pos >= 0 && pos < static_cast<int>(expanded.size()) ? std::string_view(expanded[static_cast<size_t>(pos)])
                                                              : std::string_view();
}

// The extension is added only when the name part has no dot, and the program directory only when
// the name has no drive or directory: "LOGIN" becomes LOGIN.BCH in the program directory.
std::string BatchRunner::batch_path(std::string_view name) const {
  std::string file(name.empty() ? std::string_view(p_.settings.bchf) : name);
  const PathParts parts = dos_split_path(file);
  if (parts.name.find('.') == std::string_view::npos) file += ".BCH";
  if (!has_dir_part(file)) file = p_.state.program_dir + file;
  return file;
}

std::string BatchRunner::batch_path(std::string_view name, std::string_view new_bchf) {
  // The default is stored first, so an empty name resolves to the new default file.
  p_.settings.bchf = new_bchf.empty() ? std::string("QX.BCH") : std::string(new_bchf.substr(0, kBchfMax));
  return batch_path(name);
}

std::string BatchRunner::clean_line(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && is_field_blank(text[i])) ++i;
  std::string out;
  bool in_double = false, in_single = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    // A ';' starts a comment only outside quotes: send "a;b" ; note is kept as send "a;b".
    if (!in_double && !in_single && (c == ';' || c == '\n')) break;
    // Double-byte characters are copied whole before the backslash and quote tests, since their
    // second byte can have the value of a backslash.
    if (charset::is_lead(byte_at(text, i)) && i + 1 < text.size()) {
      out.append(text.substr(i, 2));
      ++i;
      continue;
    }
    // Inside double quotes a backslash shields the next character, so \" does not end the quoted
    // text.
    if (in_double && c == '\\' && i + 1 < text.size()) {
      out.append(text.substr(i, 2));
      ++i;
      continue;
    }
    if (c == '"' && !in_single) in_double = !in_double;
    if (c == '\'' && !in_double) in_single = !in_single;
    out += c;
  }
  while (!out.empty() && is_field_blank(out.back())) out.pop_back();
  return out;
}

void BatchRunner::call_batch(std::string_view text, bool subst) {
  size_t start = 0;
  while (start < text.size() && is_field_blank(text[start])) ++start;
  text.remove_prefix(start);
  if (text.empty()) return;

  std::string name, rest;
  take_field(text, &name, &rest, " (");
  if (!name.empty() && name[0] == '#') name.erase(0, 1);
  std::string file_name, section = name;
  if (const size_t hash = name.find('#'); hash != std::string::npos) {
    file_name = name.substr(0, hash);
    section = name.substr(hash + 1);
  }
  text_lower_sjis(section);

  const std::string path = batch_path(file_name);
  std::string refusal;
  FilePtr f = p_.m.files.open(path, "rb", &refusal);
  if (!f) {
    p_.con.con_puts(!refusal.empty() ? refusal : p_.texts.trf("バッチファイル[%s]が見つかりません", {path}));
    batch_error_report(p_.texts.tr("ERROR in"));
    return;
  }

  BatchArgs args;
  args[0] = path;
  std::string src = rest;
  for (size_t slot = 1; slot < kBatchArgSlots; ++slot) {
    std::string field;
    if (subst) {
      take_field(src, &field, &src, ",)");
      if (field == "ERRORLEVEL") field = std::to_string(p_.settings.ERRORLEVEL);
    } else {
      take_field_raw(src, &field, &src, ",)");
    }
    args[slot] = std::move(field);
  }

  bool found = false;
  TextLine line;
  while (!section.empty() && read_text_line(f.get(), line, p_.state.utf8_files)) {
    if (section_header_name(line.text) == section) {
      found = true;
      break;
    }
  }
  if (!found) {
    f = p_.m.files.open(batch_path(section), "rb", &refusal);
    if (!f) {
      batch_error_report(!refusal.empty() ? refusal : p_.texts.tr("コマンド／バッチ名が間違っています"));
      return;
    }
  }

  const std::string saved_name = batch_name;
  batch_name = section.substr(0, kNameMax);
  if (batch_running || in_phone_book) {
    if (status_shown_) status_show(batch_name);
    load_and_run(f.release(), &args, false);
    batch_name = saved_name;
    if (status_shown_) status_show(batch_name);
  } else {
    run_framed(f.release(), &args, false);
    batch_name = saved_name;
  }
  vars_changed = true;
}

void BatchRunner::load_lines(std::FILE* f, LoadedBatch& b) {
  TextLine line;
  bool cut_told = false;
  while (read_text_line(f, line, p_.state.utf8_files)) {
    if (ends_section(line.text)) break;
    if (line.cut && !cut_told) {
      // The rest of an over-long line is dropped, never run as a line of its own.
      p_.ui.ui_message(p_.texts.tr("バッチの行が長すぎます（255 文字を越えた分は捨てました）"));
      cut_told = true;
    }
    std::string cleaned = clean_line(line.text);
    if (cleaned.empty()) continue;
    if (b.size() == LoadedBatch::kMaxLines) {
      p_.ui.ui_message(p_.texts.tr("バッチの行数が多すぎます"));
      break;
    }
    if (!b.charge(cleaned.size())) {
      p_.ui.ui_message(p_.texts.tr("バッチ処理のためのメモリが足りません"));
      batch_abort = true;
      break;
    }
    b.source.push_back(std::move(cleaned));
  }
}

void BatchRunner::load_and_run(std::FILE* f, const BatchArgs* args, bool keep_open) {
  FilePtr owned(keep_open ? nullptr : f);
  if (depth_ >= kMaxCallDepth) {
    batch_error_report(p_.texts.tr("バッチの呼び出しが深すぎます"));
    return;
  }
  Variables::List saved_locals = vars.take_locals();
  {
    LoadedBatch b(heap);
    if (args) {
      size_t bytes = 0;
      for (const std::string& a : *args) bytes += a.size();
      if (b.charge(bytes)) {
        b.args = *args;
        b.has_args = true;
      } else {
        p_.ui.ui_message(p_.texts.tr("バッチ処理のためのメモリが足りません"));
        batch_abort = true;
      }
    }
    if (!batch_abort) load_lines(f, b);
    owned.reset();
    if (!batch_abort) {
      substitute(b, true);
      LoadedBatch* outer = current_;
      current_ = &b;
      ++depth_;
      run_lines(b);
      --depth_;
      current_ = outer;
    }
    lowest_free_memory = std::min(lowest_free_memory, heap.free());
  }
  current_line = -1;
  vars.free_locals();
  vars.restore_locals(std::move(saved_locals));
}

// Works in one pass from left to right: inserted values are not scanned again, and an unknown
// %name% leaves nothing. Locals and globals come before the environment. With "x" as argument 1,
// "%12 %%" gives "x2 %".
std::string BatchRunner::expand(const LoadedBatch& b, std::string_view line) const {
  std::string out;
  // The inner min keeps the unsigned subtraction from wrapping; text beyond 255 bytes is dropped.
  auto put = [&out](std::string_view s) { out.append(s.substr(0, kExpansionMax - std::min(out.size(), kExpansionMax))); };
  size_t i = 0;
  while (i < line.size() && out.size() < kExpansionMax) {
    const char c = line[i];
    if (c != '%') {
      put(line.substr(i, 1));
      ++i;
      continue;
    }
    if (i + 1 >= line.size()) break;  // a lone '%' at the end is dropped
    const char next = line[i + 1];
    if (next == '%') {
      put("%");
      i += 2;
    } else if (next >= '0' && next <= '9') {
      const int d = next - '0';
      if (b.has_args) {
        put(b.args[static_cast<size_t>(d)]);
      } else if (d == 0) {
        put(p_.state.program_dir + p_.state.phone_book_name);
      }
      i += 2;
    } else if (const size_t close = line.find('%', i + 1); close != std::string_view::npos) {
      const std::string_view name = line.substr(i + 1, close - i - 1);
      if (const std::string* v = vars.lookup_variable(name)) {
        put(*v);
      } else if (const auto env = p_.m.env.get(name)) {
        put(*env);
      }
      i = close + 1;
    } else {
      ++i;  // the '%' goes, the character after it stays
    }
  }
  return out;
}

void BatchRunner::substitute(LoadedBatch& b, bool first) {
  if (first) b.expanded.clear();
  for (int n = 0; n < b.size(); ++n) {
    std::string e = expand(b, b.source[static_cast<size_t>(n)]);
    if (e.size() > 1 && e[0] == ':' && !is_field_blank(e[1])) text_lower_sjis(e);
    const size_t at = static_cast<size_t>(n);
    if (!first && at < b.expanded.size()) {
      if (b.expanded[at] == e) continue;
      if (!b.charge(e.size())) {
        p_.ui.ui_message(p_.texts.tr("バッチ処理のためのメモリが足りません"));
        batch_abort = true;
        return;
      }
      b.refund(b.expanded[at].size());
      b.expanded[at] = std::move(e);
      continue;
    }
    if (!b.charge(e.size())) {
      p_.ui.ui_message(p_.texts.tr("バッチ処理のためのメモリが足りません"));
      batch_abort = true;
      return;
    }
    b.expanded.push_back(std::move(e));
  }
}

// Slot 0, the path, keeps its place; argument 2 becomes %1, argument 10 becomes %9, and the last
// slot is emptied. The lines are then expanded again to show the new values.
void BatchRunner::shift_arguments(LoadedBatch& b) {
  if (b.has_args) {
    for (size_t i = 1; i + 1 < kBatchArgSlots; ++i) b.args[i] = std::move(b.args[i + 1]);
    b.args[kBatchArgSlots - 1].clear();
  }
  substitute(b, false);
}

void cmd_call(Program& p, std::string& args, int) { p.batch.call_batch(args, true); }
void cmd_callq(Program& p, std::string& args, int) { p.batch.call_batch(args, false); }

}  // namespace tw
