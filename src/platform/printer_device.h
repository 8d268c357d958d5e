// The printer of the virtual PC-9801: a byte sink that never holds the
// program up. On Linux it is what QXPRN names: a file to append to, or
// "|command" whose standard input gets the bytes (a program such as lpr);
// without a name every byte is dropped. Bytes the printer does not take at
// once wait in a buffer of a fixed size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tw {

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

// No printer: every byte is dropped. The machine's own until program entry
// (or a test) hands in one.
class NoPrinter final : public PrinterDevice {
 public:
  Put put(uint8_t) override { return Put::Taken; }
  void flush() override {}
  size_t room() const override { return kHeldBytes; }
  std::string trouble() const override { return {}; }
  void close() override {}
};

}  // namespace tw
