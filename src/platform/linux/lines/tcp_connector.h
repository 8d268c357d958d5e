// Making a TCP connection without blocking the machine: the name is looked
// up, then each address is tried in turn, and the outcome is polled.
#pragma once
#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tw {

inline constexpr uint16_t kTelnetPort = 23;

// "host:port", "[v6]:port" or "host" (default_port) split apart; false when
// the text is not of that form or the port is not 1-65535.
bool split_host_port(const std::string& text, uint16_t default_port, std::string& host,
                     uint16_t& port);

class TcpConnector {
 public:
  enum class State { kIdle, kConnecting, kConnected, kRefused, kNoHost, kFailed, kTimedOut };

  TcpConnector() = default;
  ~TcpConnector() { cancel(); }
  TcpConnector(const TcpConnector&) = delete;
  TcpConnector& operator=(const TcpConnector&) = delete;

  void start(const std::string& host, uint16_t port, int64_t now_ms, int64_t timeout_ms);
  // Moves the attempt on; the state it is in afterwards.
  State poll(int64_t now_ms);
  State state() const { return state_; }
  bool busy() const { return state_ == State::kConnecting; }
  // The connected socket, handed over (the connector forgets it).
  int take_fd();
  void cancel();
  // Why it failed, for the user.
  const std::string& error() const { return error_; }
  // Blocks until connected or failed, at most timeout_ms.
  State wait(int64_t timeout_ms);

 private:
  void next_address();
  void fail(State s, int err);

  struct Address {
    sockaddr_storage addr;
    socklen_t len;
    int family;
  };
  std::vector<Address> addrs_;
  size_t next_ = 0;
  int fd_ = -1;
  int last_err_ = 0;
  int64_t deadline_ = 0;
  State state_ = State::kIdle;
  std::string what_;
  std::string error_;
};

}  // namespace tw
