#include "platform/serial_chips.h"

#include <array>

namespace tw {

void SerialChips::write_command(uint8_t cmd) {
  if (cmd & 0x40) {  // internal reset: the next write is a mode byte
    command_ = 0;
    return;
  }
  const bool brk = cmd & 0x08;
  if (brk && !break_on_) line_->send_break(0);
  break_on_ = brk;
  command_ = cmd;
  line_->set_dtr(dtr());
  line_->set_rts(rts());
}

void SerialChips::write_data(uint8_t b) {
  if (!(command_ & 0x01)) return;  // transmitter disabled
  line_->write(std::span<const uint8_t>(&b, 1));
}

uint8_t SerialChips::read_status() const { return 0x05; }

uint8_t SerialChips::read_system_port() const {
  uint8_t v = 0xE0;
  if (line_->carrier()) v &= static_cast<uint8_t>(~0x20);
  if (line_->cts()) v &= static_cast<uint8_t>(~0x40);
  if (line_->ring()) v &= static_cast<uint8_t>(~0x80);
  return v;
}

bool SerialChips::service(int64_t now_ms) {
  line_->service(now_ms);
  if (!irq4 || irq4_masked_ || !rx_enabled() || !rts()) return false;
  // A bounded batch keeps the keyboard and the screen serviced between batches.
  std::array<uint8_t, 512> buf;
  const size_t n = line_->read(buf);
  for (size_t i = 0; i < n; ++i) {
    rx_data_ = buf[i];
    irq4();
  }
  return n > 0;
}

}  // namespace tw
