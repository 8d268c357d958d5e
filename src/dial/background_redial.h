// Background redialing: dialing a busy host again (or the hosts of the
// multi-dial list in turn) from the interrupt handlers while the user works.
#pragma once

namespace tw {

class Program;

class BackgroundRedial {
 public:
  explicit BackgroundRedial(Program& p) : p_(p) {}
  BackgroundRedial(const BackgroundRedial&) = delete;
  BackgroundRedial& operator=(const BackgroundRedial&) = delete;

  // Whether background redialing owns the line (the foreground then leaves it alone).
  bool active() const { return active_; }
  int start(bool list_mode);
  int stop();

 private:
  [[maybe_unused]] Program& p_;
  bool active_ = false;
};

}  // namespace tw
