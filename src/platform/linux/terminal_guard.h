// The process-wide side of owning the user's terminal: signal handlers that
// give the terminal back (and remove the device lock) on SIGINT, SIGQUIT, a
// crash signal or exit(); that give it back and stop on SIGTSTP, SIGTTIN and
// SIGTTOU; and a pipe that carries SIGTERM and SIGHUP (the program is asked
// to end: it keeps what it keeps first), SIGWINCH, SIGUSR1, SIGCONT (which
// takes the terminal again) and SIGCHLD to poll().
#pragma once
#include <termios.h>

#include <cstdint>
#include <string_view>

namespace tw::terminal_guard {

// Signals passed on, as bits of take_signals().
inline constexpr uint32_t kResized = 1;   // SIGWINCH
inline constexpr uint32_t kDump = 2;      // SIGUSR1
inline constexpr uint32_t kContinued = 4; // SIGCONT
inline constexpr uint32_t kChild = 8;     // SIGCHLD (only drains the pipe)
inline constexpr uint32_t kEndAsked = 16; // SIGTERM or SIGHUP

// Installs the handlers (once per process); returns the pipe's read end.
int install();
// From now on an ending process restores this terminal state and writes
// these bytes first (at most kMaxRestore of them).
inline constexpr size_t kMaxRestore = 256;
void arm(const termios& saved, std::string_view restore_bytes);
void disarm();
// The lock file that a way out removes ("" for none).
inline constexpr size_t kMaxLockPath = 256;
void hold_lock_file(std::string_view path);
// The signals that came since the last call (no system call).
uint32_t take_signals();
// Empties the pipe, once poll() found it readable.
void drain_pipe();
// How many times SIGCHLD came: a program that has ended wakes the service
// loop through the pipe, and whoever runs one reaps it when this changed.
uint32_t children_ended();

// The signal that asked the program to end (SIGTERM or SIGHUP), 0 while none
// came. A second one ends the process at once, as it would by default: a way
// out that hangs cannot hold the program.
int end_signal();
// Ends the process as the signal does by default, the terminal given back
// and the lock removed first.
[[noreturn]] void end_by(int sig);

}  // namespace tw::terminal_guard
