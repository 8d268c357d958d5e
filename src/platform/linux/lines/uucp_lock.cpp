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

bool alive(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }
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
      return true;
    }
    if (errno != EEXIST) return true;  // no right to lock here: go on without
    const long pid = owner_of(path);
    if (alive(pid)) {
      error = device + " is in use by process " + std::to_string(pid) + " (" + path + ")";
      return false;
    }
    ::unlink(path.c_str());
  }
  error = device + ": cannot take the lock " + path;
  return false;
}

void UucpLock::release() {
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace tw
