#include "platform/sim/sim_host.h"

#include <algorithm>

#include "platform/keyboard.h"

namespace tw {

void SimHost::insert(int64_t at, const KeyEvent& ev) {
  // upper_bound puts a key behind those of the same time, so the bytes of one type() call keep
  // their order.
  auto pos = std::upper_bound(events_.begin(), events_.end(), at,
                              [](int64_t t, const Event& e) { return t < e.at; });
  events_.insert(pos, Event{at, ev});
}

void SimHost::type(std::string_view text, int64_t at_ms) {
  const int64_t at = at_ms < 0 ? now_ : at_ms;
  for (unsigned char c : text) {
    KeyEvent ev;
    ev.bytes.assign(1, static_cast<char>(c));
    insert(at, ev);
  }
}

bool SimHost::read_input(Keyboard& kbd) {
  // Runs before the queue is looked at, so keys it adds for now are delivered in this same call.
  if (on_read_input) on_read_input();
  bool any = false;
  while (!events_.empty() && events_.front().at <= now_) {
    kbd.key(events_.front().ev);
    events_.pop_front();
    any = true;
  }
  if (any) idle_without_events_ = 0;
  return any;
}

void SimHost::wait(int64_t deadline_ms, std::span<const int>, bool want_key) {
  const int64_t next_key = events_.empty() ? kNever : events_.front().at;
  const int64_t signal = end_at_ > now_ ? end_at_ : kNever;  // a signal wakes any wait
  const int64_t until = std::min({next_key, deadline_ms, signal});
  if (until == kNever) {
    if (want_key) throw SimStuck("waiting for a key that never comes");
    // Nothing scheduled and no deadline: step on, but not for ever.
    idle_without_events_ += 10;
    if (idle_without_events_ > stuck_after_ms)
      throw SimStuck("waiting for something that never comes");
    now_ += 10;
    return;
  }
  idle_without_events_ = 0;
  now_ = std::max(now_, until);
}

}  // namespace tw
