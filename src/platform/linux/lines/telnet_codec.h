// The telnet protocol of a client: option negotiation (BINARY, SGA, ECHO
// accepted, TTYPE answered with the terminal type, everything else refused),
// IAC escaping and the CR NUL rule outside binary mode. In the detecting
// mode bytes pass untouched until the host starts negotiating.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tw {

class FdStream;

namespace telnet {
inline constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250;
inline constexpr uint8_t kGa = 249, kBrk = 243, kNop = 241, kSe = 240;
inline constexpr uint8_t kBinary = 0, kEcho = 1, kSga = 3, kTtype = 24;
inline constexpr uint8_t kTtypeIs = 0, kTtypeSend = 1;
}  // namespace telnet

class TelnetCodec {
 public:
  enum class Mode { kOff, kDetect, kOn };
  static constexpr std::string_view kTerminalType = "VT100";
  static constexpr size_t kSubMax = 64;  // longest subnegotiation kept

  explicit TelnetCodec(Mode mode = Mode::kOff) : mode_(mode) {}

  Mode mode() const { return mode_; }
  // What an active client offers at the start (empty unless on).
  std::string start();
  // Received bytes: data into out (room for in.size() + 1: an IAC held from
  // the previous call may come out with the byte after it), answers to
  // send back appended to reply. Returns the data count.
  size_t decode(std::span<const uint8_t> in, uint8_t* out, std::string& reply);
  // Reads what the stream has (at most buf.size() - 1 bytes), decodes it into
  // buf and sends the answers back. Returns the data count, or -1 when the
  // stream is closed or failed.
  long read_from(FdStream& sock, std::span<uint8_t> buf);
  // One byte to send, as it goes on the wire.
  void encode(uint8_t b, std::string& out) const;
  // A break: IAC BRK while speaking telnet, nothing otherwise.
  std::string brk() const;
  bool binary_out() const { return local_[telnet::kBinary]; }
  bool binary_in() const { return remote_[telnet::kBinary]; }
  bool remote_echo() const { return remote_[telnet::kEcho]; }

 private:
  enum class St { kData, kIac, kOption, kSub, kSubIac };
  void option(uint8_t cmd, uint8_t opt, std::string& reply);
  void subnegotiation(std::string& reply);
  static void send3(std::string& r, uint8_t cmd, uint8_t opt);

  Mode mode_;
  St st_ = St::kData;
  uint8_t cmd_ = 0;
  bool after_cr_ = false;
  std::string sub_;
  std::array<bool, 256> local_{};   // options we do
  std::array<bool, 256> remote_{};  // options the host does
  std::array<bool, 256> asked_local_{};
  std::array<bool, 256> asked_remote_{};
};

}  // namespace tw
