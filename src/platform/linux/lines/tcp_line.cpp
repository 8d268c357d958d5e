#include "platform/linux/lines/tcp_line.h"

#include <array>

namespace tw {

TcpLine::TcpLine(std::string host, uint16_t port, bool telnet)
    : host_(std::move(host)), port_(port), telnet_(telnet) {}

void TcpLine::connect_start(int64_t now) {
  sock_.reset();
  conn_.start(host_, port_, now, kConnectTimeoutMs);
  take_outcome(conn_.state());  // an unknown host fails at once
  service(now);
}

void TcpLine::take_outcome(TcpConnector::State st) {
  switch (st) {
    case TcpConnector::State::kIdle:
    case TcpConnector::State::kConnecting: break;
    case TcpConnector::State::kConnected: connected(); break;
    default: status_ = conn_.error() + std::string(kReconnectHint); break;
  }
}

bool TcpLine::connect_now(int64_t timeout_ms, std::string& error) {
  connect_start(mono_ms());
  conn_.wait(timeout_ms);
  service(mono_ms());
  if (sock_.is_open()) return true;
  // Still busy means the attempt goes on after this false return, and later service() calls can
  // complete it.
  error = conn_.busy() ? host_ + ":" + std::to_string(port_) + ": no answer yet" : conn_.error();
  return false;
}

void TcpLine::connected() {
  sock_.reset(conn_.take_fd());
  // A fresh codec for each connection, so options agreed with the last host do not carry over.
  codec_ = TelnetCodec(telnet_);
  status_.clear();
  // The result can be dropped: NAWS is not agreed yet, so this only stores the size for the report
  // that answers the host's DO.
  codec_.set_window(cols_, rows_);
  sock_.send(codec_.start());
}

void TcpLine::hang_up(std::string why) {
  sock_.reset();
  conn_.cancel();
  status_ = std::move(why);
}

void TcpLine::service(int64_t now_ms) {
  sock_.tick(now_ms);
  if (conn_.busy()) take_outcome(conn_.poll(now_ms));
  if (sock_.is_open() && !sock_.flush()) hang_up(errno_text(host_, sock_.error()) + std::string(kReconnectHint));
}

int64_t TcpLine::next_deadline() const {
  // Connecting is watched by polling; a writable socket shows no input.
  // Bytes the socket did not take yet (a full queue that holds the host among
  // them) are offered again soon.
  return conn_.busy() || sock_.pending() ? mono_ms() + 5 : INT64_MAX;
}

size_t TcpLine::read(std::span<uint8_t> buf) {
  if (!sock_.is_open()) return 0;
  const long got = codec_.read_from(sock_, buf);
  if (got < 0) {
    const std::string where = host_ + ":" + std::to_string(port_) + ": ";
    // The codec's reason comes first, since a protocol failure may leave no socket error.
    hang_up((!codec_.failure().empty() ? where + codec_.failure()
             : sock_.error()           ? errno_text(host_, sock_.error())
                                       : where + "the host closed the connection") +
            std::string(kReconnectHint));
    return 0;
  }
  return static_cast<size_t>(got);
}

size_t TcpLine::write(std::span<const uint8_t> bytes) {
  if (!sock_.is_open()) return bytes.size();  // no carrier: the bytes go nowhere
  std::string wire;
  size_t taken = 0;
  for (uint8_t b : bytes) {
    // With room for 100 and plain bytes, 37 are taken; the caller keeps the rest.
    if (sock_.room() < wire.size() + TelnetCodec::kReplySlack) break;  // room kept for answers
    codec_.encode(b, wire);
    ++taken;
  }
  sock_.send(wire);
  return taken;
}

void TcpLine::set_dtr(bool on) {
  if (!on) {
    if (sock_.is_open() || conn_.busy()) hang_up({});
    return;
  }
  if (!sock_.is_open() && !conn_.busy()) connect_start(mono_ms());
}

void TcpLine::set_window(uint16_t cols, uint16_t rows) {
  cols_ = cols;
  rows_ = rows;
  if (sock_.is_open()) sock_.send(codec_.set_window(cols, rows));
}

void TcpLine::set_break(bool on) {
  if (on && sock_.is_open()) sock_.send(codec_.brk());
}

}  // namespace tw
