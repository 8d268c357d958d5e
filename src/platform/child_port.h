// The line as a device for a child program (QXPORT) when the line is no
// device of its own (the built-in modem, tcp, telnet, exec): something a
// child opens by path, whose other end the machine moves to and from the
// line while a child holds it open. Meanwhile the program does not read the
// line, so no byte meant for the child is taken from it.
#pragma once
#include <string>

#include "platform/line.h"

namespace tw {

class ChildPort {
 public:
  virtual ~ChildPort() = default;
  // The path a child opens, made ready for the next child; empty when none
  // can be had.
  virtual const std::string& path() = 0;
  // What the machine waits on while relaying; -1: nothing.
  virtual int fd() const = 0;
  // A child has the device open now, or bytes it wrote still wait for the line.
  virtual bool busy() = 0;
  // Moves what waits both ways as far as each side takes it; true when bytes moved.
  virtual bool pump(Line& line) = 0;
};

// No such device: a child finds no QXPORT unless the line is a device. The
// machine's own until program entry hands in the real one.
class NoChildPort final : public ChildPort {
 public:
  const std::string& path() override { return none_; }
  int fd() const override { return -1; }
  bool busy() override { return false; }
  bool pump(Line&) override { return false; }

 private:
  std::string none_;
};

}  // namespace tw
