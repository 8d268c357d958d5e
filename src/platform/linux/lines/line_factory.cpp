#include "platform/linux/lines/line_factory.h"

#include "platform/linux/lines/exec_line.h"
#include "platform/linux/lines/modem_directory.h"
#include "platform/linux/lines/modem_line.h"
#include "platform/linux/lines/tcp_connector.h"
#include "platform/linux/lines/tcp_line.h"
#include "platform/linux/lines/tty_line.h"

namespace tw {

namespace {
constexpr std::string_view kKinds =
    "modem, a device path, tcp:host:port, telnet:host[:port] or exec:command";

std::unique_ptr<Line> open_tcp(std::string_view rest, bool telnet, std::string& error) {
  std::string host;
  uint16_t port = 0;
  // Only telnet has a port to fall back on; tcp passes 0.
  if (!split_host_port(std::string(rest), telnet ? kTelnetPort : 0, host, port)) {
    error = telnet ? "telnet: expects telnet:host[:port], not \"" + std::string(rest) + "\""
                   : "tcp: expects tcp:host:port, not \"" + std::string(rest) + "\"";
    return nullptr;
  }
  auto line = std::make_unique<TcpLine>(host, port, telnet);
  // The outcome is not tested here: after a failed connect the line is still handed over, with the
  // message in error.
  line->connect_now(kOpenConnectWaitMs, error);
  return line;
}
}  // namespace

std::unique_ptr<Line> open_line(std::string_view text, const std::string& program_dir,
                                std::string& error) {
  error.clear();
  if (text.empty() || text == "modem") {
    // Loaded here only to report its problems, one to a line; ModemLine gets just program_dir, and
    // dial() loads the directory again.
    const ModemDirectory dir = ModemDirectory::load(program_dir);
    for (const auto& p : dir.problems) error += (error.empty() ? "" : "\n") + p;
    return std::make_unique<ModemLine>(program_dir);
  }
  if (text.front() == '/') return TtyLine::open(std::string(text), UucpLock::default_dir(), error);
  if (text.starts_with("tcp:")) return open_tcp(text.substr(4), false, error);
  if (text.starts_with("telnet:")) return open_tcp(text.substr(7), true, error);
  if (text.starts_with("exec:")) {
    const std::string command(text.substr(5));
    if (command.find_first_not_of(" \t") == std::string::npos) {
      error = "exec: expects a command: exec:command";
      return nullptr;
    }
    auto line = std::make_unique<ExecLine>(command);
    if (!line->start(error)) return nullptr;
    return line;
  }
  error = "unknown line \"" + std::string(text) + "\" (" + std::string(kKinds) + ")";
  return nullptr;
}

}  // namespace tw
