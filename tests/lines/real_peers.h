// Real counterparts on 127.0.0.1 for the line backends' tests: a TCP server,
// a helper program started and stopped by the test, and a bounded loop that drives a line until what it received matches.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/line.h"
#include "platform/linux/lines/fd_stream.h"
#include "support/temp_dir.h"

namespace tw::peers {

// A port on 127.0.0.1 that nothing listens on (found by binding and closing).
inline uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// A listening socket on 127.0.0.1 and the one connection it accepts.
class TcpServer {
 public:
  explicit TcpServer(int backlog = 4) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, backlog);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~TcpServer() {
    close_peer();
    if (listen_ >= 0) ::close(listen_);
  }
  uint16_t port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // No one listens on the port any more: a connection is refused.
  void stop_listening() {
    if (listen_ >= 0) ::close(listen_);
    listen_ = -1;
  }
  bool accept(int timeout_ms) {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    peer_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    return peer_ >= 0;
  }
  int peer() const { return peer_; }
  void send(const std::string& s) {
    size_t off = 0;
    while (off < s.size()) {
      const ssize_t n = ::send(peer_, s.data() + off, s.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return;
      off += static_cast<size_t>(n);
    }
  }
  // Reads until want is contained or the time is up; everything read so far.
  std::string receive_until(const std::string& want, int timeout_ms) {
    const int64_t end = mono_ms() + timeout_ms;
    while (got_.find(want) == std::string::npos && mono_ms() < end) {
      pollfd p{peer_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(peer_, buf, sizeof buf);
      if (n <= 0) break;
      got_.append(buf, static_cast<size_t>(n));
    }
    return got_;
  }
  // True when the peer has closed its end within the time.
  bool sees_close(int timeout_ms) {
    const int64_t end = mono_ms() + timeout_ms;
    while (mono_ms() < end) {
      pollfd p{peer_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(peer_, buf, sizeof buf);
      if (n == 0) return true;
      if (n < 0) return errno == ECONNRESET;
      got_.append(buf, static_cast<size_t>(n));
    }
    return false;
  }
  void close_peer() {
    if (peer_ >= 0) ::close(peer_);
    peer_ = -1;
  }
  void close_listener() {
    if (listen_ >= 0) ::close(listen_);
    listen_ = -1;
  }

 private:
  int listen_ = -1;
  int peer_ = -1;
  uint16_t port_ = 0;
  std::string got_;
};

// A helper program (socat and the like) for the length of a test.
class Child {
 public:
  explicit Child(std::vector<std::string> argv) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
  }
  ~Child() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    ::kill(pid_, SIGTERM);
    int st = 0;
    ::waitpid(pid_, &st, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

inline bool have_program(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// Waits until something accepts connections on 127.0.0.1:port.
inline bool wait_for_listener(uint16_t port, int timeout_ms) {
  const int64_t end = mono_ms() + timeout_ms;
  while (mono_ms() < end) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    if (ok) return true;
    ::poll(nullptr, 0, 20);
  }
  return false;
}

// Drives a line as the serial chips do (service, then read while data comes)
// until the bytes received satisfy done or the time is up.
class LineDriver {
 public:
  explicit LineDriver(Line& line) : line_(line) {}
  bool run_until(const std::function<bool(const std::string&)>& done, int timeout_ms) {
    const int64_t end = mono_ms() + timeout_ms;
    for (;;) {
      line_.service(mono_ms());
      uint8_t buf[4096];
      for (;;) {
        const size_t n = line_.read(buf);
        if (n == 0) break;
        got_.append(reinterpret_cast<char*>(buf), n);
      }
      if (done(got_) || mono_ms() >= end) {
        line_.before_wait();  // answers queued by the reads go before the test looks
        return done(got_);
      }
      // As the machine waits: what was queued goes first, reads look at once after.
      line_.before_wait();
      pollfd p{line_.poll_fd(), POLLIN, 0};
      ::poll(&p, p.fd >= 0 ? 1 : 0, 5);
      line_.after_wait();
    }
  }
  bool until_contains(const std::string& text, int timeout_ms) {
    return run_until([&](const std::string& g) { return g.find(text, mark_) != std::string::npos; },
                     timeout_ms);
  }
  // For `for` millisecond of driving, whatever comes.
  void drive(int ms) {
    run_until([](const std::string&) { return false; }, ms);
  }
  void send(const std::string& s) {
    size_t off = 0;
    const int64_t end = mono_ms() + 5000;
    while (off < s.size() && mono_ms() < end) {
      off += line_.write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()) + off,
                                                  s.size() - off));
      if (off < s.size()) line_.wait_writable(10);
    }
    line_.before_wait();  // the machine's next wait sends what is queued
  }
  // What came since the last mark; marking makes until_contains look only at what follows.
  std::string since_mark() const { return got_.substr(mark_); }
  void mark() { mark_ = got_.size(); }
  const std::string& got() const { return got_; }

 private:
  Line& line_;
  std::string got_;
  size_t mark_ = 0;
};

}  // namespace tw::peers
