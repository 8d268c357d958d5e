// The printer of the virtual PC-9801: a byte sink that never holds the
// program up. On Linux it is what QXPRN names: a file to append to, or
// "|command" whose standard input gets the bytes (a program such as lpr);
// without a name every byte is dropped. Bytes the printer does not take at
// once wait in a buffer of a fixed size.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tw {

class Environment;

class PrinterDevice {
 public:
  // Bytes that may wait for a printer that is slow to take them.
  static constexpr size_t kHeldBytes = 64 * 1024;
  enum class Put {
    Taken,   // taken (or dropped, with no printer named)
    Full,    // the printer took nothing for a while and the buffer is full
    Failed,  // the printer is lost (trouble() says why) and takes nothing more
  };

  virtual ~PrinterDevice() = default;
  virtual Put put(uint8_t b) = 0;
  // Hands the waiting bytes on as far as the printer takes them now.
  virtual void flush() = 0;
  // Room left in the buffer.
  virtual size_t room() const = 0;
  // Why the printer failed; empty while it works.
  virtual std::string trouble() const = 0;
  // Moves waiting bytes on; called at every service of the machine.
  virtual void service(int64_t /*now_ms*/) {}
  // The next moment service() has work to do, or INT64_MAX.
  virtual int64_t next_deadline() const { return INT64_MAX; }
  // Ends the copy: waiting bytes get a short time to go, a command sees the
  // end of its input and gets a short time to finish, then it is ended. The
  // next byte opens the printer again.
  virtual void close() = 0;
};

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
