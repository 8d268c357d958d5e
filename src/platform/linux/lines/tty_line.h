// A real serial device: termios from the USART's mode byte and divisor (one
// and a half stop bits become two), DTR, RTS and break through the
// modem-control ioctls, CD and CTS read from them (a device that cannot
// report them counts as asserted, unless a lines file beside it tells the
// carrier), and a UUCP lock while it is open.
#pragma once
#include <termios.h>

#include <memory>
#include <string>

#include "platform/line.h"
#include "platform/linux/lines/fd_stream.h"
#include "platform/linux/lines/modem_watch.h"
#include "platform/linux/lines/uucp_lock.h"

namespace tw {

class TtyLine final : public Line {
 public:
  // CD, CS and CI are read when the driver tells of a change (ModemWatch),
  // and at once after DTR or RS changes. Where it cannot tell (a driver that
  // refuses the wait, a lines file) they are read at most this often while
  // the program is busy, and an idle wait wakes this often to watch them.
  static constexpr int64_t kModemEveryMs = 10;
  static constexpr int64_t kModemWatchMs = 100;
  // A device without modem-control lines (the pty of tw_modem) may have its
  // carrier in a file of this ending beside the device's path.
  static constexpr char kLinesFileEnding[] = ".lines";

  // Opens path; nullptr with a message when it cannot be had.
  static std::unique_ptr<TtyLine> open(const std::string& path, const std::string& lock_dir,
                                       std::string& error);
  ~TtyLine() override;

  int poll_fd() const override { return fd_.fd(); }
  int notice_fd() const override { return watch_ ? watch_->fd() : -1; }
  size_t read(std::span<uint8_t> buf) override;
  size_t write(std::span<const uint8_t> bytes) override;
  void wait_writable(int ms) override { fd_.wait_writable(ms); }
  void before_wait() override { fd_.flush_now(); }
  void after_wait() override { fd_.woke(); }
  void set_dtr(bool on) override;
  void set_rts(bool on) override;
  void set_break(bool on) override;
  bool carrier() const override { return cd_; }
  bool cts() const override { return cts_; }
  bool ring() const override { return ri_; }
  void set_format(const LineFormat& f) override;
  void give_up_for_exec() override;
  // A device without modem-control lines is a pty, not a serial port.
  bool real_speed() const override { return has_modem_lines_; }
  void service(int64_t now_ms) override;
  int64_t next_deadline() const override;
  std::string status() const override { return status_; }
  std::string device_path() const override { return path_; }

  // The termios speed constant that carries rate (the nearest standard one
  // not above it).
  static unsigned speed_constant(uint32_t rate);
  // The data bits, parity, stop bits and speed of f put into tio.
  static void apply_format(termios& tio, const LineFormat& f);

 private:
  TtyLine() = default;
  void modem_bit(int bit, bool on);
  // Closes the device: its exclusive use and its lock given up (a pty keeps
  // the mode after its last close, and nobody else could open it).
  void close_device();
  void read_modem_lines();
  void read_lines_file();
  // Whether CD is watched: a device with modem-control lines, or a lines file.
  bool watching() const;

  std::string path_;
  FdStream fd_;
  // While the driver tells of modem-line changes; stopped before fd_ closes.
  std::unique_ptr<ModemWatch> watch_;
  UucpLock lock_;
  bool cd_ = true;
  bool cts_ = true;
  bool ri_ = false;
  // False once the device said it has no modem-control lines (a pty).
  bool has_modem_lines_ = true;
  bool lines_file_ = false;  // found on the last look
  int64_t modem_read_ms_ = INT64_MIN / 2;
  std::string status_;
};

}  // namespace tw
