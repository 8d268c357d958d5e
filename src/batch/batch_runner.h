// The batch interpreter: finding a batch by name (a section of the default
// batch file, a file of its own), loading and cleaning its lines, the
// arguments and the substitution of %1 and %name%, running the lines with
// the control keywords (case, if, goto, loops, return, shift), the status
// line of an outermost batch and the batch error report. Owns the batch
// state of the whole program, the batch heap and the user variables.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_heap.h"
#include "batch/variables.h"

namespace tw {

class Program;

// The 24 argument texts of a call: slot 0 the batch file's path, 1-23 the arguments.
inline constexpr size_t kBatchArgSlots = 24;
using BatchArgs = std::array<std::string, kBatchArgSlots>;

// One loaded batch: its cleaned lines, their expansions and its arguments,
// charged to the batch heap for as long as it exists.
class LoadedBatch {
 public:
  static constexpr int kMaxLines = 64;

  explicit LoadedBatch(BatchHeap& heap) : heap_(heap) {}
  ~LoadedBatch() { heap_.give_raw(charged_); }
  LoadedBatch(const LoadedBatch&) = delete;
  LoadedBatch& operator=(const LoadedBatch&) = delete;

  // False when the heap has no room for bytes more.
  bool charge(size_t bytes);
  void refund(size_t bytes);

  int size() const { return static_cast<int>(source.size()); }
  // The expanded line at a position; empty past the end.
  std::string_view line(int pos) const;

  std::vector<std::string> source;
  std::vector<std::string> expanded;
  bool has_args = false;
  BatchArgs args;

 private:
  BatchHeap& heap_;
  size_t charged_ = 0;
};

class BatchRunner {
 public:
  static constexpr size_t kNameMax = 15;          // batch_name
  static constexpr size_t kBchfMax = 79;          // the default batch file's name
  static constexpr size_t kExpansionMax = 255;    // one substituted line
  static constexpr int kLastPosition = 63;        // a jump here ends the batch after the line
  // Calls nested deeper than this stop with a message: a batch that calls
  // itself ends there instead of exhausting the machine.
  static constexpr int kMaxCallDepth = 32;
  static constexpr size_t kCaseBufferMax = 254;   // case text buffer: tested and restarted above
  static constexpr int kQuietMs = 200;            // a prompt pattern wants this much silence
  static constexpr int64_t kEscAgainMs = 1000;    // a second ESC this soon stops the batch
  static constexpr uint8_t kStatusAttr = 0xA5;
  static constexpr uint8_t kStatusOffAttr = 0xE1;
  static constexpr int kStatusNameColumn = 58;

  explicit BatchRunner(Program& p) : p_(p) {}
  BatchRunner(const BatchRunner&) = delete;
  BatchRunner& operator=(const BatchRunner&) = delete;

  // --- the batch state of the program ---
  std::string batch_name = "#";
  int current_line = -1;
  bool batch_running = false;
  bool in_phone_book = false;
  bool batch_abort = false;
  bool vars_changed = false;
  size_t lowest_free_memory = 65535;

  BatchHeap heap;
  Variables vars{heap};

  // --- finding and loading ---
  // The path of a batch file name (empty: the default batch file).
  std::string batch_path(std::string_view name) const;
  // Stores a new default batch file name (empty: "QX.BCH") and returns the path of name.
  std::string batch_path(std::string_view name, std::string_view new_bchf);
  // Finds and runs the batch a call text names; subst: arguments are
  // unquoted and "ERRORLEVEL" replaced (call, rb), or kept raw (callq).
  void call_batch(std::string_view text, bool subst);
  // Reads the lines of f from its position to the end of the section, runs
  // them with the arguments (null: none) and frees them. f is closed unless
  // it is the phone book (keep_open).
  void load_and_run(std::FILE* f, const BatchArgs* args, bool keep_open);
  // An outermost batch: load and run inside the status-line frame.
  void run_framed(std::FILE* f, const BatchArgs* args, bool keep_open);
  // A line without its leading blanks, its comment and its trailing blanks.
  static std::string clean_line(std::string_view text);
  // Fills (first) or refreshes the expanded lines.
  void substitute(LoadedBatch& b, bool first);
  void shift_arguments(LoadedBatch& b);
  // One expanded line (without the label rule).
  std::string expand(const LoadedBatch& b, std::string_view line) const;

  // "  %s [%s:%d]\n" with the batch name and line, the alert, batch_abort.
  void batch_error_report(std::string_view message);
  // ESC taken as the answer of a command (readbox, batkey, waithook): the
  // batch goes on, unless it is the second such ESC within kEscAgainMs,
  // which stops it ("User's break in"; true), so that a batch looping
  // around such a command can still be left.
  bool esc_answer_stops();

  // The loaded batch running now (null outside a batch).
  LoadedBatch* current() { return current_; }
  int call_depth() const { return depth_; }

 private:
  friend class CaseConstruct;

  void load_lines(std::FILE* f, LoadedBatch& b);
  void run_lines(LoadedBatch& b);
  bool run_keyword(LoadedBatch& b, int& pos, const std::string& word, std::string_view text);
  // A command of an if or case line: the words that jump, or the dispatcher.
  // False when the word was none of them and the line went to the dispatcher.
  void run_command(LoadedBatch& b, int& pos, std::string_view command);
  void dispatch_line(LoadedBatch& b, std::string_view line);
  void do_goto(LoadedBatch& b, int& pos, std::string_view text);
  void do_endloop(LoadedBatch& b, int& pos);
  void do_exitloop(LoadedBatch& b, int& pos);
  void do_if(LoadedBatch& b, int& pos, std::string_view text);
  bool if_condition(std::string& t);
  void skip_block(LoadedBatch& b, int& pos, bool stop_at_else);
  bool break_requested();
  void status_show(std::string_view name);
  void status_hide();
  void trace_text(std::string_view text);
  int end_of_batch(const LoadedBatch& b) const;

  Program& p_;
  LoadedBatch* current_ = nullptr;
  int depth_ = 0;
  int64_t last_esc_answer_ms_ = -1;
  bool status_shown_ = false;
};

// The first word of a line (up to a space or tab), lower-cased, and the text
// after the blanks that follow it.
std::string first_word(std::string_view line, std::string_view* rest = nullptr);

// The pattern comparison of "if match": * and ? as the batch language knows them.
bool batch_match(std::string_view text, std::string_view pattern);

// Command-table handlers of the calls.
void cmd_call(Program& p, std::string& args, int from_batch);
void cmd_callq(Program& p, std::string& args, int from_batch);

}  // namespace tw
