// The serial chips of the virtual PC-9801 as the serial driver programs them
// through I/O ports: 8251A USART (30h, 32h), 8253 channel 2 (75h, 77h), the
// 8259A master (00h, 02h) and the 8255 system port (33h, 35h, 37h, with the
// buzzer, which rings the host's bell). They drive a Line backend and hold it back while the receiver cannot take data.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line.h"
#include "platform/work_area.h"

namespace tw {

class Host;

namespace port {
inline constexpr uint16_t kPicCommand = 0x00;  // 8259A master: EOI, priority
inline constexpr uint16_t kPicMask = 0x02;     // 8259A master: interrupt mask
inline constexpr uint16_t kUsartData = 0x30;
inline constexpr uint16_t kUsartCommand = 0x32;  // write: mode/command; read: status
inline constexpr uint16_t kSystemB = 0x33;       // CD bit 5, CS bit 6, CI bit 7 (0 = asserted)
inline constexpr uint16_t kSystemC = 0x35;       // interrupt enables of the USART; the buzzer
inline constexpr uint16_t kSystemControl = 0x37;  // 8255 bit set/reset
inline constexpr uint16_t kTimer2 = 0x75;
inline constexpr uint16_t kTimerControl = 0x77;
}  // namespace port

namespace usart {
inline constexpr uint8_t kTxEnable = 0x01;
inline constexpr uint8_t kDtr = 0x02;
inline constexpr uint8_t kRxEnable = 0x04;
inline constexpr uint8_t kBreak = 0x08;
inline constexpr uint8_t kErrorReset = 0x10;
inline constexpr uint8_t kRts = 0x20;
inline constexpr uint8_t kInternalReset = 0x40;
inline constexpr uint8_t kTxReady = 0x01;  // status bits
inline constexpr uint8_t kRxReady = 0x02;
inline constexpr uint8_t kTxEmpty = 0x04;
}  // namespace usart

class SerialChips {
 public:
  // Bytes taken from the line in one read. A service reads the line once,
  // after offering what an earlier read left or was put back: a pty or
  // socket fills its buffer again while the program works on what it took,
  // where a second read at once would wait for that.
  static constexpr size_t kRxChunk = 4096;
  // Bytes the receive buffer keeps while RTS holds the line back.
  static constexpr size_t kRxHeld = 2048;
  static_assert(kRxHeld <= kRxChunk);
  // Bytes the transmitter holds while the line pushes back; beyond that the
  // transmitter reads as busy.
  static constexpr size_t kTxCapacity = 4096;
  // A DTR drop shorter than this is not passed on (a USART reset toggles
  // DTR for an instant; a modem does not take that as a hang-up).
  static constexpr int64_t kDtrDropMs = 50;
  static constexpr uint8_t kIrq4 = 0x10;
  static constexpr uint8_t kBuzzerOff = 0x08;  // system port C bit 3
  // The two 8253 input clocks, selected by the BIOS timer bit.
  static constexpr uint32_t kClock5MHz = 2457600;
  static constexpr uint32_t kClock8MHz = 1996800;

  SerialChips(BiosData& bios, Host& host);
  ~SerialChips();
  SerialChips(const SerialChips&) = delete;
  SerialChips& operator=(const SerialChips&) = delete;

  // Plugs a backend in (nullptr: nothing plugged in) and gives it the
  // current line format and modem-control state.
  void attach(std::unique_ptr<Line> line);
  Line& line() { return *line_; }
  const Line& line() const { return *line_; }

  // Vector 0Ch: called while received bytes wait, IRQ 4 is unmasked and the
  // receiver is on. The handler takes the next byte with in(30h), or the
  // bytes offered at once (rx_block(), then rx_take()); it is called again
  // as long as it takes some and the receiving side has room.
  std::function<void()> irq4;
  // How many bytes the receiving side can store now; the line is not read
  // beyond that. Empty: the handler takes everything.
  std::function<size_t()> rx_room;
  // While RTS is down the line is still read, as far as the receive buffer
  // has room (kRxHeld), and every byte is offered here first: one the
  // receiver acts on at once (XON, XOFF) is taken (true) and not kept; the
  // others wait in order until RTS is up. Empty: the line is not read while
  // RTS is down.
  std::function<bool(uint8_t)> rx_while_held;

