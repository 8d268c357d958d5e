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
Step step(std::string_view pattern, PatternState& st, uint8_t c, Values* out = nullptr);

// Walks a completed pattern over the sequence again and takes its values;
// false when it would give more than Values::kMax.
bool take_values(std::string_view pattern, std::string_view seq, Values& out);

}  // namespace tw::esc
