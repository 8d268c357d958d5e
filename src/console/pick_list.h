// The pick list: lines given by the caller, shown in a window of n rows,
// scrolled with the cursor and ROLL keys; the line chosen is returned.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class Program;

class PickList {
 public:
  static constexpr size_t kMaxLine = 80;  // a line keeps at most 79 bytes

  explicit PickList(Program& p) : p_(p) {}

  // n = -1 frees the list, n = 0 appends text (its last byte, the line end,
  // removed), n > 0 shows the list in rows 2 .. n + 1 of the window and
  // returns the line chosen ("" when cancelled or the list is empty).
  std::string pick_list(int n, std::string_view text = {});

  size_t size() const { return lines_.size(); }

 private:
  std::string show(int n);
  void write_row(int row, size_t line);
  void reverse_row(int row);

  Program& p_;
  std::vector<std::string> lines_;
};

}  // namespace tw
