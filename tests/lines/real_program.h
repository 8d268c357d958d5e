// A Program on the real outside (Linux clocks and poll) for tests against
// real peers: the line is one of the real backends.
#pragma once
#include <functional>
#include <string>

#include "core/program.h"
#include "platform/linux/lines/fd_stream.h"
#include "platform/linux/lines/line_factory.h"
#include "platform/linux/linux_host.h"

namespace tw::peers {

struct RealProgram {
  LinuxHost host;
  Machine m{host};
  Program p{m};

  RealProgram() { m.line_opener = open_line; }

  // Takes what the line brings, through the driver's ring, until done says
  // so or the time is up; true when done.
  bool receive_until(std::string& got, const std::function<bool(const std::string&)>& done, int timeout_ms) {
    const int64_t end = mono_ms() + timeout_ms;
    while (!done(got)) {
      if (mono_ms() >= end) return false;
      if (p.serial.rs_available()) {
        got.push_back(static_cast<char>(p.serial.rs_get()));
      } else {
        m.wake_at(m.now_ms() + 10);
        m.idle();
      }
    }
    return true;
  }
};

}  // namespace tw::peers
