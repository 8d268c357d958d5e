// Program entry: builds the machine on the user's terminal and runs Tarnwick.
#include <unistd.h>

#include "core/program.h"
#include "platform/environment.h"
#include "platform/linux/lines/line_factory.h"
#include "platform/linux/linux_host.h"
#include "platform/linux/posix_printer_device.h"
#include "platform/linux/posix_processes.h"
#include "platform/linux/own_place.h"
#include "platform/linux/port_relay.h"
#include "platform/machine.h"

int main(int argc, char** argv) {
  tw::LinuxHost host;
  tw::Machine machine(host);
  // A pass of the real machine's service reads the clock and may ask
  // descriptors: a text being sent looks once every so many bytes.
  machine.service_stride = 64;
  machine.env = tw::Environment::from_envp(environ);
  // The real outside the machine's models reach: the line backends, the
  // line as a device for a child, program execution and the printer.
  machine.line_opener = tw::open_line;
  tw::PortRelay port;
  machine.use_child_port(port);
  tw::PosixProcesses processes(host, machine.env);
  machine.use_processes(processes);
  tw::PosixPrinterDevice printer(machine.env);
  machine.use_printer(printer);
  machine.installed = tw::InstalledFiles::find(tw::own_directory(), TW_BUILD_DIR, TW_SOURCE_SHARE);
  tw::Program program(machine);
  return program.main(argc, argv);
}
