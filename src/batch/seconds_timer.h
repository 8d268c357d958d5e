// The seconds timer of the waiting commands: started once, it says when more
// than a given number of whole seconds of the clock have passed, and when
// the machine must wake to see that happen.
#pragma once
#include <cstdint>

#include "platform/machine.h"

namespace tw {

class SecondsTimer {
 public:
  explicit SecondsTimer(Machine& m) : m_(m), start_(m.epoch_seconds()) {}
  void restart() { start_ = m_.epoch_seconds(); }
  // More than t seconds passed (counted in whole seconds of the clock).
  bool passed(int64_t t) const { return m_.epoch_seconds() - start_ > t; }
  // Asks the machine to wake when passed(t) turns true.
  void wake_for(int64_t t) const {
    const int64_t due_epoch_ms = (start_ + t + 1) * 1000;
    m_.wake_at(m_.now_ms() + (due_epoch_ms - m_.host().epoch_ms()));
  }

 private:
  Machine& m_;
  int64_t start_;
};

}  // namespace tw