  void out(uint16_t port, uint8_t value);
  uint8_t in(uint16_t port);
  // Inside the receive handler: the received bytes it may take now (no more
  // than the receiving side has room for), and taking the first n of them.
  std::span<const uint8_t> rx_block() const {
    return {rx_buf_.data() + rx_pos_, rx_offer_end_ - rx_pos_};
  }
  void rx_take(size_t n) { rx_pos_ += std::min(n, rx_offer_end_ - rx_pos_); }

  // What the ports were last set to (for the driver's own records and tests).
  uint8_t mode() const { return mode_; }
  uint8_t command() const { return command_; }
  bool dtr() const { return command_ & usart::kDtr; }
  bool rts() const { return command_ & usart::kRts; }
  bool in_break() const { return command_ & usart::kBreak; }
  uint16_t divisor() const { return divisor_; }
  uint32_t rate() const;  // bit/s the USART runs at
  // A rate beyond the 8253's reach that the line runs at whatever the divisor
  // says (the machine's adaptation to today's serial ports); 0 = the divisor rules.
  void set_rate_as_given(uint32_t bps) { rate_as_given_ = bps; }
  bool irq4_masked() const { return pic_mask_ & kIrq4; }
  bool buzzer_on() const { return !(port_c_ & kBuzzerOff); }
  uint8_t pic_priority() const { return pic_priority_; }
  LineFormat format() const;

  // Bytes received from the line that something else read first (the
  // relay of a child's line, for a child that has ended): they come before
  // anything the line still holds.
  void put_back(std::string_view bytes) { returned_.append(bytes); }

  // One pass of the machine's service: time-driven work of the line, a
  // pending DTR drop, the transmitter, and received bytes into the handler
  // while RTS is up and the receiving side has room. True when bytes moved.
  bool service(int64_t now_ms);
  // The descriptor to wait on, only while a received byte could be taken.
  int poll_fd() const;
  // The line's descriptor of changes without data, waited on always.
  int notice_fd() const { return line_->notice_fd(); }
  // When service() next has work (INT64_MAX: none).
  int64_t next_deadline() const;

 private:
  void write_usart_control(uint8_t v);
  void apply_command(uint8_t cmd);
  void push_format();
  void flush_tx();
  void set_port_c(uint8_t v);
  bool can_interrupt() const;
  size_t room() const;
  size_t deliver();
  size_t read_held();
  // Offers bytes from..to to rx_while_held, keeping those it does not take;
  // returns the end of what is kept.
  size_t screen_held(size_t from, size_t to);
  // Reads from the line into dst, bytes cut to the frame's data bits.
  size_t read_line(std::span<uint8_t> dst);
  bool can_read_held() const;
  bool line_readable_now() const { return returned_.size() > returned_pos_ || line_->readable_now(); }
  uint8_t status();

  BiosData& bios_;
  Host& host_;
  std::unique_ptr<Line> line_;
  // 8251A.
  uint8_t mode_ = 0x4E;
  uint8_t command_ = 0;
  bool expect_mode_ = true;
  int sync_chars_ = 0;
  uint8_t rx_data_ = 0;
  std::string tx_;
  // Bytes read from the line and not yet handed to the handler: kept until
  // the receiving side can take them, never dropped. The handler is offered
  // those before rx_offer_end_.
  std::array<uint8_t, kRxChunk> rx_buf_{};
  size_t rx_pos_ = 0;
  size_t rx_len_ = 0;
  size_t rx_offer_end_ = 0;
  // Bytes before this one were offered to rx_while_held already.
  size_t rx_screened_ = 0;
  // Put back, read before the line from returned_pos_ on.
  std::string returned_;
  size_t returned_pos_ = 0;
  // What the line was last told.
  bool line_dtr_ = false;
  bool line_rts_ = false;
  bool line_break_ = false;
  int64_t dtr_off_since_ = -1;
  // 8253 channel 2.
  uint16_t divisor_ = 64;
  uint32_t rate_as_given_ = 0;
  bool divisor_high_next_ = false;
  uint8_t divisor_low_ = 0;
  // 8259A and 8255.
  uint8_t pic_mask_ = kIrq4;
  uint8_t pic_priority_ = 0xC7;
  uint8_t port_c_ = kBuzzerOff;  // the buzzer is off at power-on
};

}  // namespace tw
