// Building the recognizer's table: the byte classes from the patterns'
// elements, then every combined state reachable from the start, each
// stepped by one byte of every class through the walk.
#include "display/esc_recognizer.h"

namespace tw::esc {

namespace {

// Whether every element of every pattern, and the digit test of a number
// being read, takes bytes a and b alike: then the walk cannot tell them apart.
constexpr bool alike(uint8_t a, uint8_t b) {
  if (detail::is_digit(a) != detail::is_digit(b)) return false;
  for (const CompiledPattern& p : kCompiledPatterns)
    for (int i = 0; i < p.len; ++i)
      if (detail::fits(p.at[i], a) != detail::fits(p.at[i], b)) return false;
  return true;
}

constexpr Table build() {
  Table t;
  std::array<uint8_t, Table::kMaxClasses> sample{};  // one byte of each class
  for (int c = 0; c < 256; ++c) {
    int k = 0;
    while (k < t.classes && !alike(sample[k], static_cast<uint8_t>(c))) ++k;
    if (k == t.classes) {
      if (t.classes == Table::kMaxClasses) return t;  // not closed
      sample[t.classes++] = static_cast<uint8_t>(c);
    }
    t.byte_class[c] = static_cast<uint8_t>(k);
  }
  t.walks[0] = Walk{};
  t.states = 1;
  for (int s = 0; s < t.states; ++s) {
    for (int k = 0; k < t.classes; ++k) {
      Walk w = t.walks[s];
      const Outcome o = walk(kCompiledPatterns, w, sample[k]);
      int n = 0;
      while (n < t.states && !(t.walks[n] == w)) ++n;
      if (n == t.states) {
        if (t.states == Table::kMaxStates) return t;  // not closed
        t.walks[t.states++] = w;
      }
      t.next[s][k] = {static_cast<uint8_t>(n), o.alive, o.complete, o.fault};
    }
  }
  t.closed = true;
  return t;
}

}  // namespace

constexpr Table kTable = build();
static_assert(kTable.closed, "the recognizer's table needs more room");

}  // namespace tw::esc
