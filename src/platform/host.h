// The outside of the virtual PC-9801: the clock, the user's terminal and the
// one place where the program may block. Linux and the simulation implement it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tw {

class Keyboard;
struct TextVram;
struct Crt;
struct DosWorkArea;

inline constexpr int64_t kNever = INT64_MAX;

// What the renderer needs for one frame.
struct ScreenView {
  const TextVram& vram;
  const Crt& crt;
};

class Host {
 public:
  virtual ~Host() = default;
  virtual int64_t now_ms() = 0;     // monotonic milliseconds
  virtual int64_t epoch_ms() = 0;   // wall clock, milliseconds since 1970 UTC
  // Moves what the user typed into the keyboard model; never blocks.
  // Returns true when anything arrived.
  virtual bool read_input(Keyboard& kbd) = 0;
  // Shows the screen (a host without a screen ignores it).
  virtual void present(const ScreenView& screen) = 0;
  // Blocks until the user types, one of fds becomes readable, or the clock
  // reaches deadline_ms. want_key says the program waits for a key and nothing
  // else (the simulation fails such a wait when no key can ever come).
  virtual void wait(int64_t deadline_ms, std::span<const int> fds, bool want_key) = 0;
  // The free memory the system reports, in bytes.
  virtual uint64_t free_memory() = 0;
  // The bell of the machine.
  virtual void beep() {}
  // Text printed before the screen is taken over (help, option errors), in
  // Shift-JIS; the host converts it for the user's terminal.
  virtual void print_plain(std::string_view sjis) = 0;
  // The machine's own time-zone file (read when TZ is unset); empty: none.
  virtual std::string local_zone_file() { return {}; }
  // Rows of the user's terminal; 0 when there is none or its size is unknown.
  virtual int terminal_rows() { return 0; }
  // Hands the user's terminal to another program and takes it back.
  virtual void release_terminal() {}
  virtual void reclaim_terminal() {}
  // Why the program is asked to end: the signal (the terminal closed, a
  // kill), or a negative reason of the host's own (the user quit where the
  // program cannot be seen); 0 while nothing asks.
  virtual int end_asked() { return 0; }
  // Ends the process as that signal or reason does, once the program has
  // kept what it keeps: the terminal given back, what was printed meanwhile shown.
  virtual void end_now(int /*why*/) {}
};

}  // namespace tw
