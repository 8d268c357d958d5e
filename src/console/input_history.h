// The ring of the last 20 edited lines, with prefix recall (CTRL+E / CTRL+X)
// and the block form that the resume record keeps across runs.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace tw {

class InputHistory {
 public:
  static constexpr int kEntries = 20;
  static constexpr int kEntrySize = 79;  // 78 bytes of text and the NUL
  static constexpr int kMaxText = kEntrySize - 1;
  using Block = std::array<char, kEntries * kEntrySize>;

  // Stores text unless it is empty or equal (over 78 bytes) to the most
  // recent entry; the browse position goes to the write position. Returns
  // true when the line was stored (the caller rings the bell if asked to).
  bool add(std::string_view text);

  // One recall step. new_search takes current as the prefix and starts at
  // the write position. Returns the entry the browse position lands on.
  std::string recall(bool backwards, bool new_search, std::string_view current);

  // restore = false: the entries into block, oldest first, so that the most
  // recent is second to last; restore = true: back from block, write position 19.
  void keep(Block& block, bool restore);

  // A new edit browses from the write position.
  void reset_browse() { browse_ = write_; }

  std::string entry(int slot) const;
  int write_pos() const { return write_; }
  int browse_pos() const { return browse_; }

 private:
  using Entry = std::array<char, kEntrySize>;
  static std::string_view view(const Entry& e);
  static int step(int pos, bool backwards);

  std::array<Entry, kEntries> ring_{};
  int write_ = 0;
  int browse_ = 0;
  std::string prefix_;
};

}  // namespace tw
