// The serial chips of the virtual PC-9801 as the serial driver programs them:
// 8251A USART, 8253 channel 2 (baud rate), IRQ 4 of the 8259A and the system
// port's CD/CS/CI inputs. They drive a Line backend.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/line.h"

namespace tw {

class SerialChips {
 public:
  SerialChips() : line_(std::make_unique<NullLine>()) {}

  void attach(std::unique_ptr<Line> line) { line_ = line ? std::move(line) : std::make_unique<NullLine>(); }
  Line& line() { return *line_; }
  const Line& line() const { return *line_; }

  // Vector 0Ch: called once for every received byte while IRQ 4 is unmasked;
  // the handler takes the byte with read_data().
  std::function<void()> irq4;

  // 8251A.
  void write_mode(uint8_t mode) { mode_ = mode; }
  void write_command(uint8_t cmd);
  void write_data(uint8_t b);
  uint8_t read_data() { return rx_data_; }
  uint8_t read_status() const;  // bit 0 TxRDY, bit 1 RxRDY, bit 2 TxEMPTY
  uint8_t command() const { return command_; }
  bool dtr() const { return command_ & 0x02; }
  bool rts() const { return command_ & 0x20; }
  bool rx_enabled() const { return command_ & 0x04; }

  // 8253 channel 2 and the divisor base chosen from the BIOS timer bit.
  void write_divisor(uint16_t d) { divisor_ = d; }
  uint16_t divisor() const { return divisor_; }

  // 8259A: IRQ 4 mask bit.
  void set_irq4_masked(bool m) { irq4_masked_ = m; }
  bool irq4_masked() const { return irq4_masked_; }

  // System port 33h: bit 5 CD, bit 6 CS, bit 7 CI, each 0 when asserted.
  uint8_t read_system_port() const;

  // Moves received bytes from the line into the handler while RTS and the
  // receiver allow it. Returns true when anything moved.
  bool service(int64_t now_ms);

 private:
  std::unique_ptr<Line> line_;
  uint8_t mode_ = 0x4E;
  uint8_t command_ = 0x37;
  uint8_t rx_data_ = 0;
  uint16_t divisor_ = 0;
  bool irq4_masked_ = true;
  bool break_on_ = false;
};

}  // namespace tw
