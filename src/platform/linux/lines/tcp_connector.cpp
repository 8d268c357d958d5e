/*
 * Splits a host text and makes a TCP connection as a small state machine. start() looks the name
 * up and stores its addresses, next_address() opens one socket at a time, and poll() or wait()
 * moves the attempt on until it connects, fails or passes the one deadline shared by all
 * addresses. The connector owns fd_ until take_fd() hands it over.
 */
#include "platform/linux/lines/tcp_connector.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/linux/lines/fd_stream.h"

namespace tw {

// Brackets keep the colons of an IPv6 address from being taken for the port's: "[::1]:23" gives
// "::1" and 23. host may be written even when the result is false.
bool split_host_port(const std::string& text, uint16_t default_port, std::string& host,
                     uint16_t& port) {
  std::string port_text;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos) return false;
    host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return false;
      port_text = text.substr(close + 2);
      if (port_text.empty()) return false;
    }
  } else {
    const size_t colon = text.rfind(':');
    host = text.substr(0, colon);
    if (colon != std::string::npos) {
      port_text = text.substr(colon + 1);
      if (port_text.empty()) return false;
    }
  }
  if (host.empty()) return false;
  if (port_text.empty()) {
    // A default_port of 0 makes the port compulsory.
    port = default_port;
    return default_port != 0;
  }
  // At most five digits reach stoul(), so it cannot overflow; "99999" passes here and fails the
  // range test.
  if (port_text.size() > 5 || port_text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const unsigned long v = std::stoul(port_text);
  if (v == 0 || v > 65535) return false;
  port = static_cast<uint16_t>(v);
  return true;
}

// After a failure the state and the error text are kept, so both can still be asked for.
void TcpConnector::cancel() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  addrs_.clear();
  if (state_ == State::kConnecting) state_ = State::kIdle;
}

void TcpConnector::fail(State s, int err) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  state_ = s;
  switch (s) {
    case State::kTimedOut: error_ = what_ + ": no answer, timed out"; break;
    case State::kNoHost: error_ = what_ + ": unknown host"; break;
    default: error_ = errno_text(what_, err); break;
  }
}

void TcpConnector::start(const std::string& host, uint16_t port, int64_t now_ms,
                         int64_t timeout_ms) {
  cancel();
  what_ = host + ":" + std::to_string(port);
  error_.clear();
  deadline_ = now_ms + timeout_ms;
  next_ = 0;
  last_err_ = ECONNREFUSED;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || !res) {
    fail(State::kNoHost, 0);
    return;
  }
  for (addrinfo* a = res; a; a = a->ai_next) {
    // The address is copied because the list from getaddrinfo() is freed before the attempts end.
    Address ad{};
    std::memcpy(&ad.addr, a->ai_addr, a->ai_addrlen);
    ad.len = a->ai_addrlen;
    ad.family = a->ai_family;
    addrs_.push_back(ad);
  }
  ::freeaddrinfo(res);
  state_ = State::kConnecting;
  next_address();
}

// An address that fails at once leads straight to the next; one in progress is left to poll(). The
// last error decides the outcome: unreachable and then refused ends as kRefused, the other order
// as kFailed.
void TcpConnector::next_address() {
  while (next_ < addrs_.size()) {
    const Address& a = addrs_[next_++];
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::socket(a.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
      last_err_ = errno;
      continue;
    }
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a.addr), a.len) == 0) {
      state_ = State::kConnected;
      return;
    }
    if (errno == EINPROGRESS) return;
    last_err_ = errno;
  }
  fail(last_err_ == ECONNREFUSED ? State::kRefused : State::kFailed, last_err_);
}

TcpConnector::State TcpConnector::poll(int64_t now_ms) {
  if (state_ != State::kConnecting) return state_;
  pollfd p{fd_, POLLOUT, 0};
  if (::poll(&p, 1, 0) > 0) {
    // A failed connection also wakes the poll, so only SO_ERROR tells the two apart.
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err == 0) {
      state_ = State::kConnected;
      return state_;
    }
    last_err_ = err;
    next_address();
    return state_;
  }
  if (now_ms >= deadline_) fail(State::kTimedOut, ETIMEDOUT);
  return state_;
}

// The caller must close the descriptor; with fd_ at -1 a later cancel() cannot.
int TcpConnector::take_fd() {
  if (state_ != State::kConnected) return -1;
  const int fd = fd_;
  fd_ = -1;
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // typed keys go at once
  state_ = State::kIdle;
  return fd;
}

// Waits in slices of at most 100 ms, so that poll() can also apply the deadline from start(). If
// timeout_ms runs out first, the result is kConnecting and the attempt stays open.
TcpConnector::State TcpConnector::wait(int64_t timeout_ms) {
  const int64_t end = mono_ms() + timeout_ms;
  while (state_ == State::kConnecting) {
    const int64_t now = mono_ms();
    if (now >= end) break;
    pollfd p{fd_, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(std::min<int64_t>(end - now, 100)));
    poll(mono_ms());
  }
  return state_;
}

}  // namespace tw
