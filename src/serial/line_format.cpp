/*
 * Turns the text and number settings of the line into chip values: `rsmode` is read by character
 * position, and speeds are reduced to doublings of 75.
 */
#include "serial/line_format.h"

#include <algorithm>

namespace tw {

namespace {
// Missing characters count as those of the default "N81RN".
char at(std::string_view s, size_t i) {
  constexpr std::string_view kDefault = "N81RN";
  return i < s.size() ? s[i] : kDefault[i];
}
}  // namespace

RsMode parse_rsmode(std::string_view s) {
  const char parity = at(s, 0);
  const auto bits = static_cast<uint8_t>((at(s, 1) - '5') & 3);
  const auto stop = static_cast<uint8_t>((at(s, 2) - '0') & 3);
  // "N81RN" gives 0x6E: 0x02, 3 << 2 for eight bits, 0x20 since parity is not 'O', and 1 << 6.
  uint8_t mode = 0x02;  // asynchronous, clock ×16
  mode |= static_cast<uint8_t>(bits << 2);
  if (parity != 'N') mode |= 0x10;
  if (parity != 'O') mode |= 0x20;
  mode |= static_cast<uint8_t>(stop << 6);
  const char flow = at(s, 3);
  return RsMode{mode, flow != 'N', flow == 'X', at(s, 4) == 'S'};
}

uint32_t normalise_speed(uint32_t r) {
  uint32_t v = 75;
  while (v <= r / 2) v *= 2;
  return v;
}

bool rate_taken_as_given(uint32_t r) { return r == 57600 || r == 115200 || r == 230400; }

uint16_t timer_divisor(uint32_t r, bool timer_8mhz) {
  uint32_t base = 2048;
  if (timer_8mhz) {
    base = 1664;
    r = std::min<uint32_t>(r, 9600);
  }
  uint32_t q = r / 75;
  q /= 2;
  // One halving per doubling of 75: 9600 / 75 = 128 takes seven, so 2048 ends at 16 and 1664 at
  // 13.
  while (q != 0) {
    base /= 2;
    q /= 2;
  }
  return static_cast<uint16_t>(base);
}

}  // namespace tw
