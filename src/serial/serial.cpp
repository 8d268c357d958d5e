#include "serial/serial.h"

#include <algorithm>

#include "commands/settings.h"
#include "core/program.h"

namespace tw {

Serial::Serial(Program& p, Machine& m) : p_(p), m_(m), s_(p.settings), irq_(m, p.settings, ring_) {}

bool Serial::attach_line(std::string_view text, const std::string& program_dir, std::string& message) {
  if (!m_.line_opener) return true;  // nothing to plug in (a test's machine)
  std::unique_ptr<Line> line = m_.line_opener(text, program_dir, message);
  // A line made but not able to carry anything (its first connection
  // failed) says why in its status; it stays for a DTR cycle to retry.
  const bool usable = line && line->status().empty();
  m_.serial.attach(std::move(line));
  told_rows_ = 0;
  tell_window();
  return usable;
}

// --- set-up ---

std::function<void()> Serial::receive_handler() {
  if (mode_.flow) return [this] { flow_handler(); };
  return [this] { plain_handler(); };
}

void Serial::rs_setup() {
  SerialChips& c = m_.serial;
  if (!set_up_) {
    set_up_ = true;
    irq_.save_vectors();
    irq_.install_start();
    ring_.reset();
    c.rx_room = [this] {
      const size_t room = ring_.room(), keep = irq_.marker_room();
      return room > keep ? room - keep : 0;
    };
  }
  mode_ = parse_rsmode(s_.rsmode);
  if (!hooks.bg_redial_active()) c.irq4 = receive_handler();
  // The host's XON and XOFF act at once also while RTS holds the data back.
  c.rx_while_held = nullptr;
  if (mode_.flow && mode_.xon) c.rx_while_held = [this](uint8_t b) { return flow_byte(b); };
  for (uint8_t v : {0x00, 0x00, 0x00, 0x40}) c.out(port::kUsartCommand, v);
  c.out(port::kUsartCommand, mode_.mode_byte);
  c.out(port::kUsartCommand, 0x35);
  c.out(port::kUsartCommand, 0x37);
  rs_set_speed(s_.speed);
  c.out(port::kPicMask, static_cast<uint8_t>(c.in(port::kPicMask) & ~SerialChips::kIrq4));
  for (uint8_t v : {0x01, 0x02, 0x04}) c.out(port::kSystemControl, v);
  c.out(port::kPicCommand, 0xC3);
}

void Serial::rs_close() {
  SerialChips& c = m_.serial;
  c.out(port::kPicMask, static_cast<uint8_t>(c.in(port::kPicMask) | SerialChips::kIrq4));
  c.out(port::kPicCommand, 0xC7);  // IRQ 7 lowest again
  irq_.restore_vectors();
}

void Serial::rs_set_speed(uint32_t r) {
  // The 8253 cannot divide its clock down to these standard rates of today's
  // serial consoles and adapters: the line runs at them as given, and the
  // divisor follows the rule as it would for the value.
  const bool as_given = rate_taken_as_given(r);
  const uint32_t speed = as_given ? r : normalise_speed(r);
  s_.speed = speed;
  const uint16_t d = timer_divisor(speed, m_.bios.timer_bit & 0x80);
  SerialChips& c = m_.serial;
  c.set_rate_as_given(as_given ? speed : 0);
  c.out(port::kTimerControl, 0xB6);
  c.out(port::kTimer2, static_cast<uint8_t>(d & 0xFF));
  c.out(port::kTimer2, static_cast<uint8_t>(d >> 8));
}

// --- receive handlers (vector 0Ch) ---

// Each call takes the bytes the port offers at once: the ring never takes
// more than it has room for, and what it cannot take waits in the port.
void Serial::plain_handler() {
  SerialChips& c = m_.serial;
  c.rx_take(ring_.store_run(c.rx_block()));
  c.out(port::kPicCommand, 0x20);
}

bool Serial::flow_byte(uint8_t b) {
  if (!mode_.xon || (b != kXon && b != kXoff)) return false;
  tx_allowed_ = b == kXon;
  return true;
}

// As if byte by byte: XON and XOFF are swallowed, and the fill is examined
// exactly at every 1025th byte stored; once that stops the host the handler
// takes no more (RTS is down, and the port holds the rest).
void Serial::flow_handler() {
  SerialChips& c = m_.serial;
  const std::span<const uint8_t> rx = c.rx_block();
  size_t used = 0;
  while (used < rx.size()) {
    const size_t seg_end = std::min(rx.size(), used + static_cast<size_t>(countdown_) + 1);
    size_t data_end = seg_end;
    if (mode_.xon) {
      data_end = used;
      while (data_end < seg_end && rx[data_end] != kXon && rx[data_end] != kXoff) ++data_end;
    }
    const size_t stored = ring_.store_run(rx.subspan(used, data_end - used));
    used += stored;
    countdown_ -= static_cast<int>(stored);
    if (used < data_end) break;  // the ring is full
    if (countdown_ < 0) {
      countdown_ = kFillCheckEvery;
      if (!rx_stopped_ && fill_says_stop()) {
        rx_stopped_ = true;
        // Straight to the port: an interrupt handler cannot wait for CTS or XON.
        if (mode_.xon) c.out(port::kUsartData, kXoff);
        rs_rts(0);
        if (!c.rts()) break;
      }
    }
    if (data_end < seg_end) flow_byte(rx[used++]);
  }
  c.rx_take(used);
  c.out(port::kPicCommand, 0x20);
}

bool Serial::fill_says_stop() const {
  const size_t r = ring_.read_pos(), w = ring_.write_pos();
  if (w > r) return w - r > kStopAbove;
  if (w == r) return false;  // empty
  return r - w <= RxRing::kSize - kStopAbove;  // places free in the wrapped ring
}

bool Serial::fill_says_resume() const {
  const size_t r = ring_.read_pos(), w = ring_.write_pos();
  if (w >= r) return w - r <= kResumeAt;
  return r - w > RxRing::kSize - kResumeAt;
}

// --- reading ---

void Serial::carrier_watch() {
  if (carrier_seen_ && !rs_carrier()) {
    m_.delay_ms(s_.cdlost);
    if (!rs_carrier()) {
      carrier_seen_ = false;
      hooks.set_batch_abort();  // a batch waiting for the host stops
      hooks.carrier_fell();
    }
    return;
  }
  if (!carrier_seen_ && rs_carrier()) {
    carrier_seen_ = true;
    hooks.carrier_rose();
  }
}

// The host is told the rows it can use: the bottom row is the label row.
void Serial::tell_window() {
  if (s_.lines == told_rows_) return;
  told_rows_ = s_.lines;
  m_.serial.line().set_window(kScreenColumns, static_cast<uint16_t>(s_.lines > 1 ? s_.lines - 1 : 1));
}

void Serial::show_line_status() {
  // A line closes right after the host's last bytes: the notice waits until
  // every received byte has been read, so that it follows them.
  if (!ring_.empty() || (m_.serial.in(port::kUsartCommand) & usart::kRxReady)) return;
  const std::string st = m_.serial.line().status();
  if (st == shown_status_) return;
  shown_status_ = st;
  if (!st.empty()) hooks.line_message(st);
}

int Serial::rs_available() { return available(false); }

int Serial::rs_available_between_bytes() { return available(true); }

int Serial::available(bool between_bytes) {
  if (ring_.empty() || ++reads_since_service_ >= kServiceEvery) {
    reads_since_service_ = 0;
    if (between_bytes ? m_.service_between_bytes() : (m_.service(), true)) {
      show_line_status();
      tell_window();
    }
  }
  carrier_watch();
  return ring_.empty() ? 0 : 1;
}

int Serial::rs_peek() {
  rs_available();
  return ring_.peek();
}

int Serial::rs_get() {
  if (ring_.empty()) {
    const int64_t start = m_.epoch_seconds();
    for (;;) {
      m_.service();
      if (!ring_.empty()) break;
      if (m_.epoch_seconds() - start > kGiveUpSeconds) {
        indicator(kColGaveUp, 'R');
        return 0;
      }
      const int64_t into_second = m_.host().epoch_ms() % 1000;
      m_.wake_at(m_.now_ms() + (1000 - into_second));
      m_.idle();
    }
  }
  const uint8_t b = ring_.take();
  if (rx_stopped_ && fill_says_resume()) {
    rx_stopped_ = false;
    if (mode_.xon) rs_put(kXon);
    rs_rts(1);
  }
  return b;
}

void Serial::rs_skip(size_t n) {
  n = std::min(n, ring_.waiting());
  if (rx_stopped_) {
    // Down to one byte above the resume threshold no take can let the host
    // go: those go at once, the rest one by one as rs_get takes them.
    const size_t waiting = ring_.waiting();
    const size_t quiet = waiting > kResumeAt + 1 ? std::min(n, waiting - kResumeAt - 1) : 0;
    ring_.skip(quiet);
    n -= quiet;
    for (; n > 0 && rx_stopped_; --n) rs_get();
  }
  ring_.skip(n);
}

// --- sending ---

int Serial::poll_key() {
  // The sender's poll: ESC and the hot keys; a key typed meanwhile stays
  // queued for the terminal instead of being thrown away here.
  const int k = hooks.kbd_poll_while_sending();
  if (k < 0) m_.idle();
  return k;
}

bool Serial::tx_ready() { return m_.serial.in(port::kUsartCommand) & usart::kTxReady; }

bool Serial::wait_turn() {
  const int next = m_.bios_key_sense();
  if (m_.keyboard.queued(kEsc)) return true;
  if (next >= 0 && hooks.is_hot(next)) hooks.kbd_poll();  // a hot key acts; any other key waits
  if (!in_wait_) {
    // What the host sends meanwhile is shown; a reply it provokes goes
    // through a nested wait that leaves the ring alone.
    in_wait_ = true;
    for (int i = 0; i < kShownPerTurn && rs_available(); ++i) hooks.rx_line_byte(static_cast<uint8_t>(rs_get()));
    in_wait_ = false;
  }
  m_.wake_at(m_.now_ms() + 5);
  m_.idle();
  return m_.keyboard.queued(kEsc);
}

void Serial::tx_gave_up(bool by_esc) {
  indicator(kColTx, 'S');
  hooks.set_batch_abort();
  ++bytes_lost_;
  if (by_esc) {
    // The keys typed before the ESC would meet the same line: they go with
    // this byte, and the user is told how many.
    bytes_lost_ += m_.keyboard.drop_before(kEsc);
    hooks.line_message("the line takes no data: " + std::to_string(bytes_lost_) + " bytes not sent");
    bytes_lost_ = 0;
    return;
  }
  // Said once when it starts; the count comes when the line moves again.
  if (bytes_lost_ == 1) hooks.line_message("the line takes no data: a byte was not sent");
}

bool Serial::send_polled(uint8_t b) {
  SerialChips& c = m_.serial;
  bool ready = tx_ready();
  // The line pushes back: wait for it, but never with the terminal frozen.
  // ESC gives the byte up at once.
  bool esc = false;
  const int64_t start = ready ? 0 : m_.now_ms();  // the clock only for a wait
  while (!ready && m_.now_ms() - start < kTxStuckMs) {
    if ((esc = wait_turn())) break;
    ready = tx_ready();
  }
  if (!ready) {
    tx_gave_up(esc);
    return false;
  }
  c.out(port::kUsartData, b);
  if (bytes_lost_ > 1)
    hooks.line_message("the line takes data again; " + std::to_string(bytes_lost_) + " bytes were not sent");
  bytes_lost_ = 0;
  return true;
}

void Serial::rs_put(uint8_t b) {
  if (s_.selfloop) {
    hooks.pump_byte(b);
    return;
  }
  while (!rs_cts()) {
    indicator(kColCts, 'C');
    if (poll_key() == kEsc) hooks.set_batch_abort();
    if (hooks.batch_abort()) {
      indicator(kColCts, ' ');
      return;
    }
  }
  while (!tx_allowed_) {
    indicator(kColTx, 'X');
    if (poll_key() == kEsc) tx_allowed_ = true;  // the user overrides the host's XOFF
  }
  indicator(kColTx, ' ');
  indicator(kColCts, ' ');
  send_polled(b);
}

void Serial::rs_put_raw(uint8_t b) {
  if (s_.selfloop) {
    hooks.pump_byte(b);
    return;
  }
  send_polled(b);
}

// --- modem-control lines ---

void Serial::rs_rts(int on) {
  if (s_.rsmode.size() > 3 && s_.rsmode[3] == 'N') return;
  m_.serial.out(port::kUsartCommand, on ? 0x37 : 0x17);
  indicator(kColRts, on ? ' ' : 'R');
  rts_state_ = on ? 1 : 0;
}

void Serial::rs_break(int ms) {
  m_.serial.out(port::kUsartCommand, 0x3F);
  m_.delay_ms(ms == 0 ? kBreakMs : ms);
  m_.serial.out(port::kUsartCommand, 0x37);
}

void Serial::rs_dtr_off() { m_.serial.out(port::kUsartCommand, 0x15); }
void Serial::rs_dtr_on() { m_.serial.out(port::kUsartCommand, 0x37); }
int Serial::rs_cts() { return (m_.serial.in(port::kSystemB) & 0x40) ? 0 : 1; }
int Serial::rs_carrier() { return (m_.serial.in(port::kSystemB) & 0x20) ? 0 : 1; }

void Serial::redraw_indicators() {
  for (int col : kIndicatorCols) indicator(col, ' ');
  // Only a dropped RTS lasts: the other letters stand while a wait goes on.
  if (s_.rsmode.size() > 3 && s_.rsmode[3] != 'N' && rts_state_ == 0) indicator(kColRts, 'R');
}

void Serial::indicator(int col, uint8_t ch) {
  const int row = std::clamp<int>(s_.lines, 1, TextVram::kRows) - 1;
  m_.vram.ch(0, row, col - 1) = ch;
}

}  // namespace tw
