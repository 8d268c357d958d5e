// The machine under every fuzz target that runs the program: program
// execution and the printer are the simulated ones, so no fuzz input can
// start a process (msdos, a shell-out, a transfer program, the external
// dialer, a printer command); such a request is only recorded.
#pragma once
#include <utility>

#include "platform/machine.h"
#include "platform/sim/sim_printer_device.h"
#include "platform/sim/sim_processes.h"

namespace tw::fuzz {

template <class Outside>
struct FuzzMachine {
  Outside outside;
  Machine m{outside};
  SimProcesses processes{outside};
  SimPrinterDevice printer;

  template <class... Args>
  explicit FuzzMachine(Args&&... args) : outside(std::forward<Args>(args)...) {
    m.use_processes(processes);
    m.use_printer(printer);
  }
  FuzzMachine(const FuzzMachine&) = delete;
  FuzzMachine& operator=(const FuzzMachine&) = delete;
};

}  // namespace tw::fuzz
