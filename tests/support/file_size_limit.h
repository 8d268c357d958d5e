// Runs a piece of a test in a child process whose files cannot grow past a
// size, as a full disk holds them: SIGXFSZ is ignored, so a write past the
// limit fails rather than kills. The piece's result is the child's exit
// code; the caller gets the child's wait status (-1 when fork failed).
#pragma once
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace tw::test {

inline int status_with_file_size_limit(rlim_t bytes, const std::function<int()>& piece) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    ::_exit(piece());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

}  // namespace tw::test
