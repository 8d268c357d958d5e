#include "platform/sim/sim_line.h"

#include <algorithm>
#include <memory>

#include "platform/host.h"
#include "platform/machine.h"

namespace tw {

SimLine::SimLine(Host& clock) : clock_(clock), mark_(clock.now_ms()) {}

SimLine& SimLine::add(Step s) {
  steps_.push_back(std::move(s));
  // A step that need not wait takes effect right here, so a leading reply is readable at once.
  run(clock_.now_ms());
  return *this;
}

SimLine& SimLine::expect(std::string text) { return add({Kind::kExpect, std::move(text)}); }
SimLine& SimLine::reply(std::string bytes) { return add({Kind::kReply, std::move(bytes)}); }
SimLine& SimLine::after(int64_t ms) { return add({Kind::kAfter, {}, ms}); }
SimLine& SimLine::carrier(bool on) { return add({Kind::kCarrier, {}, 0, on}); }
SimLine& SimLine::cts(bool on) { return add({Kind::kCts, {}, 0, on}); }

void SimLine::run(int64_t now) {
  while (pc_ < steps_.size()) {
    const Step& s = steps_[pc_];
    switch (s.kind) {
      case Kind::kExpect: {
        // The search starts behind the previous match: after ATATZ is sent, expecting AT and then
        // ATZ matches at 0 and at 2.
        const size_t at = sent_.find(s.text, match_pos_);
        if (at == std::string::npos) return;
        match_pos_ = at + s.text.size();
        mark_ = now;
        break;
      }
      case Kind::kReply: feed(s.text); break;
      case Kind::kAfter:
        if (now < mark_ + s.ms) return;
        // Adds the delay instead of taking now, so a late run does not stretch the script: from
        // mark 100, two delays of 50 end at 150 and 200 even when first looked at at 170.
        mark_ += s.ms;
        break;
      case Kind::kCarrier: cd_ = s.on; break;
      case Kind::kCts: cts_ = s.on; break;
    }
    ++pc_;
  }
}

int64_t SimLine::next_deadline() const {
  // Only a delay has a known end; an expect depends on the program's next write.
  if (pc_ < steps_.size() && steps_[pc_].kind == Kind::kAfter) return mark_ + steps_[pc_].ms;
  return INT64_MAX;
}

size_t SimLine::read(std::span<uint8_t> buf) {
  const size_t n = std::min(buf.size(), rx_.size());
  std::copy_n(rx_.begin(), n, buf.begin());
  rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

size_t SimLine::write(std::span<const uint8_t> bytes) {
  // Taking nothing leaves the bytes with the caller, as a line that pushes back would.
  if (tx_stuck_) return 0;
  sent_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  run(clock_.now_ms());
  return bytes.size();
}

void SimLine::set_dtr(bool on) {
  if (!on && hang_up_drops_) rx_.clear();
  dtr_ = on;
  dtr_log_.push_back({clock_.now_ms(), on});
}

void SimLine::set_rts(bool on) {
  rts_ = on;
  rts_log_.push_back({clock_.now_ms(), on});
}

void SimLine::set_break(bool on) { break_log_.push_back({clock_.now_ms(), on}); }

SimLine& attach_sim_line(Machine& m) {
  auto line = std::make_unique<SimLine>(m.host());
  // The reference is taken before ownership moves away; it is valid only while that line object
  // lives.
  SimLine& ref = *line;
  m.serial.attach(std::move(line));
  return ref;
}

}  // namespace tw
