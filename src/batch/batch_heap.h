// The heap that batches live in: source and expanded lines, arguments, user
// variables and the register stack all draw on one fixed budget, so that a
// runaway batch (a call without end, a push loop) runs out of room and says
// so instead of taking the machine's memory.
#pragma once
#include <cstddef>

namespace tw {

class BatchHeap {
 public:
  // The free memory a batch starts from on the original machine's near heap.
  static constexpr size_t kCapacity = 65535;
  // What each allocation costs beyond its bytes (block header and the NUL).
  static constexpr size_t kBlockOverhead = 4;

  static constexpr size_t cost(size_t bytes) { return bytes + kBlockOverhead; }

  // Takes room for an allocation of bytes; false (nothing taken) when it does not fit.
  bool take(size_t bytes) { return take_raw(cost(bytes)); }
  void give(size_t bytes) { give_raw(cost(bytes)); }
  // A block that grows or shrinks in place by n bytes.
  bool take_raw(size_t n) {
    if (n > free()) return false;
    used_ += n;
    return true;
  }
  void give_raw(size_t n) { used_ = n > used_ ? 0 : used_ - n; }
  size_t free() const { return kCapacity - used_; }
  size_t used() const { return used_; }

 private:
  size_t used_ = 0;
};

}  // namespace tw
