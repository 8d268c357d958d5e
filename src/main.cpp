// Program entry: builds the machine on the user's terminal and runs Tarnwick.
#include "core/program.h"
#include "platform/linux/linux_host.h"
#include "platform/machine.h"

int main(int argc, char** argv) {
  tw::LinuxHost host;
  tw::Machine machine(host);
  tw::Program program(machine);
  return program.main(argc, argv);
}
