#include "platform/linux/lines/telnet_codec.h"

#include <algorithm>

#include "platform/linux/lines/fd_stream.h"

namespace tw {

namespace {
using namespace telnet;
constexpr std::array<uint8_t, 3> kLocalOptions{kBinary, kSga, kTtype};
constexpr std::array<uint8_t, 3> kRemoteOptions{kBinary, kEcho, kSga};

bool supported(std::span<const uint8_t> set, uint8_t opt) {
  return std::find(set.begin(), set.end(), opt) != set.end();
}
}  // namespace

void TelnetCodec::send3(std::string& r, uint8_t cmd, uint8_t opt) {
  r.push_back(static_cast<char>(kIac));
  r.push_back(static_cast<char>(cmd));
  r.push_back(static_cast<char>(opt));
}

std::string TelnetCodec::start() {
  std::string r;
  if (mode_ != Mode::kOn) return r;
  for (uint8_t opt : kLocalOptions) {
    asked_local_[opt] = true;
    send3(r, kWill, opt);
  }
  for (uint8_t opt : {kBinary, kSga}) {
    asked_remote_[opt] = true;
    send3(r, kDo, opt);
  }
  return r;
}

void TelnetCodec::option(uint8_t cmd, uint8_t opt, std::string& reply) {
  switch (cmd) {
    case kWill:
      if (remote_[opt]) break;
      if (supported(kRemoteOptions, opt)) {
        remote_[opt] = true;
        if (!asked_remote_[opt]) send3(reply, kDo, opt);
      } else if (!asked_remote_[opt]) {
        send3(reply, kDont, opt);
      }
      asked_remote_[opt] = false;
      break;
    case kWont:
      if (remote_[opt]) {
        remote_[opt] = false;
        if (!asked_remote_[opt]) send3(reply, kDont, opt);
      }
      asked_remote_[opt] = false;
      break;
    case kDo:
      if (local_[opt]) break;
      if (supported(kLocalOptions, opt)) {
        local_[opt] = true;
        if (!asked_local_[opt]) send3(reply, kWill, opt);
      } else {
        send3(reply, kWont, opt);
      }
      asked_local_[opt] = false;
      break;
    case kDont:
      if (local_[opt]) {
        local_[opt] = false;
        if (!asked_local_[opt]) send3(reply, kWont, opt);
      }
      asked_local_[opt] = false;
      break;
    default: break;
  }
}

void TelnetCodec::subnegotiation(std::string& reply) {
  if (sub_.size() >= 2 && static_cast<uint8_t>(sub_[0]) == kTtype &&
      static_cast<uint8_t>(sub_[1]) == kTtypeSend && local_[kTtype]) {
    reply.push_back(static_cast<char>(kIac));
    reply.push_back(static_cast<char>(kSb));
    reply.push_back(static_cast<char>(kTtype));
    reply.push_back(static_cast<char>(kTtypeIs));
    reply.append(kTerminalType);
    reply.push_back(static_cast<char>(kIac));
    reply.push_back(static_cast<char>(kSe));
  }
  sub_.clear();
}

size_t TelnetCodec::decode(std::span<const uint8_t> in, uint8_t* out, std::string& reply) {
  size_t n = 0;
  for (uint8_t b : in) {
    if (mode_ == Mode::kOff) {
      out[n++] = b;
      continue;
    }
    switch (st_) {
      case St::kData:
        if (b == kIac) {
          st_ = St::kIac;
        } else if (after_cr_ && b == 0 && !binary_in() && mode_ == Mode::kOn) {
          after_cr_ = false;  // CR NUL is a bare CR
        } else {
          after_cr_ = b == '\r';
          out[n++] = b;
        }
        break;
      case St::kIac:
        if (mode_ == Mode::kDetect) {
          if (b < kSb) {  // not a negotiation: the host does not speak telnet
            out[n++] = kIac;
            out[n++] = b;
            st_ = St::kData;
            break;
          }
          mode_ = Mode::kOn;
        }
        if (b == kIac) {
          out[n++] = kIac;
          st_ = St::kData;
        } else if (b >= kWill) {
          cmd_ = b;
          st_ = St::kOption;
        } else if (b == kSb) {
          sub_.clear();
          st_ = St::kSub;
        } else {
          st_ = St::kData;  // NOP, GA, DM and the like: nothing to do
        }
        break;
      case St::kOption:
        option(cmd_, b, reply);
        st_ = St::kData;
        break;
      case St::kSub:
        if (b == kIac) st_ = St::kSubIac;
        else if (sub_.size() < kSubMax) sub_.push_back(static_cast<char>(b));
        break;
      case St::kSubIac:
        if (b == kSe) {
          subnegotiation(reply);
          st_ = St::kData;
        } else {
          if (b == kIac && sub_.size() < kSubMax) sub_.push_back(static_cast<char>(b));
          st_ = St::kSub;
        }
        break;
    }
  }
  return n;
}

void TelnetCodec::encode(uint8_t b, std::string& out) const {
  out.push_back(static_cast<char>(b));
  if (mode_ != Mode::kOn) return;
  if (b == kIac) out.push_back(static_cast<char>(kIac));
  else if (b == '\r' && !binary_out()) out.push_back('\0');
}

std::string TelnetCodec::brk() const {
  if (mode_ != Mode::kOn) return {};
  return std::string{static_cast<char>(kIac), static_cast<char>(kBrk)};
}

long TelnetCodec::read_from(FdStream& sock, std::span<uint8_t> buf) {
  if (buf.size() < 2) return 0;
  std::array<uint8_t, 4096> raw;
  const ssize_t n = sock.read_some(std::span<uint8_t>(raw.data(), std::min(raw.size(), buf.size() - 1)));
  if (n < 0) return -1;
  std::string reply;
  const size_t got = decode(std::span<const uint8_t>(raw.data(), static_cast<size_t>(n)), buf.data(), reply);
  if (!reply.empty()) sock.send(reply);
  return static_cast<long>(got);
}

}  // namespace tw
