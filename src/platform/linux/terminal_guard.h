// The process-wide side of owning the user's terminal: signal handlers that
// give the terminal back on SIGTERM, SIGHUP, SIGINT, SIGQUIT, a crash signal
// or exit(), and a pipe that carries SIGWINCH, SIGUSR1 and SIGCONT to poll().
#pragma once
#include <termios.h>

#include <cstdint>
#include <string_view>

namespace tw::terminal_guard {

// Signals passed on through the pipe, as bits of take_signals().
inline constexpr uint32_t kResized = 1;   // SIGWINCH
inline constexpr uint32_t kDump = 2;      // SIGUSR1
inline constexpr uint32_t kContinued = 4; // SIGCONT

// Installs the handlers (once per process); returns the pipe's read end.
int install();
// From now on an ending process restores this terminal state and writes
// these bytes first (at most kMaxRestore of them).
inline constexpr size_t kMaxRestore = 256;
void arm(const termios& saved, std::string_view restore_bytes);
void disarm();
// The signals that came since the last call.
uint32_t take_signals();

}  // namespace tw::terminal_guard
