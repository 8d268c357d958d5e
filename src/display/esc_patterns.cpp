// Taking the values of a completed sequence.
#include "display/esc_patterns.h"

namespace tw::esc {

bool take_values(const CompiledPattern& pattern, std::string_view seq, Values& out) {
  out = Values{};
  PatternState st;
  for (char ch : seq) step(pattern, st, static_cast<uint8_t>(ch), &out);
  return !out.overflow;
}

}  // namespace tw::esc
