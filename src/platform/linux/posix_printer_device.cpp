#include "platform/linux/posix_printer_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/environment.h"
#include "platform/linux/lines/fd_stream.h"
#include "platform/linux/sigpipe_guard.h"

namespace tw {

namespace {

void pause_ms(int64_t ms) { ::poll(nullptr, 0, static_cast<int>(std::max<int64_t>(ms, 0))); }

}  // namespace

PrinterDevice::Put PosixPrinterDevice::put(uint8_t b) {
  if (!trouble_.empty()) return Put::Failed;
  if (!open()) return trouble_.empty() ? Put::Taken : Put::Failed;
  if (tail_ == held_.size()) {
    if (!write_waiting()) return Put::Failed;
    if (head_ > 0) {  // make room at the end
      std::memmove(held_.data(), held_.data() + head_, tail_ - head_);
      tail_ -= head_;
      head_ = 0;
    }
    if (tail_ == held_.size()) return Put::Full;
  }
  held_[tail_++] = b;
  return Put::Taken;
}

void PosixPrinterDevice::flush() {
  if (fd_ >= 0) write_waiting();
}

void PosixPrinterDevice::service(int64_t now_ms) {
  if (fd_ < 0 || head_ == tail_ || now_ms < next_try_) return;
  next_try_ = now_ms + kRetryMs;
  write_waiting();
}

bool PosixPrinterDevice::open() {
  if (fd_ >= 0) return true;
  if (!named_) {
    target_ = env_ ? env_->get("QXPRN").value_or("") : std::string();
    named_ = true;
  }
  if (target_.empty()) return false;
  if (target_[0] == '|') return open_command(target_.substr(1));
  // Non-blocking: a FIFO nobody reads, or a device that is not ready, must
  // not stop the program at the open.
  fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd_ < 0) fail(errno_text("printer " + target_, errno));
  return fd_ >= 0;
}

bool PosixPrinterDevice::open_command(const std::string& command) {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) {
    fail(errno_text("printer command \"" + command + "\"", errno));
    return false;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int err = errno;
    ::close(p[0]);
    ::close(p[1]);
    fail(errno_text("printer command \"" + command + "\"", err));
    return false;
  }
  if (pid == 0) {
    // Its own process group, so that ending it at close reaches its children;
    // its output would scribble on our screen.
    ::setpgid(0, 0);
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(p[0], STDIN_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setpgid(pid, pid);  // also here: we may end it before the child got so far
  ::close(p[0]);
  ::fcntl(p[1], F_SETFL, ::fcntl(p[1], F_GETFL) | O_NONBLOCK);
  fd_ = p[1];
  child_ = pid;
  child_status_ = -1;
  return true;
}

bool PosixPrinterDevice::write_waiting() {
  SigpipeGuard guard;
  while (head_ < tail_) {
    const ssize_t w = ::write(fd_, held_.data() + head_, tail_ - head_);
    if (w > 0) {
      head_ += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    const int err = w < 0 ? errno : EIO;
    if (child_ > 0 && err == EPIPE) fail(command_end_text());
    else fail(errno_text("printer " + target_, err));
    return false;
  }
  head_ = tail_ = 0;
  return true;
}

std::string PosixPrinterDevice::command_end_text() {
  const std::string what = "printer command \"" + target_.substr(1) + "\"";
  // It closed its input; it has ended or is about to.
  const int64_t deadline = mono_ms() + kRetryMs;
  while (child_ > 0 && child_status_ < 0) {
    int status = 0;
    const pid_t r = ::waitpid(child_, &status, WNOHANG);
    if (r == child_) child_status_ = status;
    else if ((r < 0 && errno != EINTR) || mono_ms() >= deadline) break;
    else pause_ms(5);
  }
  if (child_status_ < 0) return what + " stopped reading";
  child_ = -1;
  if (WIFSIGNALED(child_status_)) return what + " ended by signal " + std::to_string(WTERMSIG(child_status_));
  return what + " ended (exit status " + std::to_string(WEXITSTATUS(child_status_)) + ")";
}

void PosixPrinterDevice::fail(std::string why) {
  trouble_ = std::move(why);
  head_ = tail_ = 0;
}

void PosixPrinterDevice::close() {
  if (fd_ >= 0) {
    const int64_t start = mono_ms();
    int64_t moved = start;  // when the printer last took something
    while (head_ != tail_ && trouble_.empty()) {
      const size_t before = tail_ - head_;
      if (!write_waiting() || head_ == tail_) break;
      const int64_t now = mono_ms();
      if (tail_ - head_ < before) moved = now;
      const int64_t left = std::min(moved + kDrainStallMs, start + kDrainMs) - now;
      if (left <= 0) break;
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, static_cast<int>(left));
    }
    ::close(fd_);
    fd_ = -1;
  }
  head_ = tail_ = 0;
  end_child(mono_ms() + kEndWaitMs);
  // A file or command that failed may be had again after a close.
  trouble_.clear();
  if (env_) named_ = false;
}

void PosixPrinterDevice::end_child(int64_t deadline_ms) {
  if (child_ <= 0) return;
  auto ended = [this] {
    int status = 0;
    const pid_t r = ::waitpid(child_, &status, WNOHANG);
    return r == child_ || (r < 0 && errno == ECHILD);
  };
  while (!ended()) {
    if (mono_ms() >= deadline_ms) {
      ::kill(-child_, SIGTERM);
      ::kill(child_, SIGTERM);
      const int64_t term_deadline = mono_ms() + kTermWaitMs;
      while (!ended() && mono_ms() < term_deadline) pause_ms(10);
      if (ended()) break;
      ::kill(-child_, SIGKILL);
      ::kill(child_, SIGKILL);
      int status = 0;
      while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    pause_ms(10);
  }
  child_ = -1;
}

}  // namespace tw
