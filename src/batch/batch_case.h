// The case construct of the batch runner: waiting for any of several
// patterns in what the host sends (one pattern tested per character, all of
// them at a line end, prompt patterns only after a quiet pause), the time-out
// and the breaks, and the commands of the pattern that came.
#pragma once
#include <string>
#include <string_view>

namespace tw {

class BatchRunner;
class LoadedBatch;
class Program;

class CaseConstruct {
 public:
  CaseConstruct(BatchRunner& runner, Program& p, LoadedBatch& b) : r_(runner), p_(p), b_(b) {}

  // The case at position pos with its time-out text; pos ends where the
  // batch goes on.
  void run(int& pos, std::string_view text);

 private:
  static constexpr int kBreakEsc = -1;
  static constexpr int kBreakAbort = -2;

  // The matching pattern line in [s, e), e on a time-out, or a break.
  int wait_for_pattern(int s, int e, int timeout_s);
  bool test(int line);
  bool test_all(int s, int e, int& found);
  // Runs the commands of line k and its continuation lines; true when they left the case.
  bool run_commands(int k, int e, int& pos);

  BatchRunner& r_;
  Program& p_;
  LoadedBatch& b_;
  std::string buf_;
};

}  // namespace tw
