// The modem's result words as the dialer reads them: each line is matched
// against the table in order by its beginning, and the word's code decides
// what the dial sequence does next.
#pragma once
#include <string_view>

namespace tw {

namespace result_code {
inline constexpr int kNone = -1;       // no result word (an echo, a blank line)
inline constexpr int kOk = 0;          // command accepted
inline constexpr int kConnect = 1;
inline constexpr int kNoCarrier = 3;   // failed call: redial
inline constexpr int kError = 4;
inline constexpr int kBusy = 7;
inline constexpr int kRinging = 11;    // keep reading
inline constexpr int kVoice = 12;      // failed call: redial
}  // namespace result_code

// The code of the first word of the table that the line begins with, or -1.
int lookup_result_word(std::string_view line);

}  // namespace tw
