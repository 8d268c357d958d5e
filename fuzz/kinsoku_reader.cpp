// libFuzzer target: arbitrary bytes as a file to upload, read by the folding
// line reader with a width, a tab width and a kinsoku set taken from the
// input. Every line fits the buffer and counts its screen lines; without
// tabs the lines hold exactly the file's characters (folds only add line
// ends) and none runs past the width by more than the hang allows; the
// reader always moves on.
// Input: width, tab, set length, the set, then the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/kinsoku_reader.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The file as text mode gives it, without its line ends.
std::string without_lf(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '\n') out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int width = data[0];
  const int tab = data[1] % 17;
  const size_t set_len = std::min<size_t>(data[2] % 128, size - 3);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view set = bytes.substr(3, set_len);
  const std::string_view file = bytes.substr(3 + set_len);

  std::string plain;  // the file through text mode alone
  {
    tw::TextModeInput in(file);
    for (int c = in.get(); c >= 0; c = in.get()) plain += static_cast<char>(c);
  }

  tw::TextModeInput in(file);
  tw::KinsokuReader reader;
  std::string line, joined;
  size_t reads = 0;
  for (;;) {
    const int count = reader.read_upload_line(line, in, tw::FoldRules{width, tab, set});
    check(++reads <= 2 * plain.size() + 2);
    if (count == 0) {
      check(line.empty() && reader.carry().empty());
      break;
    }
    check(line.size() < tw::KinsokuReader::kLineBuffer);
    check(count == static_cast<int>((line.size() + 79) / 80));
    const size_t text = line.size() - (line.back() == '\n' ? 1 : 0);
    if (width > 0 && tab == 0) check(text <= static_cast<size_t>(width) + tw::KinsokuReader::kMaxHang + 1);
    joined += line;
  }
  if (tab == 0) check(without_lf(joined) == without_lf(plain));
  return 0;
}
