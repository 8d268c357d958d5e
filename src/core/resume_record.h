// The resume record: the terminal state kept in persistent memory from one
// run to the next.
#pragma once

namespace tw {

class Program;

class ResumeRecord {
 public:
  explicit ResumeRecord(Program& p) : p_(p) {}
  ResumeRecord(const ResumeRecord&) = delete;
  ResumeRecord& operator=(const ResumeRecord&) = delete;

  void resume_save();
  void resume_load();

 private:
  [[maybe_unused]] Program& p_;
};

}  // namespace tw
