// A non-blocking descriptor of a line backend, with the queue of what it
// could not take yet, and the monotonic clock the backends run on.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tw {

int64_t mono_ms();
// "what failed: reason" from errno.
std::string errno_text(std::string_view what, int err);

class FdStream {
 public:
  // What may wait to be sent: a hard cap. A writer that finds no room is
  // held (the line pushes back); the queue never grows beyond it.
  static constexpr size_t kQueueMax = 16 * 1024;

  FdStream() = default;
  explicit FdStream(int fd) { reset(fd); }
  ~FdStream() { reset(); }
  FdStream(const FdStream&) = delete;
  FdStream& operator=(const FdStream&) = delete;

  // Takes fd over (made non-blocking); -1 closes.
  void reset(int fd = -1);
  int fd() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }

  // > 0 bytes read, 0 nothing now, -1 at the end or on an error (error()).
  ssize_t read_some(std::span<uint8_t> buf);
  // Room left in the queue.
  size_t room() const { return out_.size() < kQueueMax ? kQueueMax - out_.size() : 0; }
  // Queues what room allows and sends what the descriptor takes now;
  // returns the count queued (callers ask room() first).
  size_t send(std::string_view bytes);
  // Sends queued bytes; false when the descriptor failed.
  bool flush();
  bool pending() const { return !out_.empty(); }
  void wait_writable(int ms);
  int error() const { return err_; }

 private:
  int fd_ = -1;
  bool socket_ = false;
  std::string out_;
  int err_ = 0;
};

}  // namespace tw
