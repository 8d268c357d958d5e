// The dial sequence: the modem set-up, dialing, the modem's answers,
// redialing on busy through alternate numbers and the multi-dial list, the
// dial time limit of auto-pilot runs.
#pragma once

namespace tw {

class Program;

class Dialer {
 public:
  // Results of dial_one_entry.
  static constexpr int kConnected = 0, kBusyMoreWaiting = 1, kFailed = 2, kCancelled = 3;

  explicit Dialer(Program& p) : p_(p) {}
  Dialer(const Dialer&) = delete;
  Dialer& operator=(const Dialer&) = delete;

  // An entry, or -1 for the multi-dial list; gives quit_when_done.
  int dial(int entry);
  int dial_one_entry(int entry);
  void set_dial_time_limit(int minutes);
  // Set by an auto-pilot run: the program ends when the planned calls are done.
  int quit_when_done() const { return quit_when_done_; }
  void clear_quit_when_done() { quit_when_done_ = 0; }

 private:
  [[maybe_unused]] Program& p_;
  int quit_when_done_ = 0;
};

}  // namespace tw
