// libFuzzer target: the built-in modem's command interpreter with an
// arbitrary QXMODEM.DIR. Input: the length of the directory text (two
// bytes), the directory, then the bytes typed to the modem in command mode
// (AT command lines, A/, S-registers, dial strings and numbers looked up in
// the directory), with its replies read back as the serial port would. The
// messages about a bad directory are few and hold only printable text.
//
// No call leaves the machine: name lookups in this process answer only for
// numeric addresses, and every address is the loopback one on a port that
// refuses, so a dial ends in NO CARRIER or BUSY at once; and no directory
// line may start a program.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform/linux/lines/modem_directory.h"
#include "platform/linux/lines/modem_line.h"
#include "work_clock.h"

namespace {

// A loopback port with a socket bound to it that never listens: connecting
// to it is refused.
uint16_t refusing_port() {
  static const uint16_t port = [] {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      std::abort();
    return ntohs(a.sin_port);  // the socket stays open for the process's life
  }();
  return port;
}

}  // namespace

// Every name lookup of this process: numeric hosts only (no DNS traffic), and
// whatever the address, the refusing loopback port.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** res) {
  using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "getaddrinfo"));
  addrinfo h = hints ? *hints : addrinfo{};
  h.ai_flags |= AI_NUMERICHOST | AI_NUMERICSERV;
  (void)service;
  if (!node) return EAI_NONAME;
  in_addr probe{};
  in6_addr probe6{};
  if (::inet_pton(AF_INET, node, &probe) != 1 && ::inet_pton(AF_INET6, node, &probe6) != 1) return EAI_NONAME;
  const std::string port = std::to_string(refusing_port());
  h.ai_family = AF_INET;
  return real("127.0.0.1", port.c_str(), &h, res);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t dir_len = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
  // No program is started either: a directory line may name one
  // (exec:command), and the fuzzer's text must never run as a command.
  std::string directory(reinterpret_cast<const char*>(data + 2), dir_len);
  for (size_t at = directory.find(tw::kExecPrefix); at != std::string::npos; at = directory.find(tw::kExecPrefix, at))
    directory[at + 3] = '_';
  const std::string_view typed(reinterpret_cast<const char*>(data + 2 + dir_len), size - 2 - dir_len);

  const std::string& dir = tw::fuzz::scratch_dir("modem");
  tw::fuzz::write_file(dir + "/QXMODEM.DIR", directory);
  const tw::ModemDirectory parsed = tw::ModemDirectory::parse(directory);
  for (const tw::ModemDirectoryEntry& e : parsed.entries) (void)parsed.find(e.number);
  // What a bad directory makes the user read: a few lines of printable text.
  if (parsed.problems.size() > tw::ModemDirectory::kMaxProblems + 1) {
    std::fprintf(stderr, "%zu messages about QXMODEM.DIR\n", parsed.problems.size());
    std::abort();
  }
  for (const std::string& text : parsed.problems)
    for (unsigned char c : text)
      if (c < 0x20 || c >= 0x7F) {
        std::fprintf(stderr, "a raw byte %02X in the message: %s\n", c, text.c_str());
        std::abort();
      }

  tw::ModemLine modem(dir);
  std::array<uint8_t, 256> reply{};
  for (size_t i = 0; i < typed.size();) {
    // A command line at a time, as a user or a batch types it.
    size_t n = typed.find('\r', i);
    n = (n == std::string_view::npos ? typed.size() : n + 1) - i;
    const auto* bytes = reinterpret_cast<const uint8_t*>(typed.data() + i);
    size_t taken = 0;
    for (int tries = 0; taken < n && tries < 4; ++tries) {
      taken += modem.write(std::span<const uint8_t>(bytes + taken, n - taken));
      modem.service(tw::mono_ms());
    }
    i += n;
    for (int k = 0; k < 3 && modem.state() == tw::ModemLine::State::kDialing; ++k) {
      modem.service(tw::mono_ms());
      ::usleep(200);
    }
    while (modem.read(reply) > 0) {
    }
  }
  return 0;
}
