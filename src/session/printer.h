// The printer copy of received text (the `printer` switch): the bytes go to
// the machine's printer, which never holds the program up. A printer that
// stops taking bytes suspends the copy with a message until it has room
// again (what came meanwhile is not printed, and the count is told); one
// that fails ends the copy with a message.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/printer_device.h"

namespace tw {

class Program;

class Printer {
 public:
  // Room the printer must have again before a suspended copy goes on.
  static constexpr size_t kResumeRoom = PrinterDevice::kHeldBytes / 2;

  explicit Printer(Program& p) : p_(p) {}
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  void put(uint8_t b);
  bool suspended() const { return suspended_; }
  bool failed() const { return failed_; }

 private:
  void stop(const PrinterDevice& dev);

  Program& p_;
  bool suspended_ = false;
  bool failed_ = false;
  uint64_t dropped_ = 0;  // bytes not printed while suspended
};

}  // namespace tw
