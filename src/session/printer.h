// The printer copy of received text: a byte sink named by the environment
// (QXPRN: a file path to append to, or "|command" to pipe into a program such
// as lpr). Without a target every byte is dropped.
#pragma once
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tw {

class Printer {
 public:
  // Bytes gathered before one write to the sink; a line end also writes.
  static constexpr size_t kBufferBytes = 4096;

  Printer() = default;
  explicit Printer(const char* target) { set_target(target ? target : ""); }
  ~Printer() { close(); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Names the sink; the sink is opened at the first byte, so naming one that
  // is never printed to creates nothing. An earlier sink is closed first.
  void set_target(std::string target);
  const std::string& target() const { return target_; }

  void put(uint8_t b) {
    if (failed_ || target_.empty()) return;
    buf_[used_++] = b;
    if (used_ == buf_.size() || b == 0x0A || b == 0x0C) flush();
  }
  // Hands what is gathered to the sink.
  void flush();
  // Flushes and closes the sink (a piped program then sees its end of input
  // and is waited for). The next byte opens it again.
  void close();
  // True after the sink could not be opened or refused bytes; the copy then
  // goes nowhere until a new target is set.
  bool failed() const { return failed_; }

 private:
  bool open();
  bool write_all(const uint8_t* p, size_t n);
  void release();

  std::string target_;
  std::array<uint8_t, kBufferBytes> buf_{};
  size_t used_ = 0;
  int fd_ = -1;
  pid_t child_ = -1;
  bool failed_ = false;
};

}  // namespace tw
