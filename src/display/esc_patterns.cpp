// Matching one sequence pattern byte by byte, with its loop marks and the
// values it takes.
#include "display/esc_patterns.h"

namespace tw::esc {

namespace {

// Numbers beyond 16 bits are not expected; a longer run of digits stops
// growing here instead of overflowing.
constexpr int kNumberCap = 65535;

Element element_at(const CompiledPattern& p, int pos) {
  return pos >= 0 && pos < p.len ? p.at[pos] : Element{Elem::End};
}

constexpr bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool fits(const Element& e, uint8_t c) {
  switch (e.type) {
    case Elem::Plain: return c == static_cast<uint8_t>(e.ch);
    case Elem::AnyChar: return c >= 0x20 && c <= 0x7E;
    case Elem::Letter: return is_letter(c);
    case Elem::Number: return is_digit(c);
    case Elem::Percent: return c == '%';
    default: return false;
  }
}

void add_value(Values* out, int v) {
  if (!out) return;
  if (out->count == Values::kMax) {
    out->overflow = true;
    return;
  }
  out->v[out->count++] = v;
}

void add_digit(Values* out, uint8_t c) {
  if (!out || out->count == 0 || out->overflow) return;
  int& v = out->v[out->count - 1];
  v = v * 10 + (c - '0');
  if (v > kNumberCap) v = kNumberCap;
}

}  // namespace

Step step(const CompiledPattern& pattern, PatternState& st, uint8_t c, Values* out) {
  if (!st.alive()) return Step::Failed;
  if (st.in_number) {
    if (is_digit(c)) {
      add_digit(out, c);
      return Step::Alive;
    }
    st.in_number = false;
  }
  const int len = pattern.len;
  // Each pass either takes c, fails, or moves forward past a number or a
  // mark; a mark jumps back only onto an element that takes c.
  for (int guard = 0; guard <= 2 * len; ++guard) {
    const Element e = element_at(pattern, st.pos);
    switch (e.type) {
      case Elem::Number:
        st.pos = static_cast<int8_t>(st.pos + 2);
        add_value(out, is_digit(c) ? c - '0' : 0);
        if (is_digit(c)) {
          st.in_number = true;
          return st.pos >= len ? Step::Complete : Step::Alive;
        }
        continue;
      case Elem::Loop: {
        const int mark = st.pos;
        st.pos = static_cast<int8_t>(st.pos + 2);
        const Element back = element_at(pattern, mark - e.back);
        if (!fits(element_at(pattern, st.pos), c) && fits(back, c))
          st.pos = static_cast<int8_t>(mark - e.back);
        continue;
      }
      case Elem::Bad:
        st.pos = PatternState::kFailed;
        return Step::Fault;
      case Elem::End:
        st.pos = PatternState::kFailed;
        return Step::Failed;
      default:
        if (!fits(e, c)) {
          st.pos = PatternState::kFailed;
          return Step::Failed;
        }
        if (e.type != Elem::Plain) add_value(out, c);
        st.pos = static_cast<int8_t>(st.pos + e.width);
        return st.pos >= len ? Step::Complete : Step::Alive;
    }
  }
  st.pos = PatternState::kFailed;
  return Step::Failed;
}

bool take_values(const CompiledPattern& pattern, std::string_view seq, Values& out) {
  out = Values{};
  PatternState st;
  for (char ch : seq) step(pattern, st, static_cast<uint8_t>(ch), &out);
  return !out.overflow;
}

}  // namespace tw::esc
