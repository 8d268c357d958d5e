// The emulator's recognizer patterns: the table of ten sequence patterns in
// the order that decides which one executes, the matcher that advances one
// pattern by one byte, the walk of all ten side by side, and the values of a
// completed sequence.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace tw::esc {

// Handler kinds (what a completed pattern means).
enum Kind : uint8_t {
  kEscChar = 1,      // ESC and one character
  kCsiNumbers = 2,   // CSI with two or more numbers and a final letter
  kCsiTwo = 3,       // CSI with exactly two numbers and a final letter
  kCsiOne = 4,       // CSI with at most one number and a final character
  kCsiBare = 5,      // CSI and a final character
  kPrivate = 6,      // CSI ? n letter
  kPrivateList = 7,  // CSI ? n letter ; ... (only the first number and letter count)
  kConsoleMode = 8,  // CSI > n letter
  kEscTwo = 9,       // ESC and two characters
  kEscDollar = 10,   // ESC $ and two characters
};

struct Pattern {
  std::string_view text;
  Kind kind;
};

// Elements: a plain character; "%C" any of 0x20-0x7E; "%c" a letter; "%d" a
// run of digits, possibly empty; "%%" a '%'; "%3" / "%2" a loop mark back to
// the element that many characters before it. "[" stands for CSI.
inline constexpr int kPatterns = 10;
inline constexpr std::array<Pattern, kPatterns> kPatternTable{{
    {"%C", kEscChar},
    {"[%d;%d%3%c", kCsiNumbers},
    {"[%d;%d%c", kCsiTwo},
    {"[%d%C", kCsiOne},
    {"[%C", kCsiBare},
    {"[?%d%c;%d%3%c", kPrivateList},
    {"[?%d%c", kPrivate},
    {"[>%d%c", kConsoleMode},
    {"%C%C", kEscTwo},
    {"$%C%C", kEscDollar},
}};

// One element of a pattern, as found at a character position of its text.
enum class Elem : uint8_t { Plain, AnyChar, Letter, Number, Percent, Loop, End, Bad };
struct Element {
  Elem type = Elem::End;
  char ch = 0;       // the plain character
  int8_t back = 0;   // loop marks: characters back from the mark
  int8_t width = 1;  // characters the element takes in the text
};

// A pattern text with the element at each character position worked out
// once, so that matching does not parse the text for every byte.
struct CompiledPattern {
  static constexpr int kMaxLen = 16;
  std::array<Element, kMaxLen + 1> at{};  // at[len] is End
  int len = 0;
};

constexpr Element parse_element(std::string_view p, int pos) {
  if (pos < 0 || pos >= static_cast<int>(p.size())) return {Elem::End};
  if (p[pos] != '%') return {Elem::Plain, p[pos]};
  if (pos + 1 >= static_cast<int>(p.size())) return {Elem::Bad};
  switch (p[pos + 1]) {
    case 'C': return {Elem::AnyChar, 0, 0, 2};
    case 'c': return {Elem::Letter, 0, 0, 2};
    case 'd': return {Elem::Number, 0, 0, 2};
    case '%': return {Elem::Percent, 0, 0, 2};
    case '2': return {Elem::Loop, 0, 2, 2};
    case '3': return {Elem::Loop, 0, 3, 2};
    default: return {Elem::Bad};
  }
}

// A text longer than kMaxLen is cut (the table's longest is 13).
constexpr CompiledPattern compile(std::string_view text) {
  CompiledPattern c;
  c.len = static_cast<int>(text.size() < CompiledPattern::kMaxLen ? text.size()
                                                                  : CompiledPattern::kMaxLen);
  for (int i = 0; i < c.len; ++i) c.at[i] = parse_element(text.substr(0, c.len), i);
  return c;
}

inline constexpr std::array<CompiledPattern, kPatterns> kCompiledPatterns = [] {
  std::array<CompiledPattern, kPatterns> out{};
  for (int i = 0; i < kPatterns; ++i) out[i] = compile(kPatternTable[i].text);
  return out;
}();

// Position of one pattern in the bytes received since ESC.
struct PatternState {
  static constexpr int8_t kFailed = -1;
  int8_t pos = 0;
  bool in_number = false;
  constexpr bool alive() const { return pos != kFailed; }
  constexpr bool operator==(const PatternState&) const = default;
};

// The numbers and characters of a completed sequence.
struct Values {
  static constexpr int kMax = 10;
  std::array<int, kMax> v{};
  int count = 0;
  bool overflow = false;  // the sequence would give more than kMax
};

