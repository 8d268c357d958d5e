#include "platform/linux/lines/uucp_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/terminal_guard.h"

namespace tw {

namespace {
constexpr int kAttempts = 3;  // a stale lock is removed and the take tried again

// LCK.. and the device's name below /dev, with '/' as '_'.
std::string lock_name(const std::string& device) {
  std::array<char, PATH_MAX> real{};
  std::string name = ::realpath(device.c_str(), real.data()) ? real.data() : device;
  constexpr std::string_view kDev = "/dev/";
  if (name.compare(0, kDev.size(), kDev) == 0) name.erase(0, kDev.size());
  else if (const size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  for (char& c : name)
    if (c == '/') c = '_';
  return "LCK.." + name;
}

// The process number in an existing lock file (ASCII or the old binary form), 0 if none.
long owner_of(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::array<char, 32> buf{};
  const ssize_t n = ::read(fd, buf.data(), buf.size() - 1);
  ::close(fd);
  if (n == static_cast<ssize_t>(sizeof(int)) && (buf[0] < ' ' || buf[0] > '9')) {
    int pid = 0;
    std::copy_n(buf.data(), sizeof pid, reinterpret_cast<char*>(&pid));
    return pid;
  }
  return n > 0 ? std::strtol(buf.data(), nullptr, 10) : 0;
}

// Seconds since the epoch at which the system booted (0 when unknown).
long long boot_time() {
  std::FILE* f = std::fopen("/proc/stat", "re");
  if (!f) return 0;
  long long t = 0;
  char line[256];
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "btime %lld", &t) == 1) break;
  std::fclose(f);
  return t;
}

// Whether pid is a live process that may hold a lock taken at lock_time:
// not gone, not a zombie, and not started after the lock was written (a
// process number used again by another program holds nothing).
bool holds(long pid, long long lock_time) {
  if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)) return false;
  const std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE* f = std::fopen(stat_path.c_str(), "re");
  if (!f) return true;  // no /proc: trust the process number
  char buf[1024];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  // After the command name in parentheses: state, then 18 fields, then the start time.
  const char* p = std::strrchr(buf, ')');
  if (!p) return true;
  char state = 0;
  unsigned long long start = 0;
  if (std::sscanf(p + 1, " %c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
                  &state, &start) < 1)
    return true;
  if (state == 'Z' || state == 'X') return false;
  const long hz = ::sysconf(_SC_CLK_TCK);
  const long long boot = boot_time();
  if (hz <= 0 || boot == 0 || start == 0 || lock_time == 0) return true;
  const long long started = boot + static_cast<long long>(start / static_cast<unsigned long long>(hz));
  return started <= lock_time + 1;  // a second's slack for the rounding of both times
}
}  // namespace

std::string UucpLock::default_dir() {
  for (const char* d : {"/var/lock", "/run/lock"}) {
    struct stat st{};
    if (::stat(d, &st) == 0 && S_ISDIR(st.st_mode)) return d;
  }
  return {};
}

bool UucpLock::acquire(const std::string& device, const std::string& dir, std::string& error) {
  release();
  if (dir.empty()) return true;
  const std::string path = dir + "/" + lock_name(device);
  for (int i = 0; i < kAttempts; ++i) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      std::array<char, 16> text{};
      const int len = std::snprintf(text.data(), text.size(), "%10ld\n", static_cast<long>(::getpid()));
      const bool written = ::write(fd, text.data(), static_cast<size_t>(len)) == len;
      ::close(fd);
      if (!written) {
        ::unlink(path.c_str());
        return true;  // a full or read-only lock directory cannot protect anything
      }
      path_ = path;
      terminal_guard::hold_lock_file(path_);  // removed also when a signal ends the program
      return true;
    }
    if (errno != EEXIST) return true;  // no right to lock here: go on without
    const long pid = owner_of(path);
    struct stat st{};
    const long long lock_time = ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_mtime) : 0;
    if (holds(pid, lock_time)) {
      error = device + " is in use by process " + std::to_string(pid) + " (" + path + ")";
      return false;
    }
    ::unlink(path.c_str());
  }
  error = device + ": cannot take the lock " + path;
  return false;
}

void UucpLock::release() {
  if (path_.empty()) return;
  ::unlink(path_.c_str());
  terminal_guard::hold_lock_file({});
  path_.clear();
}

}  // namespace tw
