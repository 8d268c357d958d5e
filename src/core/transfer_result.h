// What an external transfer program's result rows on the screen tell: the
// files moved, each with its direction letter, name and size, by the row
// forms the programs print (lrzsz's sz and rz among them).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

struct TransferFound {
  char letter = '-';
  std::string name;
  uint32_t size = 0;
  bool operator==(const TransferFound&) const = default;
};

// The echoed command line of a shell-out begins with this.
inline constexpr std::string_view kCommandEcho = "QX-DOS>";

// screen: the text rows from the top; rows first..last (inclusive) are read,
// the row after them only as the size row of the "Recv: O" form. xfl > 0
// names the word at row first + xfl / 100, column xfl % 100 when no form
// fits. The last entry is the one the reader logs after the rows; entries
// before it were logged as their rows came (and an entry with letter 'z'
// or 'Z' at the end too).
std::vector<TransferFound> read_transfer_rows(std::span<const std::string> screen, int first, int last, int16_t xfl);

}  // namespace tw
