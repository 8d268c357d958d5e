// The line for a child program when the line is no device of its own (the
// built-in modem, tcp, telnet, exec): ways a child opens by path, whose other
// ends the machine moves to and from the line. The host's bytes are taken
// from the line only while a child holds a way to read them; otherwise the
// program reads the line as ever. What a child was given and did not read
// goes back to the terminal, never to the next child.
#pragma once
#include <string>
#include <vector>

#include "platform/line.h"

namespace tw {

// Where a child talks on the line: a terminal device (QXPORT), a path to
// read the host's bytes from (QXIN) and one to write bytes for the host to
// (QXOUT). An empty one is not given.
struct ChildPaths {
  std::string tty;
  std::string in;
  std::string out;
};

class ChildPort {
 public:
  virtual ~ChildPort() = default;
  // The ways for the next child, made ready for it.
  virtual ChildPaths start_child() = 0;
  // The child has ended: from now on no host byte is taken for it.
  virtual void child_gone() = 0;
  // A child holds a way to read the host's bytes, or bytes it wrote still
  // wait for the line: the line is the relay's to read and write.
  virtual bool in_use() = 0;
  // Bytes a child wrote still wait for the line.
  virtual bool has_output() = 0;
  // Moves what waits both ways as far as each side takes it; true when bytes moved.
  virtual bool pump(Line& line) = 0;
  // The descriptors that wake the relay while a child runs.
  virtual void add_wait_fds(std::vector<int>& fds, const Line& line) = 0;
  // The host's bytes that no child holds a way for any more, oldest first:
  // they are the terminal's.
  virtual std::string take_back() = 0;
  // The process ends: nothing made for a child is left behind.
  virtual void let_go() {}
};

// No such ways: a child finds none unless the line is a device. The
// machine's own until program entry hands in the real one.
class NoChildPort final : public ChildPort {
 public:
  ChildPaths start_child() override { return {}; }
  void child_gone() override {}
  bool in_use() override { return false; }
  bool has_output() override { return false; }
  bool pump(Line&) override { return false; }
  void add_wait_fds(std::vector<int>&, const Line&) override {}
  std::string take_back() override { return {}; }
};

}  // namespace tw
