// libFuzzer target: arbitrary bytes as the screen rows a transfer program
// left (rows split at '\n'), read for the transfer log as the shell-out does,
// each file found written as its log line. Input: two bytes of xfl, then the
// rows. Every result must be one of the direction letters with a name taken
// from the rows, and every log line one line of the fixed layout.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/transfer_result.h"
#include "fuzz_check.h"
#include "log/transfer_log.h"

using tw::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto xfl = static_cast<int16_t>(data[0] | data[1] << 8);
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  std::vector<std::string> rows;
  for (size_t pos = 0; pos <= text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    rows.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  // The last row is the cursor's, as on the screen.
  const int last = static_cast<int>(rows.size()) - 2;
  const std::vector<tw::TransferFound> found = tw::read_transfer_rows(rows, 0, last, xfl);
  check(!found.empty(), "no result");
  tw::LocalTime t;
  t.year = 2027, t.month = 1, t.day = 3, t.hour = 12, t.minute = 0;
  for (const tw::TransferFound& f : found) {
    check(std::string_view("vVpPzZT-").find(f.letter) != std::string_view::npos, "direction letter");
    bool from_rows = f.name.empty();
    for (const std::string& r : rows) from_rows = from_rows || r.find(f.name) != std::string::npos;
    check(from_rows, "a name that no row holds");
    if (f.letter == '-') check(f.size == 0, "a size without a form");
    const std::string line = tw::transfer_line(f.name, f.letter, 5, f.size, t, 9600, "E");
    check(line.ends_with("  E\n"), "line end");
    check(line.find('\n') == line.size() - 1, "one line");
  }
  return 0;
}