// Fault: the pattern text holds an unknown element (a fault of the table).
enum class Step : uint8_t { Alive, Failed, Complete, Fault };

namespace detail {

// Numbers beyond 16 bits are not expected; a longer run of digits stops
// growing here instead of overflowing.
inline constexpr int kNumberCap = 65535;

constexpr Element element_at(const CompiledPattern& p, int pos) {
  return pos >= 0 && pos < p.len ? p.at[pos] : Element{Elem::End};
}

constexpr bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr bool fits(const Element& e, uint8_t c) {
  switch (e.type) {
    case Elem::Plain: return c == static_cast<uint8_t>(e.ch);
    case Elem::AnyChar: return c >= 0x20 && c <= 0x7E;
    case Elem::Letter: return is_letter(c);
    case Elem::Number: return is_digit(c);
    case Elem::Percent: return c == '%';
    default: return false;
  }
}

// Where a step puts the values it takes: into Values, or nowhere.
struct ValuesSink {
  Values& out;
  constexpr void add(int v) {
    if (out.count == Values::kMax) {
      out.overflow = true;
      return;
    }
    out.v[out.count++] = v;
  }
  constexpr void zero() { add(0); }                   // an empty number
  constexpr void number(uint8_t c) { add(c - '0'); }  // the first digit of one
  constexpr void byte(uint8_t c) { add(c); }          // a character element
  constexpr void digit(uint8_t c) {                   // a further digit
    if (out.count == 0 || out.overflow) return;
    int& v = out.v[out.count - 1];
    v = v * 10 + (c - '0');
    if (v > kNumberCap) v = kNumberCap;
  }
};

struct NoValues {
  constexpr void zero() {}
  constexpr void number(uint8_t) {}
  constexpr void byte(uint8_t) {}
  constexpr void digit(uint8_t) {}
};

}  // namespace detail

// Advances st by byte c, telling sink the values it takes. constexpr so
// that the recognizer's tables can be built from it at compile time.
template <class Sink>
constexpr Step step_into(const CompiledPattern& pattern, PatternState& st, uint8_t c, Sink& sink) {
  using namespace detail;
  if (!st.alive()) return Step::Failed;
  if (st.in_number) {
    if (is_digit(c)) {
      sink.digit(c);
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
        if (is_digit(c)) {
          sink.number(c);
          st.in_number = true;
          return st.pos >= len ? Step::Complete : Step::Alive;
        }
        sink.zero();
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
        if (e.type != Elem::Plain) sink.byte(c);
        st.pos = static_cast<int8_t>(st.pos + e.width);
        return st.pos >= len ? Step::Complete : Step::Alive;
    }
  }
  st.pos = PatternState::kFailed;
  return Step::Failed;
}

// Advances st by byte c; collects values into out when given.
constexpr Step step(const CompiledPattern& pattern, PatternState& st, uint8_t c,
                    Values* out = nullptr) {
  if (out) {
    detail::ValuesSink sink{*out};
    return step_into(pattern, st, c, sink);
  }
  detail::NoValues none;
  return step_into(pattern, st, c, none);
}

// The positions of all the patterns in the bytes since ESC.
using Walk = std::array<PatternState, kPatterns>;

// What one byte after ESC does to the patterns: bit i of complete / fault
// is pattern i of the table completing / meeting a fault in its text.
struct Outcome {
  uint16_t complete = 0;
  uint16_t fault = 0;
  bool alive = false;  // some pattern goes on after this byte
  constexpr bool operator==(const Outcome&) const = default;
};

// Steps every pattern still alive by c, in table order: the reference the
// recognizer's table is built from.
constexpr Outcome walk(const std::array<CompiledPattern, kPatterns>& patterns, Walk& w, uint8_t c) {
  Outcome o;
  for (int i = 0; i < kPatterns; ++i) {
    PatternState& st = w[i];
    if (!st.alive()) continue;
    const Step s = step(patterns[i], st, c);
    if (s == Step::Fault) o.fault = static_cast<uint16_t>(o.fault | 1u << i);
    if (s == Step::Complete) o.complete = static_cast<uint16_t>(o.complete | 1u << i);
    o.alive = o.alive || st.alive();
  }
  return o;
}

// Walks a completed pattern over the sequence again and takes its values;
// false when it would give more than Values::kMax.
bool take_values(const CompiledPattern& pattern, std::string_view seq, Values& out);

}  // namespace tw::esc
