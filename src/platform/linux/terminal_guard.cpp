#include "platform/linux/terminal_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tw::terminal_guard {

namespace {

// A signal handler can reach nothing but process-wide data, so this is the
// one such record of the program: what to give back, and the signal pipe.
struct Guard {
  volatile sig_atomic_t armed = 0;
  termios saved{};
  std::array<char, kMaxRestore> bytes{};
  size_t len = 0;
  int pipe_read = -1;
  int pipe_write = -1;
  bool installed = false;
  // A device lock file to remove on the way out, and the process it
  // belongs to (a forked child must not remove its parent's lock).
  std::array<char, kMaxLockPath> lock{};
  pid_t lock_owner = 0;
};
Guard guard;
// The signals passed on since the last take_signals(), set by the handler: the
// service loop looks at these flags at every pass. The pipe only wakes poll()
// (a forked child may write it too, before its exec), and is read only when
// poll() says so.
std::atomic<uint32_t> flagged{0};
std::atomic<uint32_t> child_count{0};
std::atomic<int> end_asked{0};
static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kAskingSignals[] = {SIGTERM, SIGHUP};
constexpr int kEndSignals[] = {SIGINT, SIGQUIT};
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void give_back() {
  (void)!::write(STDOUT_FILENO, guard.bytes.data(), guard.len);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &guard.saved);
}

void drop_lock() {
  if (guard.lock[0] != 0 && guard.lock_owner == ::getpid()) ::unlink(guard.lock.data());
  guard.lock[0] = 0;
}

void restore_now() {
  drop_lock();
  if (!guard.armed) return;
  guard.armed = 0;
  give_back();
}

// Gives the terminal back, then lets the signal do what it does by default.
void on_fatal(int sig) {
  const int saved_errno = errno;
  restore_now();
  signal(sig, SIG_DFL);
  errno = saved_errno;
  raise(sig);
}

// Only wakes the loop: the program's owner reaps it.
void on_child(int) {
  const int saved_errno = errno;
  child_count.fetch_add(1);
  flagged.fetch_or(kChild);
  const char code = kChild;
  if (guard.pipe_write >= 0) (void)!::write(guard.pipe_write, &code, 1);
  errno = saved_errno;
}

// The first one is passed on for the program's way out; a second one ends
// the process at once.
void on_end_asked(int sig) {
  const int saved_errno = errno;
  int none = 0;
  if (!end_asked.compare_exchange_strong(none, sig)) {
    on_fatal(sig);
    return;
  }
  flagged.fetch_or(kEndAsked);
  const char code = kEndAsked;
  if (guard.pipe_write >= 0) (void)!::write(guard.pipe_write, &code, 1);
  errno = saved_errno;
}

void on_stop(int sig);

void handle(int sig, void (*fn)(int), int flags);

// Gives the terminal back and stops; SIGCONT (through the pipe) takes it
// again. A process in the background does not touch the terminal: that
// would only stop it once more.
void on_stop(int sig) {
  const int saved_errno = errno;
  if (guard.armed && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp()) give_back();
  signal(sig, SIG_DFL);
  raise(sig);  // not blocked (SA_NODEFER): stops here until SIGCONT
  handle(sig, on_stop, SA_RESTART | SA_NODEFER);
  errno = saved_errno;
}

void on_passed(int sig) {
  const int saved_errno = errno;
  const char code = sig == SIGWINCH ? kResized : (sig == SIGUSR1 ? kDump : kContinued);
  flagged.fetch_or(static_cast<uint32_t>(code));
  if (guard.pipe_write >= 0) (void)!::write(guard.pipe_write, &code, 1);
  errno = saved_errno;
}

void handle(int sig, void (*fn)(int), int flags) {
  struct sigaction sa{};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

int install() {
  if (guard.installed) return guard.pipe_read;
  guard.installed = true;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    guard.pipe_read = fds[0];
    guard.pipe_write = fds[1];
  }
  for (int sig : kAskingSignals) handle(sig, on_end_asked, SA_RESTART);
  for (int sig : kEndSignals) handle(sig, on_fatal, SA_RESETHAND);
  for (int sig : kCrashSignals) handle(sig, on_fatal, SA_RESETHAND | SA_NODEFER);
  for (int sig : kStopSignals) handle(sig, on_stop, SA_RESTART | SA_NODEFER);
  for (int sig : {SIGWINCH, SIGUSR1, SIGCONT}) handle(sig, on_passed, SA_RESTART);
  handle(SIGCHLD, on_child, SA_RESTART | SA_NOCLDSTOP);
  // Past a file-size limit a write fails (EFBIG) and the log closes itself;
  // the default action would end the program.
  signal(SIGXFSZ, SIG_IGN);
  std::atexit(restore_now);  // exit() runs no destructors of main's locals
  return guard.pipe_read;
}

void arm(const termios& saved, std::string_view restore_bytes) {
  guard.armed = 0;
  guard.saved = saved;
  guard.len = std::min(restore_bytes.size(), guard.bytes.size());
  std::memcpy(guard.bytes.data(), restore_bytes.data(), guard.len);
  guard.armed = 1;
}

void disarm() { guard.armed = 0; }

void hold_lock_file(std::string_view path) {
  guard.lock[0] = 0;
  if (path.empty() || path.size() >= guard.lock.size()) return;
  std::memcpy(guard.lock.data(), path.data(), path.size());
  guard.lock[path.size()] = 0;
  guard.lock_owner = ::getpid();
}

uint32_t children_ended() { return child_count.load(); }

int end_signal() { return end_asked.load(); }

void end_by(int sig) {
  restore_now();
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);  // a signal whose default does not end the process
}

uint32_t take_signals() { return flagged.exchange(0); }

void drain_pipe() {
  char buf[64];
  while (guard.pipe_read >= 0 && ::read(guard.pipe_read, buf, sizeof buf) > 0) {
  }
}

}  // namespace tw::terminal_guard
