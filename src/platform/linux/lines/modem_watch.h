// The watch of a serial device's modem-control lines: a thread blocked in the
// driver's wait for a change of CD, CS, CI or DSR (TIOCMIWAIT) makes a
// descriptor readable when one comes, so an idle program needs no timer to
// notice them. A driver that refuses the wait (a pty, some USB adapters)
// ends the watch: refused() tells the line to poll instead.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tw {

class ModemWatch {
 public:
  // Blocks until a line changed: 0, or -1 with errno set. It is ended by a
  // signal (EINTR) when the watch stops, so it must not restart on one.
  using WaitFn = std::function<int()>;

  // The driver's own wait on the device fd, which stays open while the
  // watch lives.
  static std::unique_ptr<ModemWatch> on_device(int fd);
  // nullptr when no descriptor or thread can be had.
  static std::unique_ptr<ModemWatch> start(WaitFn wait);
  ~ModemWatch();
  ModemWatch(const ModemWatch&) = delete;
  ModemWatch& operator=(const ModemWatch&) = delete;

  // Readable once a change (or the refusal) was reported.
  int fd() const { return event_fd_; }
  // Whether a change came since the last call; empties the descriptor.
  bool take_change();
  // The wait failed for a reason other than a signal: nothing more comes.
  bool refused() const { return refused_.load(); }

 private:
  explicit ModemWatch(WaitFn wait, int event_fd);
  void run();
  void notify();

  WaitFn wait_;
  int event_fd_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> changed_{false};
  std::atomic<bool> refused_{false};
  std::mutex done_mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;  // under done_mutex_
  std::thread thread_;
};

}  // namespace tw
