// The resume record: the terminal state (screen, cursor, heights, modes,
// code-set state, the line editor's history) kept in the two pager pages of
// the expanded-memory handle from one run to the next.
#pragma once
#include <cstdint>
#include <span>

namespace tw {

class Program;

class ResumeRecord {
 public:
  static constexpr size_t kFieldsEnd = 36;  // the check covers bytes 2-35
  static constexpr size_t kScreenAt = 36;
  static constexpr size_t kScreenBytes = 8000;
  static constexpr size_t kHistoryAt = kScreenAt + kScreenBytes;
  static constexpr size_t kHistoryBytes = 1580;
  static constexpr size_t kBytes = kHistoryAt + kHistoryBytes;

  explicit ResumeRecord(Program& p) : p_(p) {}
  ResumeRecord(const ResumeRecord&) = delete;
  ResumeRecord& operator=(const ResumeRecord&) = delete;

  void resume_save();
  void resume_load();

  // The 16-bit sum of bytes 2-35.
  static uint16_t check_value(std::span<const uint8_t> record);

 private:
  void save_into(std::span<uint8_t> rec);
  bool load_from(std::span<const uint8_t> rec);

  Program& p_;
};

}  // namespace tw
