// Building the recognizer's tables: the byte classes from the patterns'
// elements, then every combined state reachable from the start, each
// stepped by one byte of every class through the walk; then each pattern's
// states with the value operations of every step. Taking values by table.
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

// Notes the value operations of one step, in order.
struct OpRecorder {
  std::array<ValueOp, 3> op{};
  int n = 0;
  constexpr void push(ValueOp o) {
    if (n < static_cast<int>(op.size())) op[n] = o;
    ++n;
  }
  constexpr void zero() { push(ValueOp::Zero); }
  constexpr void number(uint8_t) { push(ValueOp::Number); }
  constexpr void byte(uint8_t) { push(ValueOp::Byte); }
  constexpr void digit(uint8_t) { push(ValueOp::Digit); }
};

constexpr ValueTable build_values(const CompiledPattern& p, const Table& t,
                                  const std::array<uint8_t, Table::kMaxClasses>& sample) {
  ValueTable v;
  v.states[0] = PatternState{};
  v.count = 1;
  for (int s = 0; s < v.count; ++s) {
    for (int k = 0; k < t.classes; ++k) {
      PatternState st = v.states[s];
      OpRecorder rec;
      step_into(p, st, sample[k], rec);
      if (rec.n > static_cast<int>(ValueStep{}.op.size())) return v;  // not closed
      int n = 0;
      while (n < v.count && !(v.states[n] == st)) ++n;
      if (n == v.count) {
        if (v.count == ValueTable::kMaxStates) return v;  // not closed
        v.states[v.count++] = st;
      }
      ValueStep& vs = v.next[s][k];
      vs.next = static_cast<uint8_t>(n);
      vs.ops = static_cast<uint8_t>(rec.n);
      for (int i = 0; i < rec.n; ++i) vs.op[i] = rec.op[i];
    }
  }
  v.closed = true;
  return v;
}

constexpr std::array<uint8_t, Table::kMaxClasses> class_samples(const Table& t) {
  std::array<uint8_t, Table::kMaxClasses> sample{};
  for (int c = 255; c >= 0; --c) sample[t.byte_class[c]] = static_cast<uint8_t>(c);
  return sample;
}

}  // namespace

constexpr Table kTable = build();
static_assert(kTable.closed, "the recognizer's table needs more room");

constexpr std::array<ValueTable, kPatterns> kValueTables = [] {
  std::array<ValueTable, kPatterns> out{};
  for (int i = 0; i < kPatterns; ++i)
    out[i] = build_values(kCompiledPatterns[i], kTable, class_samples(kTable));
  return out;
}();
static_assert([] {
  for (const ValueTable& v : kValueTables)
    if (!v.closed) return false;
  return true;
}(), "a pattern's value table needs more room");

bool take_values(int i, std::string_view seq, Values& out) {
  out = Values{};
  detail::ValuesSink sink{out};
  const ValueTable& t = kValueTables[i];
  uint8_t s = 0;
  for (const char ch : seq) {
    const uint8_t c = static_cast<uint8_t>(ch);
    const ValueStep& vs = t.next[s][kTable.byte_class[c]];
    s = vs.next;
    for (int k = 0; k < vs.ops; ++k) {
      switch (vs.op[k]) {
        case ValueOp::Zero: sink.zero(); break;
        case ValueOp::Number: sink.number(c); break;
        case ValueOp::Byte: sink.byte(c); break;
        case ValueOp::Digit: sink.digit(c); break;
      }
    }
  }
  return !out.overflow;
}

}  // namespace tw::esc
