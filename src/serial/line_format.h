// What the serial driver derives from the line settings: the 8251A mode byte
// and the flow and shift modes from `rsmode`, the normalised `speed` and the
// 8253 divisor for it on either timer clock.
#pragma once
#include <cstdint>
#include <string_view>

namespace tw {

struct RsMode {
  uint8_t mode_byte = 0;
  bool flow = false;   // fourth character not 'N': RTS flow control
  bool xon = false;    // fourth character 'X': XON/XOFF as well
  bool shift = false;  // fifth character 'S'
};

RsMode parse_rsmode(std::string_view rsmode);
// The largest 75 × 2^k not above r (75 at least).
uint32_t normalise_speed(uint32_t r);
// 57600, 115200 and 230400: rates a line runs at exactly, outside the rule.
bool rate_taken_as_given(uint32_t r);
// The divisor for 16 × the bit rate; timer_8mhz: the 1.9968 MHz timer clock,
// which cannot run above 9600 bit/s.
uint16_t timer_divisor(uint32_t r, bool timer_8mhz);

}  // namespace tw
