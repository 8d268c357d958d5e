// The receive ring of the serial driver: 10240 bytes between the receive
// handler, which stores at the write position, and the readers. Waiting bytes
// are never overwritten: a store into a full ring is refused, and the
// platform does not read the line while the ring has no room.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace tw {

class RxRing {
 public:
  static constexpr size_t kSize = 10240;

  size_t read_pos() const { return r_; }
  size_t write_pos() const { return w_; }
  bool empty() const { return r_ == w_; }
  size_t waiting() const { return w_ >= r_ ? w_ - r_ : kSize - (r_ - w_); }
  // One place stays unused, so that equal positions always mean empty.
  size_t room() const { return kSize - 1 - waiting(); }

  // Stores b and advances the write position; false (nothing stored) when full.
  bool store(uint8_t b) {
    const size_t next = w_ + 1 == kSize ? 0 : w_ + 1;
    if (next == r_) return false;
    buf_[w_] = b;
    w_ = next;
    return true;
  }
  // Stores as many of bytes as there is room for, in order; returns how many.
  size_t store_run(std::span<const uint8_t> bytes) {
    const size_t n = std::min(bytes.size(), room());
    const size_t first = std::min(n, kSize - w_);
    std::memcpy(buf_.data() + w_, bytes.data(), first);
    std::memcpy(buf_.data(), bytes.data() + first, n - first);
    w_ = (w_ + n) % kSize;
    return n;
  }
  // The waiting bytes that lie in one piece from the read position (up to
  // the end of the buffer), left in place.
  std::span<const uint8_t> waiting_run() const {
    return {buf_.data() + r_, w_ >= r_ ? w_ - r_ : kSize - r_};
  }
  // Takes n waiting bytes that were looked at in place.
  void skip(size_t n) { r_ = (r_ + std::min(n, waiting())) % kSize; }
  // The next byte, or -1 when empty.
  int peek() const { return empty() ? -1 : buf_[r_]; }
  // The waiting byte i places behind the next one (i < waiting()).
  uint8_t at(size_t i) const { return buf_[(r_ + i) % kSize]; }
  // Takes the next byte; the ring must not be empty.
  uint8_t take() {
    const uint8_t b = buf_[r_];
    r_ = r_ + 1 == kSize ? 0 : r_ + 1;
    return b;
  }
  void reset() { r_ = w_ = 0; }

 private:
  std::array<uint8_t, kSize> buf_{};
  size_t r_ = 0;
  size_t w_ = 0;
};

}  // namespace tw
