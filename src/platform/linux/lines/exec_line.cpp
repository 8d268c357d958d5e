#include "platform/linux/lines/exec_line.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/linux/terminal_guard.h"

namespace tw {

bool program_of_command_exists(std::string_view command) {
  const size_t first = command.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  constexpr std::string_view kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./+-,@%: \t";
  if (command.find_first_not_of(kPlain) != std::string_view::npos) return true;
  const std::string word(command.substr(first, command.find_first_of(" \t", first) - first));
  for (std::string_view builtin : {"exec", "cd", "eval", "export", "read", "set", "trap", "ulimit", "umask", "."})
    if (word == builtin) return true;
  if (word.find('/') != std::string::npos) return ::access(word.c_str(), X_OK) == 0;
  const char* path = ::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (true) {
    const size_t colon = dirs.find(':');
    const std::string_view dir = colon == 0 || dirs.empty() ? std::string_view(".") : dirs.substr(0, colon);
    const std::string candidate = std::string(dir) + "/" + word;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

ExecLine::ExecLine(std::string command) : command_(std::move(command)) {}

ExecLine::~ExecLine() {
  hang_up();
  // Give it a moment to go, then make sure it has.
  const int64_t end = mono_ms() + kExitGraceMs;
  while (pid_ > 0 && mono_ms() < end) {
    reap(false);
    if (pid_ > 0) ::usleep(5000);
  }
  if (pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    reap(true);
  }
}

bool ExecLine::start(std::string& error) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    error = errno_text("exec: no pseudo-terminal", errno);
    if (master >= 0) ::close(master);
    return false;
  }
  const char* name = ::ptsname(master);
  const std::string slave_name = name ? name : "";
  const std::string lines = std::to_string(rows_), columns = std::to_string(cols_);
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = errno_text("exec: cannot start a process", errno);
    ::close(master);
    return false;
  }
  if (pid == 0) {
    // The child: a session of its own with the pty as its terminal.
    ::setsid();
    const int slave = ::open(slave_name.c_str(), O_RDWR);
    if (slave < 0) ::_exit(127);
    ::ioctl(slave, TIOCSCTTY, 0);
    const winsize ws{rows_, cols_, 0, 0};
    ::ioctl(slave, TIOCSWINSZ, &ws);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) ::close(slave);
    // The terminal it talks to, and its size for programs that read no ioctl.
    ::setenv("TERM", "vt100", 1);
    ::setenv("LINES", lines.c_str(), 1);
    ::setenv("COLUMNS", columns.c_str(), 1);
    ::signal(SIGPIPE, SIG_DFL);
    ::execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  pty_.reset(master);
  pid_ = pid;
  hung_up_ = false;
  status_.clear();
  ended_.clear();
  return true;
}

void ExecLine::set_window(uint16_t cols, uint16_t rows) {
  cols_ = cols;
  rows_ = rows;
  if (!pty_.is_open()) return;
  const winsize ws{rows_, cols_, 0, 0};
  ::ioctl(pty_.fd(), TIOCSWINSZ, &ws);  // the program hears of it by SIGWINCH
}

void ExecLine::reap(bool wait) {
  if (pid_ <= 0) return;
  int st = 0;
  const pid_t r = ::waitpid(pid_, &st, wait ? 0 : WNOHANG);
  const bool ended = r == pid_;
  if (!ended && !(r < 0 && errno == ECHILD)) return;
  pid_ = -1;
  // A program we hung up has ended as asked; one that ended by itself is
  // news, told once what it wrote last has been read.
  if (hung_up_) return;
  std::string how = "its status unknown";
  if (ended && WIFEXITED(st)) how = "exit status " + std::to_string(WEXITSTATUS(st));
  else if (ended && WIFSIGNALED(st)) how = "killed by signal " + std::to_string(WTERMSIG(st));
  ended_ = "exec: the host program ended (" + how + ")" + std::string(kReconnectHint);
}

void ExecLine::tell_end() {
  if (pid_ <= 0 && !ended_.empty()) status_ = std::move(ended_);
  ended_.clear();
}

void ExecLine::service(int64_t now_ms) {
  pty_.tick(now_ms);
  // Whether the program still runs is asked a few times a second, not at
  // every pass of a busy loop, and at once when SIGCHLD came; its end also
  // shows as EIO on the pty.
  const uint32_t ended = terminal_guard::children_ended();
  if (ended != children_seen_ || now_ms - last_reap_ms_ >= kReapEveryMs || now_ms < last_reap_ms_) {
    children_seen_ = ended;
    last_reap_ms_ = now_ms;
    reap(false);
  }
  if (pty_.is_open() && !pty_.flush() && pid_ <= 0) pty_.reset();
  if (!pty_.is_open()) tell_end();
}

int64_t ExecLine::next_deadline() const {
  int64_t d = INT64_MAX;
  // Bytes the pty did not take yet are offered again soon.
  if (pty_.pending()) d = mono_ms() + 5;
  // The pty is gone but the program not yet reaped: its end is looked for.
  if (pid_ > 0 && !pty_.is_open()) d = std::min(d, last_reap_ms_ + kReapEveryMs);
  return d;
}

void ExecLine::hang_up() {
  if (pid_ <= 0) return;
  hung_up_ = true;
  ::kill(-pid_, SIGHUP);
  ::kill(-pid_, SIGCONT);
}

size_t ExecLine::read(std::span<uint8_t> buf) {
  if (!pty_.is_open()) return 0;
  const ssize_t n = pty_.read_some(buf);
  if (n > 0) return static_cast<size_t>(n);
  if (n < 0) {
    // EIO: every process on the terminal has closed it, and what it wrote has
    // been read. The terminal goes with it.
    reap(false);
    pty_.reset();
  }
  tell_end();  // nothing more to read
  return 0;
}

size_t ExecLine::write(std::span<const uint8_t> bytes) {
  if (!pty_.is_open()) return bytes.size();
  const size_t n = std::min(bytes.size(), pty_.room());
  pty_.send(std::string_view(reinterpret_cast<const char*>(bytes.data()), n));
  return n;
}

void ExecLine::set_dtr(bool on) {
  if (!on) {
    hang_up();
    return;
  }
  if (pid_ <= 0) {
    reap(false);
    std::string error;
    if (!start(error)) status_ = error;
  }
}

}  // namespace tw
