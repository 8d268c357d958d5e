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
  // What is sent waits in the queue and goes to the descriptor in blocks:
  // when this much has gathered, when the oldest byte has waited kHoldMs, or
  // when the program is about to wait (flush_now). A program sending byte by
  // byte thus costs one write a block, not one a byte.
  static constexpr size_t kWriteBlock = 4096;
  static constexpr int64_t kHoldMs = 1;
  // A read that found nothing is not repeated within the same millisecond,
  // unless the program waited meanwhile (woke): a busy loop asks the
  // descriptor about a thousand times a second, not at every pass.
  // Both run on the clock of the line's service (tick), read once a pass.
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
  // Queues what room allows and sends the queue when a block is due;
  // returns the count queued (callers ask room() first).
  size_t send(std::string_view bytes);
  // Sends the queue when a block is due (called at every service); false
  // when the descriptor failed.
  bool flush();
  // Sends what the descriptor takes of the queue now.
  bool flush_now();
  // The program waited: the next read asks the descriptor at once.
  void woke() { empty_read_ms_ = kNoEmptyRead; }
  // The time of the line's service, for the block and read rules.
  void tick(int64_t now_ms) { now_ms_ = now_ms; }
  bool pending() const { return !out_.empty(); }
  void wait_writable(int ms);
  int error() const { return err_; }

 private:
  static constexpr int64_t kNoEmptyRead = INT64_MIN / 2;
  // A full block goes at once, unless the descriptor just pushed back: then
  // it is offered again a hold later (or at the next wait).
  bool due() const {
    return (out_.size() >= kWriteBlock && !pushed_back_) || now_ms_ - queued_ms_ >= kHoldMs;
  }

  int fd_ = -1;
  bool socket_ = false;
  std::string out_;
  int64_t now_ms_ = 0;
  int64_t queued_ms_ = 0;  // when the oldest byte of out_ was queued
  int64_t empty_read_ms_ = kNoEmptyRead;
  bool pushed_back_ = false;
  int err_ = 0;
};

}  // namespace tw
