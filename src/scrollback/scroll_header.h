// The 64-byte header in front of a kept ring: what the next run needs to
// take the ring over, with a check value. Positions are offsets into the
// ring; a mark is its offset plus one, 0 when empty.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace tw {

struct ScrollHeader {
  static constexpr size_t kBytes = 64;
  static constexpr int kMarks = 10;
  // Mixed into the check value, so that memory that merely holds the same
  // sum is not taken for a header.
  static constexpr uint32_t kCheckMask = 0x54574B52;

  uint32_t size = 0;
  uint32_t write_pos = 0;
  uint32_t oldest_pos = 0;
  uint32_t saved_view_pos = 0;
  uint32_t auto_mark = 1;
  bool wrapped = false;
  std::array<uint32_t, kMarks> marks{};  // offset + 1, 0 = empty

  uint32_t check_value() const { return (write_pos + marks[kMarks - 1] + size) ^ kCheckMask; }
  void write(std::span<uint8_t> out) const;
  // The header in `in` when its check value holds, its size is `size` and
  // every position lies inside a ring of that size; nothing otherwise.
  static bool read(std::span<const uint8_t> in, uint32_t size, ScrollHeader& out);
};

}  // namespace tw
