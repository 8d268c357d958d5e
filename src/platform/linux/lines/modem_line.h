// The built-in Hayes-compatible modem: AT commands with result words and
// S-registers in command mode; ATD connects to a TCP host (host:port, host,
// or a number of the modem directory) and the data mode speaks telnet with
// hosts that do; `+++` with guard time, ATO, ATH and a DTR drop. A number
// of the directory may name a program instead (exec:command), which answers
// the call on a pseudo-terminal until it ends. After a bare "SET" line the
// modem also takes command lines without "AT" and acknowledges them with "VAL".
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line.h"
#include "platform/linux/lines/exec_line.h"
#include "platform/linux/lines/fd_stream.h"
#include "platform/linux/lines/tcp_connector.h"
#include "platform/linux/lines/telnet_codec.h"

namespace tw {

class ModemLine final : public Line {
 public:
  static constexpr int kRegisters = 100;
  static constexpr size_t kCommandMax = 255;
  static constexpr int64_t kHangUpWatchMs = 100;  // how often command mode looks for a hang-up
  enum class State { kCommand, kDialing, kOnline, kOnlineCommand };
  enum class Result : uint8_t { kOk, kConnect, kRing, kNoCarrier, kError, kNoDialtone, kBusy, kNoAnswer };

  explicit ModemLine(std::string program_dir);

  State state() const { return state_; }
  int reg(int n) const { return n >= 0 && n < kRegisters ? regs_[n] : -1; }

  int poll_fd() const override;
  bool readable_now() const override { return !to_dte_.empty(); }
  size_t read(std::span<uint8_t> buf) override;
  size_t write(std::span<const uint8_t> bytes) override;
  void wait_writable(int ms) override {
    if (child_) child_->wait_writable(ms);
    else sock_.wait_writable(ms);
  }
  void before_wait() override {
    if (child_) child_->before_wait();
    else sock_.flush_now();
  }
  void after_wait() override {
    if (child_) child_->after_wait();
    else sock_.woke();
  }
  void set_dtr(bool on) override;
  void set_rts(bool) override {}
  void set_break(bool on) override;
  bool carrier() const override;
  bool cts() const override { return true; }
  void set_format(const LineFormat& f) override { speed_ = f.speed; }
  void set_window(uint16_t cols, uint16_t rows) override;
  void service(int64_t now_ms) override;
  int64_t next_deadline() const override;

 private:
  struct Profile {
    bool echo = true;
    bool verbose = true;
    bool quiet = false;
    int xlevel = 4;
    int dcd_mode = 1;  // &C
    int dtr_mode = 2;  // &D
    bool no_at = false;  // after "SET": lines without "AT" are commands too
  };
  enum class Hunt { kA, kT, kCollect };

  // Command mode.
  void command_byte(uint8_t b, int64_t now);
  // A whole command line without "AT" (after "SET", or "SET" itself).
  void bare_line(int64_t now);
  void execute(std::string_view cmd, int64_t now);
  bool register_command(std::string_view cmd, size_t& i);
  void reset_profile();
  void dial(std::string_view text, int64_t now);
  void answer_by_program(const std::string& command, int64_t now);
  void result(Result r);
  void say(std::string_view text);
  // Connection.
  void dial_progress(int64_t now);
  void go_online(int64_t now);
  void hang_up();
  void lost_carrier();
  void online_byte(uint8_t b, int64_t now, std::string& wire);
  bool connected() const { return state_ == State::kOnline || state_ == State::kOnlineCommand; }
  int64_t guard_ms() const { return int64_t{regs_[12]} * 20; }

  std::string dir_;
  Profile p_;
  std::array<uint8_t, kRegisters> regs_{};
  State state_ = State::kCommand;
  Hunt hunt_ = Hunt::kA;
  std::string cmd_;
  std::string last_cmd_;
  std::string bare_;        // the line typed since the last CR, as it came
  bool bare_ack_ = false;   // the command being run came without "AT": OK is "VAL"
  std::string to_dte_;
  uint32_t speed_ = 2400;
  FdStream sock_;
  std::unique_ptr<ExecLine> child_;  // the program answering the call, instead of sock_
  TcpConnector conn_;
  TelnetCodec codec_;
  uint16_t cols_ = 80, rows_ = 24;
  uint16_t dial_port_ = kTelnetPort;
  bool dial_telnet_ = false;  // the call speaks telnet (port 23 or a telnet: target)
  // Escape detection: the escape characters seen in a row, when the last
  // byte went out, and when the guard time after a complete escape ends.
  int esc_count_ = 0;
  int64_t last_tx_ms_ = 0;
  int64_t esc_done_at_ = -1;
};

}  // namespace tw
