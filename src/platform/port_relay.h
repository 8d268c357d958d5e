// The line as a device for a child program (QXPORT) when the line is no
// device of its own (the built-in modem, tcp, telnet, exec): a pseudo-
// terminal in raw mode whose other end the machine relays to the line
// backend while a child holds it open. Meanwhile the program does not read
// the line, so no byte meant for the child is taken from it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/line.h"

namespace tw {

class PortRelay {
 public:
  // Bytes held each way while the other side pushes back.
  static constexpr size_t kHeld = 4096;

  PortRelay() = default;
  ~PortRelay() { close(); }
  PortRelay(const PortRelay&) = delete;
  PortRelay& operator=(const PortRelay&) = delete;

  // The path a child opens (the pseudo-terminal is made on first use, and
  // set raw again each time); empty when none can be had.
  const std::string& path();
  void close();
  bool is_open() const { return master_ >= 0; }
  int fd() const { return master_; }
  // A child has the device open now, or bytes it wrote still wait for the line.
  bool busy();
  // Moves what waits both ways as far as each side takes it; true when bytes moved.
  bool pump(Line& line);

 private:
  bool child_side_open() const;
  static bool make_raw(const char* name);

  int master_ = -1;
  std::string path_;
  std::string to_child_;
  std::string to_line_;
};

}  // namespace tw
