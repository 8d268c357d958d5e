// The telnet protocol of a client, on libtelnet: RFC 1143 option negotiation
// (BINARY, SGA, ECHO accepted; TERMINAL-TYPE answered with the terminal
// type; NAWS reporting the window; everything else refused), IAC escaping,
// and the CR NUL rule outside binary mode. A codec that is off passes bytes
// untouched. It only turns bytes into bytes: the caller owns the socket.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tw {

class FdStream;

class TelnetCodec {
 public:
  static constexpr std::string_view kTerminalType = "VT100";
  // At most this many answer bytes come out per received byte (a DO NAWS of
  // three bytes is answered by WILL NAWS and the window report).
  static constexpr size_t kReplyPerByte = 4;
  // Headroom for what is sent without being asked: the offers, a window
  // report, a break.
  static constexpr size_t kReplySlack = 64;

  explicit TelnetCodec(bool on = false);
  ~TelnetCodec();
  TelnetCodec(TelnetCodec&&) noexcept;
  TelnetCodec& operator=(TelnetCodec&&) noexcept;

  bool on() const;
  // What an active client offers at the start (empty unless on).
  std::string start();
  // Received bytes: data into out (room for in.size()), answers to send back
  // appended to reply. Returns the data count.
  size_t decode(std::span<const uint8_t> in, uint8_t* out, std::string& reply);
  // Why the host's bytes can no longer be read (empty while they can): the
  // host began a compressed stream (MCCP), which was never agreed. Nothing
  // it sends is data after that, and reading stops.
  const std::string& failure() const;
  // Reads what the stream has and can be answered within its send queue (at
  // most buf.size() bytes), decodes it into buf and queues the answers.
  // Returns the data count, or -1 when the stream is closed or failed or the
  // protocol broke (failure() says why). While
  // the queue to the host is full nothing is read: the host is held.
  long read_from(FdStream& sock, std::span<uint8_t> buf);
  // Whether read_from holds the host now: the queue has no room for answers.
  // The line then waits for room, not for input.
  bool holds(const FdStream& sock) const;
  // One byte to send, as it goes on the wire.
  void encode(uint8_t b, std::string& out);
  // A break: IAC BRK while speaking telnet, nothing otherwise.
  std::string brk();
  // The window the host is told of (NAWS); a change is reported at once
  // when the host has asked for it. Returns what to send.
  std::string set_window(uint16_t cols, uint16_t rows);
  bool binary_out() const;
  bool binary_in() const;
  bool remote_echo() const;
  bool naws_on() const;

 private:
  struct State;
  std::unique_ptr<State> st_;
};

}  // namespace tw
