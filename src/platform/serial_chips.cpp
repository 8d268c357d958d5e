#include "platform/serial_chips.h"

#include <algorithm>

#include "platform/host.h"

namespace tw {

SerialChips::SerialChips(BiosData& bios, Host& host)
    : bios_(bios), host_(host), line_(std::make_unique<NullLine>()) {
  // As the BIOS leaves the USART at boot: asynchronous ×16, 8N1, transmitter
  // and receiver on, DTR and RTS up.
  mode_ = 0x4E;
  command_ = usart::kTxEnable | usart::kDtr | usart::kRxEnable | usart::kRts;
  // The mode is already set, so the first control write is taken as a command, not as a mode byte.
  expect_mode_ = false;
  line_dtr_ = line_rts_ = true;
}

SerialChips::~SerialChips() {
  // A DTR drop still in its debounce time is meant: pass it on.
  if (dtr_off_since_ >= 0) line_->set_dtr(false);
}

void SerialChips::attach(std::unique_ptr<Line> line) {
  line_ = line ? std::move(line) : std::make_unique<NullLine>();
  // Bytes received from the old line and bytes not yet sent are dropped with it.
  rx_pos_ = rx_len_ = rx_offer_end_ = rx_screened_ = 0;
  tx_.clear();
  // A pending DTR drop is cancelled, since the new line is told the current DTR state directly.
  dtr_off_since_ = -1;
  line_dtr_ = dtr();
  line_rts_ = rts();
  line_break_ = in_break();
  line_->set_format(format());
  line_->set_dtr(line_dtr_);
  line_->set_rts(line_rts_);
  if (line_break_) line_->set_break(true);
}

uint32_t SerialChips::rate() const {
  if (rate_as_given_ != 0) return rate_as_given_;
  const uint32_t clock = (bios_.timer_bit & 0x80) ? kClock8MHz : kClock5MHz;
  // A divisor of 0 counts as 65536, as in the 8253. On the 2457600 Hz clock, divisor 16 gives
  // 2457600 / 16 / 16 = 9600 bit/s; on the 1996800 Hz clock, 13 gives the same.
  const uint32_t d = divisor_ == 0 ? 65536u : divisor_;
  return clock / 16 / d;
}

LineFormat SerialChips::format() const {
  LineFormat f;
  f.speed = rate();
  // For mode 4Eh, bits 2-3 are 3, giving 8 data bits; bit 4 is clear, so no parity; bits 6-7 are
  // 1, giving one stop bit.
  f.data_bits = 5 + ((mode_ >> 2) & 3);
  f.parity = (mode_ & 0x10) ? ((mode_ & 0x20) ? 'E' : 'O') : 'N';
  f.stop_bits = ((mode_ >> 6) & 3) >= 2 ? 2 : 1;
  return f;
}

void SerialChips::push_format() { line_->set_format(format()); }

void SerialChips::out(uint16_t p, uint8_t v) {
  switch (p) {
    case port::kUsartData: {
      if (!(command_ & usart::kTxEnable)) return;
      if (tx_.size() >= kTxCapacity) return;  // overrun: the chip would lose it too
      const uint8_t mask = static_cast<uint8_t>((1u << format().data_bits) - 1);
      tx_.push_back(static_cast<char>(v & mask));
      flush_tx();
      return;
    }
    case port::kUsartCommand: write_usart_control(v); return;
    case port::kSystemC: set_port_c(v); return;
    case port::kSystemControl:
      if (v & 0x80) return;  // 8255 mode word: the system port's wiring is fixed
      // Bits 1-3 choose the port C bit and bit 0 is its new value: 06h clears bit 3 and starts the
      // buzzer, 07h sets it and stops the sound.
      if (v & 1) set_port_c(static_cast<uint8_t>(port_c_ | 1u << ((v >> 1) & 7)));
      else set_port_c(static_cast<uint8_t>(port_c_ & ~(1u << ((v >> 1) & 7))));
      return;
    case port::kTimerControl:
      // A new control word abandons a half-written divisor, so the next data byte is again the low
      // one.
      if ((v >> 6) == 2) divisor_high_next_ = false;  // channel 2, low byte first
      return;
    case port::kTimer2:
      if (!divisor_high_next_) {
        divisor_low_ = v;
        divisor_high_next_ = true;
      } else {
        // The line hears of the new rate only once both bytes are in: 10h then 00h make divisor
        // 16.
        divisor_ = static_cast<uint16_t>(v << 8 | divisor_low_);
        divisor_high_next_ = false;
        push_format();
      }
      return;
    case port::kPicMask: pic_mask_ = v; return;
    case port::kPicCommand:
      if ((v & 0xF8) == 0xC0) pic_priority_ = v;  // set-priority command; 20h (EOI) needs nothing
      return;
    default: return;
  }
}

uint8_t SerialChips::in(uint16_t p) {
  switch (p) {
    case port::kUsartData:
      // Inside the receive handler: the next byte offered, which is taken.
      if (rx_pos_ < rx_offer_end_) rx_data_ = rx_buf_[rx_pos_++];
      // Outside the handler nothing is on offer, so a read repeats the last byte.
      return rx_data_;
    case port::kUsartCommand: return status();
    case port::kSystemB: {
      // All three signals are active low: with carrier and CTS present and no ring, the result is
      // 80h.
      uint8_t v = 0xE0;
      if (line_->carrier()) v &= static_cast<uint8_t>(~0x20);
      if (line_->cts()) v &= static_cast<uint8_t>(~0x40);
      if (line_->ring()) v &= static_cast<uint8_t>(~0x80);
      return v;
    }
    case port::kSystemC: return port_c_;
    case port::kPicMask: return pic_mask_;
    default: return 0xFF;
  }
}

void SerialChips::write_usart_control(uint8_t v) {
  if (sync_chars_ > 0) {  // synchronous mode: the sync characters follow the mode byte
    --sync_chars_;
    return;
  }
  if (expect_mode_) {
    mode_ = v;
    expect_mode_ = false;
    // Low bits 00 select synchronous mode; bit 7 then tells whether one or two sync characters
    // follow, which must not be taken for commands.
    if ((v & 3) == 0) sync_chars_ = (v & 0x80) ? 1 : 2;
    push_format();
    return;
  }
  // The other bits of a reset byte are ignored. Applying 0 lowers RTS and ends a break at once,
  // while the DTR drop waits out its debounce time.
  if (v & usart::kInternalReset) {
    expect_mode_ = true;
    apply_command(0);
    return;
  }
  apply_command(v);
}

// The line is told only of changes. When DTR comes back before the debounce time is over, the
// pending drop is forgotten and the line never sees it.
void SerialChips::apply_command(uint8_t cmd) {
  command_ = static_cast<uint8_t>(cmd & ~usart::kInternalReset);
  const bool brk = cmd & usart::kBreak;
  if (brk != line_break_) {
    line_break_ = brk;
    line_->set_break(brk);
  }
  const bool rts_on = cmd & usart::kRts;
  if (rts_on != line_rts_) {
    line_rts_ = rts_on;
    line_->set_rts(rts_on);
  }
  if (cmd & usart::kDtr) {
    dtr_off_since_ = -1;
    if (!line_dtr_) {
      line_dtr_ = true;
      line_->set_dtr(true);
    }
  } else if (line_dtr_ && dtr_off_since_ < 0) {
    // Only the first command with DTR low starts the time; repeating it does not put the drop off.
    dtr_off_since_ = host_.now_ms();
  }
}

void SerialChips::flush_tx() {
  if (tx_.empty()) return;
  const auto* p = reinterpret_cast<const uint8_t*>(tx_.data());
  const size_t n = line_->write(std::span<const uint8_t>(p, tx_.size()));
  // The line may take only part; what is left stays at the front and keeps its order.
  tx_.erase(0, n);
}

uint8_t SerialChips::status() {
  // Trying to send first lets a program that polls the status see the transmitter become free
  // without waiting for service().
  flush_tx();
  uint8_t s = 0;
  if (tx_.size() < kTxCapacity) s |= usart::kTxReady;
  if (tx_.empty()) s |= usart::kTxEmpty;
  if (rx_pos_ < rx_len_) s |= usart::kRxReady;
  return s;
}

void SerialChips::set_port_c(uint8_t v) {
  // The buzzer sounds while bit 3 is clear; the terminal's bell is as short
  // as a click, so each start of a sound is one bell.
  if ((port_c_ & kBuzzerOff) && !(v & kBuzzerOff)) host_.beep();
  port_c_ = v;
}

bool SerialChips::can_interrupt() const {
  return irq4 && !irq4_masked() && (port_c_ & 0x01) && (command_ & usart::kRxEnable);
}

size_t SerialChips::room() const { return rx_room ? rx_room() : kRxChunk; }

size_t SerialChips::read_line(std::span<uint8_t> dst) {
  size_t got = 0;
  if (returned_pos_ < returned_.size()) {
    got = std::min(dst.size(), returned_.size() - returned_pos_);
    std::copy_n(returned_.begin() + static_cast<long>(returned_pos_), got, dst.begin());
    returned_pos_ += got;
    if (returned_pos_ == returned_.size()) {
      returned_.clear();
      returned_pos_ = 0;
    }
  } else {
    got = line_->read(dst);
  }
  const int bits = format().data_bits;
  if (bits < 8) {
    const uint8_t mask = static_cast<uint8_t>((1u << bits) - 1);
    for (size_t i = 0; i < got; ++i) dst[i] &= mask;
  }
  return got;
}

size_t SerialChips::deliver() {
  size_t n = 0;
  bool read = false;
  while (can_interrupt() && rts()) {
    const size_t free = room();
    if (free == 0) break;
    if (rx_pos_ == rx_len_) {
      const bool from_line = returned_.empty();  // bytes put back are no read of the line
      if (from_line && read) break;              // one read a service
      read = read || from_line;
      rx_pos_ = rx_screened_ = 0;
      rx_len_ = read_line(std::span<uint8_t>(rx_buf_.data(), std::min(free, kRxChunk)));
      if (rx_len_ == 0) break;
    }
    const size_t before = rx_pos_;
    rx_offer_end_ = rx_pos_ + std::min(rx_len_ - rx_pos_, free);
    irq4();
    rx_offer_end_ = rx_pos_;
    if (rx_pos_ == before) break;  // the handler took nothing
    n += rx_pos_ - before;
  }
  return n;
}

bool SerialChips::can_read_held() const {
  return rx_while_held && can_interrupt() && !rts() && rx_len_ - rx_pos_ < kRxHeld;
}

// Packs the kept bytes in place, which works because kept never passes i. For a, XOFF, b at 2 to 4
// with XOFF taken, a and b end up at 2 and 3 and the result is 4.
size_t SerialChips::screen_held(size_t from, size_t to) {
  size_t kept = from;
  for (size_t i = from; i < to; ++i) {
    if (!rx_while_held(rx_buf_[i])) rx_buf_[kept++] = rx_buf_[i];
  }
  return kept;
}

size_t SerialChips::read_held() {
  if (!rx_while_held || !can_interrupt() || rts()) return 0;
  std::copy(rx_buf_.begin() + static_cast<long>(rx_pos_), rx_buf_.begin() + static_cast<long>(rx_len_),
            rx_buf_.begin());
  rx_len_ -= rx_pos_;
  // The mark moves along with the bytes so that none is offered twice: with rx_pos_ 10, a mark of
  // 15 becomes 5 and one of 4 becomes 0.
  rx_screened_ = rx_screened_ > rx_pos_ ? rx_screened_ - rx_pos_ : 0;
  rx_pos_ = rx_offer_end_ = 0;
  // What was read before RTS went down is offered first.
  rx_len_ = screen_held(rx_screened_, rx_len_);
  size_t read = 0;
  // Bytes that rx_while_held takes free their place again, so reading goes on until 2048 are kept
  // or the line has no more.
  while (rx_len_ < kRxHeld) {
    const size_t got = read_line(std::span<uint8_t>(rx_buf_.data() + rx_len_, kRxHeld - rx_len_));
    if (got == 0) break;
    read += got;
    rx_len_ = screen_held(rx_len_, rx_len_ + got);
  }
  rx_screened_ = rx_len_;
  return read;
}

bool SerialChips::service(int64_t now_ms) {
  line_->service(now_ms);
  if (dtr_off_since_ >= 0 && now_ms - dtr_off_since_ >= kDtrDropMs) {
    dtr_off_since_ = -1;
    line_dtr_ = false;
    line_->set_dtr(false);
  }
  flush_tx();
  const bool delivered = deliver() > 0;
  // read_held() stands first so that || cannot skip it. Coming after deliver(), it also serves a
  // handler that has just lowered RTS.
  return read_held() > 0 || delivered;
}

int SerialChips::poll_fd() const {
  if (can_read_held()) return line_->poll_fd();
  // A readable descriptor whose bytes cannot be taken would end every wait at once, so -1 is given
  // instead.
  if (!can_interrupt() || !rts() || rx_pos_ < rx_len_ || room() == 0) return -1;
  return line_->poll_fd();
}

int64_t SerialChips::next_deadline() const {
  int64_t d = line_->next_deadline();
  if (dtr_off_since_ >= 0) d = std::min(d, dtr_off_since_ + kDtrDropMs);
  const bool can_take = can_interrupt() && rts() && room() > 0;
  if (can_take && (rx_pos_ < rx_len_ || line_readable_now())) d = std::min<int64_t>(d, 0);
  if (can_read_held() && line_readable_now()) d = std::min<int64_t>(d, 0);
  // The line pushed back on sending: look again soon.
  if (!tx_.empty()) d = std::min(d, host_.now_ms() + 5);
  return d;
}

}  // namespace tw
