// The simulated printer for tests: what it took, a printer that stops taking
// bytes (they then wait, up to the buffer's size), and one that fails.
#pragma once
#include <string>

#include "platform/printer_device.h"

namespace tw {

class SimPrinterDevice final : public PrinterDevice {
 public:
  std::string printed;           // what the printer took
  bool taking = true;            // false: nothing leaves the buffer
  std::string fail_with;         // not empty: the printer fails with this trouble when it next takes bytes
  size_t closes = 0;

  Put put(uint8_t b) override {
    if (!trouble_.empty()) return Put::Failed;
    if (waiting_.size() == kHeldBytes) {
      flush();
      if (!trouble_.empty()) return Put::Failed;
      if (waiting_.size() == kHeldBytes) return Put::Full;
    }
    waiting_.push_back(static_cast<char>(b));
    if (taking) flush();
    return Put::Taken;
  }
  void flush() override {
    if (!taking) return;
    if (!fail_with.empty()) {
      trouble_ = fail_with;
      fail_with.clear();
      waiting_.clear();
      return;
    }
    printed += waiting_;
    waiting_.clear();
  }
  size_t room() const override { return kHeldBytes - waiting_.size(); }
  std::string trouble() const override { return trouble_; }
  void service(int64_t) override { flush(); }
  void close() override {
    flush();
    waiting_.clear();
    trouble_.clear();
    ++closes;
  }

 private:
  std::string waiting_;
  std::string trouble_;
};

}  // namespace tw
