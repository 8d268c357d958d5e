#include "platform/linux/lines/modem_watch.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <system_error>

namespace tw {

namespace {

// Sent to the watching thread alone to end its wait; its handler does
// nothing, and without SA_RESTART the wait returns EINTR.
int stop_signal() {
  static const int sig = [] {
    const int s = SIGRTMIN;
    struct sigaction sa {};
    sa.sa_handler = [](int) {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    ::sigaction(s, &sa, nullptr);
    return s;
  }();
  return sig;
}

}  // namespace

std::unique_ptr<ModemWatch> ModemWatch::on_device(int fd) {
  return start([fd] { return ::ioctl(fd, TIOCMIWAIT, TIOCM_CAR | TIOCM_CTS | TIOCM_RNG | TIOCM_DSR); });
}

std::unique_ptr<ModemWatch> ModemWatch::start(WaitFn wait) {
  const int efd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (efd < 0) return nullptr;
  std::unique_ptr<ModemWatch> w(new ModemWatch(std::move(wait), efd));
  // The thread starts with every signal blocked, so the program's own
  // signals keep going to the main thread; it lets only its stop signal in.
  const int sig = stop_signal();
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    w->thread_ = std::thread([p = w.get(), sig] {
      sigset_t only;
      sigemptyset(&only);
      sigaddset(&only, sig);
      ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
      p->run();
    });
  } catch (const std::system_error&) {
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return nullptr;
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return w;
}

ModemWatch::ModemWatch(WaitFn wait, int event_fd) : wait_(std::move(wait)), event_fd_(event_fd) {}

ModemWatch::~ModemWatch() {
  if (thread_.joinable()) {
    stop_ = true;
    // A signal that comes before the thread is inside its wait is lost, so
    // it is sent again until the thread has ended.
    std::unique_lock<std::mutex> lock(done_mutex_);
    while (!done_) {
      ::pthread_kill(thread_.native_handle(), stop_signal());
      done_cv_.wait_for(lock, std::chrono::milliseconds(1));
    }
    lock.unlock();
    thread_.join();
  }
  ::close(event_fd_);
}

void ModemWatch::run() {
  while (!stop_) {
    const int r = wait_();
    const int err = errno;
    if (stop_) break;
    if (r == 0) {
      notify();
    } else if (err != EINTR) {
      refused_ = true;
      notify();
      break;
    }
  }
  std::lock_guard<std::mutex> lock(done_mutex_);
  done_ = true;
  done_cv_.notify_all();
}

void ModemWatch::notify() {
  // The descriptor first, the flag after: whoever sees the flag finds the
  // descriptor's count to take, so it never stays readable unnoticed.
  const uint64_t one = 1;
  (void)!::write(event_fd_, &one, sizeof one);
  changed_ = true;
}

bool ModemWatch::take_change() {
  // The flag spares a system call on every turn of a busy program.
  if (!changed_.exchange(false)) return false;
  uint64_t n = 0;
  (void)!::read(event_fd_, &n, sizeof n);
  return true;
}

}  // namespace tw
