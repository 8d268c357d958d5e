// libFuzzer target: the telnet codec in both directions. Input: a byte of
// choices (binary mode each way, how the host's bytes are cut into reads),
// the length of the host's part (two bytes), the bytes the host sends, then
// the bytes we send.
//
// Received: each read decodes into a buffer of exactly the read's size (the
// data never outgrows what came in), and its answers stay within what the
// reader keeps room for (kReplyPerByte a byte, kReplySlack besides).
// Sent: what we encode, read by a second codec as the host, is again the
// bytes we sent, a break and window reports in between taking nothing away.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/lines/telnet_codec.h"

namespace {

constexpr uint8_t kIac = 255, kDo = 253, kWill = 251, kBinary = 0;

[[noreturn]] void fail(const char* what, size_t a, size_t b) {
  std::fprintf(stderr, "telnet codec: %s (%zu, %zu)\n", what, a, b);
  std::abort();
}

// Decodes bytes as a line reader does; returns the data.
std::string receive(tw::TelnetCodec& codec, std::string_view bytes, size_t piece, std::string& replies) {
  std::string data;
  for (size_t i = 0; i < bytes.size(); i += piece) {
    const std::string_view part = bytes.substr(i, piece);
    std::vector<uint8_t> out(part.size());  // exactly as much room as came in
    std::string reply;
    const size_t n = codec.decode(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(part.data()), part.size()), out.data(), reply);
    if (n > part.size()) fail("more data than bytes received", n, part.size());
    if (reply.size() > part.size() * tw::TelnetCodec::kReplyPerByte + tw::TelnetCodec::kReplySlack)
      fail("answers beyond the room kept for them", reply.size(), part.size());
    data.append(reinterpret_cast<const char*>(out.data()), n);
    replies += reply;
  }
  return data;
}

std::string negotiate(uint8_t cmd, uint8_t opt) { return {char(kIac), char(cmd), char(opt)}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t choice = data[0];
  const size_t host_len = std::min<size_t>(data[1] | (data[2] << 8), size - 3);
  const std::string_view from_host(reinterpret_cast<const char*>(data + 3), host_len);
  const std::string_view to_host(reinterpret_cast<const char*>(data + 3 + host_len), size - 3 - host_len);
  const size_t piece = 1 + (choice >> 4);

  // The host's bytes, whatever they are.
  {
    tw::TelnetCodec codec(true);
    std::string replies = codec.start();
    receive(codec, from_host, piece, replies);
    for (char c : to_host) codec.encode(static_cast<uint8_t>(c), replies);
    replies += codec.brk();
    replies += codec.set_window(80, (choice & 4) ? 20 : 25);
  }

  // Our bytes to a host that reads them with the same protocol, in binary
  // mode or not (each way as chosen).
  tw::TelnetCodec us(true), host(true);
  std::string ignored = us.start() + host.start();
  if (choice & 1) {
    receive(us, negotiate(kDo, kBinary), 3, ignored);    // the host asks us to send binary
    receive(host, negotiate(kWill, kBinary), 3, ignored);  // and sees that we do
  }
  std::string wire;
  for (size_t i = 0; i < to_host.size(); ++i) {
    us.encode(static_cast<uint8_t>(to_host[i]), wire);
    if ((choice & 2) && i % 7 == 3) wire += us.brk();
    if ((choice & 8) && i % 11 == 5) wire += us.set_window(80, i % 2 ? 20 : 25);
  }
  std::string answers;
  const std::string got = receive(host, wire, piece, answers);
  if (got != to_host) fail("the host reads other bytes than were sent", got.size(), to_host.size());
  return 0;
}
