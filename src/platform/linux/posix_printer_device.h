// The printer on Linux: what QXPRN names, a file appended to or "|command"
// whose standard input gets the bytes, written without blocking.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/printer_device.h"

namespace tw {

class Environment;

class PosixPrinterDevice final : public PrinterDevice {
 public:
  static constexpr int64_t kRetryMs = 50;        // waiting bytes are tried again this often
  // At close: waiting bytes go on while the printer takes some every
  // kDrainStallMs, for kDrainMs at most; then a command whose input is closed
  // has kEndWaitMs to finish before SIGTERM, and kTermWaitMs before SIGKILL.
  static constexpr int64_t kDrainStallMs = 100;
  static constexpr int64_t kDrainMs = 1000;
  static constexpr int64_t kEndWaitMs = 300;
  static constexpr int64_t kTermWaitMs = 200;

  // The printer QXPRN names in env, looked up at the first byte.
  explicit PosixPrinterDevice(const Environment& env) : env_(&env) {}
  // The printer target names.
  explicit PosixPrinterDevice(std::string target) : target_(std::move(target)), named_(true) {}
  ~PosixPrinterDevice() override { close(); }
  PosixPrinterDevice(const PosixPrinterDevice&) = delete;
  PosixPrinterDevice& operator=(const PosixPrinterDevice&) = delete;

  Put put(uint8_t b) override;
  void flush() override;
  size_t room() const override { return held_.size() - (tail_ - head_); }
  std::string trouble() const override { return trouble_; }
  void service(int64_t now_ms) override;
  int64_t next_deadline() const override { return fd_ >= 0 && head_ != tail_ ? next_try_ : INT64_MAX; }
  void close() override;

  // The command's process while one runs (-1: none), for tests.
  int child() const { return child_; }

 private:
  bool open();
  bool open_command(const std::string& command);
  // Writes what waits until the printer takes no more; false when it failed.
  bool write_waiting();
  void fail(std::string why);
  // The command's wait status once it has ended by itself or been ended.
  std::string command_end_text();
  void end_child(int64_t deadline_ms);

  const Environment* env_ = nullptr;
  std::string target_;
  bool named_ = false;
  // Left unfilled: its pages stay untouched until something is printed.
  std::array<uint8_t, kHeldBytes> held_;
  size_t head_ = 0;  // waiting bytes are held_[head_, tail_)
  size_t tail_ = 0;
  int fd_ = -1;
  int child_ = -1;
  int child_status_ = -1;  // wait status of an ended command
  std::string trouble_;
  int64_t next_try_ = 0;
};

}  // namespace tw
