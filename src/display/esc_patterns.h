// The emulator's recognizer patterns: the table of ten sequence patterns in
// the order that decides which one executes, and the matcher that advances
// one pattern by one byte and takes the values of a completed sequence.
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
  bool alive() const { return pos != kFailed; }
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

// Advances st by byte c; collects values into out when given.
Step step(const CompiledPattern& pattern, PatternState& st, uint8_t c, Values* out = nullptr);

// Walks a completed pattern over the sequence again and takes its values;
// false when it would give more than Values::kMax.
bool take_values(const CompiledPattern& pattern, std::string_view seq, Values& out);

}  // namespace tw::esc
