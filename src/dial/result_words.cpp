#include "dial/result_words.h"

#include <array>

namespace tw {

namespace {

struct ResultWord {
  std::string_view word;
  int code;
};

// Longer words stand before the words they begin with ("NO CARRIER" before
// "NO", "CFIET" before "CFI"), so the order is part of the table.
constexpr std::array<ResultWord, 19> kResultWords{{
    {"CONNECT", result_code::kConnect},
    {"CN", result_code::kConnect},
    {"BUSY", result_code::kBusy},
    {"CFIET", result_code::kBusy},
    {"NO CARRIER", result_code::kNoCarrier},
    {"CFIRT", result_code::kNoCarrier},
    {"VOICE", result_code::kVoice},
    {"OK", result_code::kOk},
    {"VAL", result_code::kOk},
    {"RINGING", result_code::kRinging},
    {"HAND SET IN USE", result_code::kError},
    {"NO", result_code::kError},
    {"RING", result_code::kError},
    {"ERROR", result_code::kError},
    {"INC", result_code::kError},
    {"INV", result_code::kError},
    {"LSD", result_code::kError},
    {"DLC", result_code::kError},
    {"CFI", result_code::kError},
}};

}  // namespace

int lookup_result_word(std::string_view line) {
  for (const ResultWord& w : kResultWords)
    if (line.starts_with(w.word)) return w.code;
  return result_code::kNone;
}

}  // namespace tw
