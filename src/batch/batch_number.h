// Decimal numbers as batch commands read them: leading blanks, an optional
// sign, digits up to the first other character; no digits is 0. The value
// wraps like a 32-bit long.
#pragma once
#include <cstdint>
#include <string_view>

namespace tw {

constexpr int32_t batch_number(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\v' || s[i] == '\f' ||
                          s[i] == '\r'))
    ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  uint32_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10u + static_cast<uint32_t>(s[i] - '0');
  return static_cast<int32_t>(negative ? 0u - v : v);
}

constexpr bool batch_is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace tw
