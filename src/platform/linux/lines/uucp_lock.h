// A UUCP-style lock file (LCK..name holding the owner's process number) so
// that two programs do not use one serial device at the same time.
#pragma once
#include <string>

namespace tw {

class UucpLock {
 public:
  // Where lock files live on this system ("" when it has no lock directory).
  static std::string default_dir();

  UucpLock() = default;
  ~UucpLock() { release(); }
  UucpLock(const UucpLock&) = delete;
  UucpLock& operator=(const UucpLock&) = delete;

  // Takes the lock for device in dir. False with a message when another
  // running program holds it; a stale lock (its owner gone) is taken over.
  // Without a usable lock directory there is nothing to take and it succeeds.
  bool acquire(const std::string& device, const std::string& dir, std::string& error);
  void release();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tw
