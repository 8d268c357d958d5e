// A Line is what the RS-232C connector of the virtual PC-9801 is plugged into:
// the built-in modem, a tty, a TCP or telnet connection, a program on a pty,
// or a scripted host in tests. The serial-chip model drives it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tw {

struct LineFormat {
  uint32_t speed = 2400;  // the bit rate the USART really runs at
  int data_bits = 8;
  char parity = 'N';  // 'N', 'O', 'E'
  int stop_bits = 1;  // 1 or 2 (one and a half is given as 2)
};

class Line {
 public:
  virtual ~Line() = default;
  // Descriptor that becomes readable when received data waits (-1 when the
  // line has none: the simulated host, an idle modem).
  virtual int poll_fd() const = 0;
  // Descriptor that becomes readable when the line changed without data
  // (a serial device's modem-control lines), waited on whether or not data
  // could be taken; -1 when the line has none.
  virtual int notice_fd() const { return -1; }
  // Data waits that no descriptor shows (queued modem replies, a script).
  virtual bool readable_now() const { return false; }
  // Reads what is waiting, without blocking; returns the count (0 = nothing).
  // Called only while the receiver wants data, so a line that is not read
  // holds its sender back.
  virtual size_t read(std::span<uint8_t> buf) = 0;
  // Sends bytes; returns how many were taken (fewer when the line pushes back).
  virtual size_t write(std::span<const uint8_t> bytes) = 0;
  // Blocks up to ms milliseconds until write() could take more.
  virtual void wait_writable(int /*ms*/) {}
  // The program is about to block: what write() queued goes out now.
  virtual void before_wait() {}
  // The program has blocked (and maybe woke for this line): the next read
  // looks at once.
  virtual void after_wait() {}
  virtual void set_dtr(bool on) = 0;
  virtual void set_rts(bool on) = 0;
  // The break condition: on at the start of a break, off at its end.
  virtual void set_break(bool on) = 0;
  virtual bool carrier() const = 0;  // CD
  virtual bool cts() const = 0;      // CS
  virtual bool ring() const { return false; }  // CI
  virtual void set_format(const LineFormat&) {}
  // True when bytes come no faster than the format's bit rate (a real serial
  // device); false for lines as fast as their other end (a program, a
  // socket, a pty, the built-in modem).
  virtual bool real_speed() const { return false; }
  // The columns and rows the host may use (the screen less its label row),
  // for a line that tells the host (telnet NAWS, a program's pty).
  virtual void set_window(uint16_t /*cols*/, uint16_t /*rows*/) {}
  // The program is about to be replaced by one that takes the line over (an
  // external dialer): what only this process holds (a device's lock, its
  // exclusive use) is given up; the line itself stays up.
  virtual void give_up_for_exec() {}
  // Time-driven work (modem escape guard, connect progress, child exit);
  // called at every service.
  virtual void service(int64_t /*now_ms*/) {}
  // The next moment service() has work to do, or INT64_MAX.
  virtual int64_t next_deadline() const { return INT64_MAX; }
  // The device a program of its own can open to talk on this line (a serial
  // tty); empty when the line is not a device.
  virtual std::string device_path() const { return {}; }
  // Why the line cannot carry anything just now (empty when it can). A new
  // text is shown to the user once.
  virtual std::string status() const { return {}; }
};

// Makes the line a `-p<line>` / QXLINE text names, for the port to plug in.
// error: a message for the user, empty when all is well; nullptr when nothing
// could be made.
using LineOpener = std::function<std::unique_ptr<Line>(std::string_view text, const std::string& program_dir,
                                                       std::string& error)>;

// Ends the status text of a line that has gone: how the user gets it back
// (the command menu's O drops DTR and raises it again).
inline constexpr std::string_view kReconnectHint = "; ESC then O connects again";

// A line with nothing plugged in: no carrier, nothing received.
class NullLine final : public Line {
 public:
  int poll_fd() const override { return -1; }
  size_t read(std::span<uint8_t>) override { return 0; }
  size_t write(std::span<const uint8_t> b) override { return b.size(); }
  void set_dtr(bool) override {}
  void set_rts(bool) override {}
  void set_break(bool) override {}
  bool carrier() const override { return false; }
  bool cts() const override { return true; }
};

}  // namespace tw
