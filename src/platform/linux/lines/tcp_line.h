// The direct connection lines `tcp:host:port` (raw bytes) and
// `telnet:host[:port]` (telnet protocol): CD while connected; a DTR drop
// closes the connection and the next DTR raise makes it again.
#pragma once
#include <memory>
#include <string>

#include "platform/line.h"
#include "platform/linux/lines/fd_stream.h"
#include "platform/linux/lines/tcp_connector.h"
#include "platform/linux/lines/telnet_codec.h"

namespace tw {

class TcpLine final : public Line {
 public:
  static constexpr int64_t kConnectTimeoutMs = 30000;

  TcpLine(std::string host, uint16_t port, bool telnet);

  // Starts connecting and waits up to timeout_ms for the outcome; false with
  // the reason in error when it failed (the line stays, without carrier).
  bool connect_now(int64_t timeout_ms, std::string& error);

  int poll_fd() const override { return codec_.holds(sock_) ? -1 : sock_.fd(); }
  size_t read(std::span<uint8_t> buf) override;
  size_t write(std::span<const uint8_t> bytes) override;
  void wait_writable(int ms) override { sock_.wait_writable(ms); }
  void before_wait() override { sock_.flush_now(); }
  void after_wait() override { sock_.woke(); }
  void set_dtr(bool on) override;
  void set_rts(bool) override {}
  void set_break(bool on) override;
  bool carrier() const override { return sock_.is_open(); }
  bool cts() const override { return true; }
  void set_window(uint16_t cols, uint16_t rows) override;
  void service(int64_t now_ms) override;
  int64_t next_deadline() const override;
  std::string status() const override { return status_; }

 private:
  void connect_start(int64_t now);
  void take_outcome(TcpConnector::State st);
  void connected();
  void hang_up(std::string why);

  std::string host_;
  uint16_t port_;
  bool telnet_;
  FdStream sock_;
  TcpConnector conn_;
  TelnetCodec codec_;
  uint16_t cols_ = 80, rows_ = 24;
  std::string status_;
};

}  // namespace tw
