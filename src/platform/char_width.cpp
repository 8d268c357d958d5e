#include "platform/char_width.h"

#include <algorithm>
#include <array>

namespace tw::char_width {

namespace {
struct WidthRun {
  char32_t first, last;
  int width;
};
#include "wcwidth_table.inc"
}  // namespace

int columns(char32_t cp) {
  if (cp < 0x20) return -1;
  if (cp < 0x7F) return 1;
  if (cp > 0x10FFFF) return -1;
  const auto it = std::upper_bound(kWidthRuns.begin(), kWidthRuns.end(), cp,
                                   [](char32_t c, const WidthRun& r) { return c < r.first; });
  if (it == kWidthRuns.begin()) return 1;
  const WidthRun& r = *(it - 1);
  return cp <= r.last ? r.width : 1;
}

}  // namespace tw::char_width
