// What an external transfer program's result rows on the screen tell: the
// files moved, each with its direction letter, name and size, by the row
// forms the programs print (lrzsz's sz and rz among them).
#pragma once
#include <cstdint>
#include <deque>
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

// The rows a command's console output makes, as an 80-column screen shows
// them (a CR goes back to the row's start, BS one column, an escape
// sequence shows nothing), kept also when they scroll off the top: a
// transfer program whose retries fill the screen leaves its first rows only
// here. The last kMaxRows are kept.
class OutputRows {
 public:
  static constexpr size_t kMaxRows = 2048;
  static constexpr size_t kCols = 80;
  static constexpr size_t kTab = 8;

  void feed(uint8_t b);
  // The finished rows, then the row being written (the cursor's).
  std::vector<std::string> rows() const;

 private:
  void end_row();

  std::deque<std::string> done_;
  std::string row_;
  size_t col_ = 0;
  int escape_ = 0;  // 1 after ESC, 2 inside a control sequence
};

// screen: the text rows from the top; rows first..last (inclusive) are read,
// the row after them only as the size row of the "Recv: O" form. xfl > 0
// names the word at row first + xfl / 100, column xfl % 100 when no form
// fits. The last entry is the one the reader logs after the rows; entries
// before it were logged as their rows came (and an entry with letter 'z'
// or 'Z' at the end too).
std::vector<TransferFound> read_transfer_rows(std::span<const std::string> screen, int first, int last, int16_t xfl);

}  // namespace tw
