#include "platform/linux/lines/telnet_codec.h"

#include <libtelnet.h>

#include <algorithm>
#include <array>

#include "platform/control_codes.h"
#include "platform/linux/lines/fd_stream.h"

namespace tw {

namespace {
// What we accept: `us` is whether we agree to do the option when asked,
// `him` whether we agree that the host does it. Anything else is refused.
constexpr telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};
}  // namespace

struct TelnetCodec::State {
  bool on = false;
  telnet_t* t = nullptr;
  // Where the library's output goes during one call.
  uint8_t* data = nullptr;
  size_t data_n = 0;
  std::string* wire = nullptr;
  size_t room = 0;  // of data, during one call
  bool after_cr = false;
  std::string failure;
  std::array<bool, 256> local{};   // options we do
  std::array<bool, 256> remote{};  // options the host does
  uint16_t cols = 80, rows = 25;

  explicit State(bool active) : on(active) {
    if (on) t = telnet_init(kOptions, &State::event, 0, this);
  }
  ~State() {
    if (t) telnet_free(t);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void received(const char* p, size_t n) {
    if (!failure.empty()) return;
    for (size_t i = 0; i < n && data_n < room; ++i) {
      const uint8_t b = static_cast<uint8_t>(p[i]);
      // Outside binary mode a CR comes as CR NUL; the NUL is no data.
      if (after_cr && b == 0 && !remote[TELNET_TELOPT_BINARY]) {
        after_cr = false;
        continue;
      }
      after_cr = b == kCr;
      data[data_n++] = b;
    }
  }

  void report_window() {
    if (!local[TELNET_TELOPT_NAWS]) return;
    const std::array<char, 4> size{static_cast<char>(cols >> 8), static_cast<char>(cols & 0xFF),
                                   static_cast<char>(rows >> 8), static_cast<char>(rows & 0xFF)};
    telnet_subnegotiation(t, TELNET_TELOPT_NAWS, size.data(), size.size());
  }

  static void event(telnet_t*, telnet_event_t* ev, void* user) {
    auto& s = *static_cast<State*>(user);
    switch (ev->type) {
      case TELNET_EV_DATA:
        if (s.data) s.received(ev->data.buffer, ev->data.size);
        break;
      case TELNET_EV_SEND:
        if (s.wire) s.wire->append(ev->data.buffer, ev->data.size);
        break;
      case TELNET_EV_DO:
        s.local[ev->neg.telopt] = true;
        if (ev->neg.telopt == TELNET_TELOPT_NAWS) s.report_window();
        break;
      case TELNET_EV_DONT: s.local[ev->neg.telopt] = false; break;
      case TELNET_EV_WILL: s.remote[ev->neg.telopt] = true; break;
      case TELNET_EV_WONT: s.remote[ev->neg.telopt] = false; break;
      case TELNET_EV_COMPRESS:
        // libtelnet inflates a COMPRESS2 stream as soon as the host starts
        // one, agreed or not; what comes out is no data of this line.
        if (ev->compress.state) s.failure = "the host sent compressed data, which was not agreed";
        break;
      case TELNET_EV_TTYPE:
        if (ev->ttype.cmd == TELNET_TTYPE_SEND && s.local[TELNET_TELOPT_TTYPE])
          telnet_ttype_is(s.t, std::string(kTerminalType).c_str());
        break;
      default: break;  // other commands, subnegotiations and protocol warnings: nothing to do
    }
  }
};

TelnetCodec::TelnetCodec(bool on) : st_(std::make_unique<State>(on)) {}
TelnetCodec::~TelnetCodec() = default;
TelnetCodec::TelnetCodec(TelnetCodec&&) noexcept = default;
TelnetCodec& TelnetCodec::operator=(TelnetCodec&&) noexcept = default;

bool TelnetCodec::on() const { return st_->on; }
const std::string& TelnetCodec::failure() const { return st_->failure; }
bool TelnetCodec::binary_out() const { return st_->local[TELNET_TELOPT_BINARY]; }
bool TelnetCodec::binary_in() const { return st_->remote[TELNET_TELOPT_BINARY]; }
bool TelnetCodec::remote_echo() const { return st_->remote[TELNET_TELOPT_ECHO]; }
bool TelnetCodec::naws_on() const { return st_->local[TELNET_TELOPT_NAWS]; }

std::string TelnetCodec::start() {
  std::string r;
  if (!st_->on) return r;
  st_->wire = &r;
  for (uint8_t opt : {TELNET_TELOPT_BINARY, TELNET_TELOPT_SGA, TELNET_TELOPT_TTYPE, TELNET_TELOPT_NAWS})
    telnet_negotiate(st_->t, TELNET_WILL, opt);
  for (uint8_t opt : {TELNET_TELOPT_BINARY, TELNET_TELOPT_SGA}) telnet_negotiate(st_->t, TELNET_DO, opt);
  st_->wire = nullptr;
  return r;
}

size_t TelnetCodec::decode(std::span<const uint8_t> in, uint8_t* out, std::string& reply) {
  if (!st_->on) {
    std::copy(in.begin(), in.end(), out);
    return in.size();
  }
  st_->data = out;
  st_->data_n = 0;
  st_->room = in.size();
  st_->wire = &reply;
  telnet_recv(st_->t, reinterpret_cast<const char*>(in.data()), in.size());
  st_->data = nullptr;
  st_->wire = nullptr;
  return st_->data_n;
}

void TelnetCodec::encode(uint8_t b, std::string& out) {
  if (!st_->on) {
    out.push_back(static_cast<char>(b));
    return;
  }
  st_->wire = &out;
  const char c = static_cast<char>(b);
  telnet_send(st_->t, &c, 1);
  if (b == kCr && !binary_out()) telnet_send(st_->t, "", 1);  // CR NUL
  st_->wire = nullptr;
}

std::string TelnetCodec::brk() {
  std::string r;
  if (!st_->on) return r;
  st_->wire = &r;
  telnet_iac(st_->t, TELNET_BREAK);
  st_->wire = nullptr;
  return r;
}

std::string TelnetCodec::set_window(uint16_t cols, uint16_t rows) {
  std::string r;
  if (cols == st_->cols && rows == st_->rows) return r;
  st_->cols = cols;
  st_->rows = rows;
  if (!st_->on) return r;
  st_->wire = &r;
  st_->report_window();
  st_->wire = nullptr;
  return r;
}

namespace {
// Received bytes whose answers fit in what the queue has room for.
size_t answerable(const FdStream& sock) {
  const size_t room = sock.room();
  return room > TelnetCodec::kReplySlack ? (room - TelnetCodec::kReplySlack) / TelnetCodec::kReplyPerByte : 0;
}
}  // namespace

bool TelnetCodec::holds(const FdStream& sock) const { return st_->on && answerable(sock) == 0; }

long TelnetCodec::read_from(FdStream& sock, std::span<uint8_t> buf) {
  // Read no more than the answers to it could take in the send queue.
  size_t want = buf.size();
  if (st_->on) {
    want = std::min(want, answerable(sock));
    if (want == 0) return sock.is_open() ? 0 : -1;
  }
  if (!st_->failure.empty()) return -1;
  std::array<uint8_t, 4096> raw;
  const ssize_t n = sock.read_some(std::span<uint8_t>(raw.data(), std::min(raw.size(), want)));
  if (n < 0) return -1;
  std::string reply;
  const size_t got = decode(std::span<const uint8_t>(raw.data(), static_cast<size_t>(n)), buf.data(), reply);
  if (!reply.empty()) sock.send(reply);
  if (!st_->failure.empty() && got == 0) return -1;
  return static_cast<long>(got);
}

}  // namespace tw
