// A fresh program on the simulated machine, for the tests of every subsystem:
// `ProgramRig r; r.host.type("x"); r.p.con.con_getkey();`
#pragma once
#include "core/program.h"
#include "platform/machine.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/sim_screen.h"

namespace tw {

struct ProgramRig {
  SimHost host;
  Machine m{host};
  Program p{m};
};

}  // namespace tw
