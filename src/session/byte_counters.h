// The 256 counters of received bytes: one 16-bit counter per byte value,
// counting every byte that enters the receive pump before any translation.
#pragma once
#include <array>
#include <cstdint>

namespace tw {

class ByteCounters {
 public:
  static constexpr int kValues = 256;

  void count(uint8_t b) { ++counts_[b]; }  // wraps at 65536, as a 16-bit word does
  uint16_t at(uint8_t b) const { return counts_[b]; }
  void clear() { counts_.fill(0); }

 private:
  std::array<uint16_t, kValues> counts_{};
};

}  // namespace tw
