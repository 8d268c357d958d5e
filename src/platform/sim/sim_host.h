// The simulated outside of the machine for tests: a virtual clock, keys
// queued by the test at chosen times, and a stuck-wait detector. Time only
// moves when the program waits, and it jumps straight to the next event.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/host.h"
#include "platform/key_event.h"

namespace tw {

// Thrown out of a wait that nothing can ever end; the test fails with its text.
struct SimStuck : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Thrown where the real process would end by a signal, after the program
// kept what it keeps; the test catches it and looks at what was left.
struct SimEnded : std::runtime_error {
  explicit SimEnded(int sig) : std::runtime_error("ended by signal " + std::to_string(sig)), sig(sig) {}
  int sig;
};

class SimHost final : public Host {
 public:
  // 2026-12-20 01:00:00 UTC (10:00 in Japan).
  static constexpr int64_t kDefaultEpochMs = 1797728400000;
  // A wait with no deadline and nothing scheduled gives up after this much
  // virtual time.
  int64_t stuck_after_ms = 10 * 60 * 1000;

  int64_t now_ms() override { return now_; }
  int64_t epoch_ms() override { return epoch_base_ + now_; }
  bool read_input(Keyboard& kbd) override;
  void present(const ScreenView&) override { ++frames; }
  void wait(int64_t deadline_ms, std::span<const int> fds, bool want_key) override;
  uint64_t free_memory() override { return free_bytes; }
  void beep() override { ++beeps; }
  void print_plain(std::string_view sjis) override { plain.append(sjis); }
  void release_terminal() override { ++released; }
  void reclaim_terminal() override { ++reclaimed; }
  int terminal_rows() override { return term_rows; }
  int end_asked() override { return now_ >= end_at_ ? end_signal_ : 0; }
  [[noreturn]] void end_now(int sig) override { throw SimEnded(sig); }

  // Test side.
  void set_epoch_ms(int64_t ms) { epoch_base_ = ms - now_; }
  void key_at(int64_t at_ms, const KeyEvent& ev) { insert(at_ms, ev); }
  void key(const KeyEvent& ev) { insert(now_, ev); }
  // Shift-JIS (or ASCII) text typed as plain keys, now or at a time.
  void type(std::string_view text, int64_t at_ms = -1);
  void advance(int64_t ms) { now_ += ms; }
  // A signal (SIGTERM 15, SIGHUP 1) asks the program to end at that time.
  void end_signal_at(int64_t at_ms, int sig) {
    end_at_ = at_ms;
    end_signal_ = sig;
  }
  bool keys_pending() const { return !events_.empty(); }

  // The test's look at the machine each time the program reads the keys
  // (to react to what it shows, or to let time pass on a busy program).
  std::function<void()> on_read_input;
  uint64_t free_bytes = 8u << 20;  // what free_memory reports
  int frames = 0;
  int beeps = 0;
  int released = 0;   // times the terminal was handed to a child
  int reclaimed = 0;  // and taken back
  std::string plain;  // what print_plain received, in Shift-JIS
  int term_rows = 0;  // the user's terminal: 0 = none

 private:
  struct Event {
    int64_t at;
    KeyEvent ev;
  };
  void insert(int64_t at, const KeyEvent& ev);
  int64_t now_ = 0;
  int64_t epoch_base_ = kDefaultEpochMs;
  int64_t idle_without_events_ = 0;
  int64_t end_at_ = kNever;
  int end_signal_ = 0;
  std::deque<Event> events_;
};

}  // namespace tw
