// The modem's connection side: data mode, the escape sequence, dialing
// progress, hanging up. The command interpreter is in modem_commands.cpp.
#include "platform/linux/lines/modem_line.h"

#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>

namespace tw {

ModemLine::ModemLine(std::string program_dir) : dir_(std::move(program_dir)) { reset_profile(); }

// Gives -1 when waiting on a descriptor would not help: text in to_dte_ can be read at once, and
// outside kOnline read() takes nothing from the call. While the codec holds the socket,
// next_deadline() sets a short poll instead.
int ModemLine::poll_fd() const {
  if (state_ != State::kOnline || !to_dte_.empty()) return -1;
  if (child_) return child_->poll_fd();
  return codec_.holds(sock_) ? -1 : sock_.fd();
}

bool ModemLine::carrier() const { return p_.dcd_mode == 0 || connected(); }

// Waiting modem text goes out before bytes of the call. In kOnlineCommand the call's bytes stay in
// the socket, where service() counts them.
size_t ModemLine::read(std::span<uint8_t> buf) {
  if (!to_dte_.empty()) {
    const size_t n = std::min(buf.size(), to_dte_.size());
    std::copy_n(to_dte_.begin(), n, buf.begin());
    to_dte_.erase(0, n);
    return n;
  }
  if (state_ != State::kOnline) return 0;
  if (child_) return child_->read(buf);
  const long got = codec_.read_from(sock_, buf);
  if (got < 0) {
    lost_carrier();
    return 0;
  }
  return static_cast<size_t>(got);
}

// Returns how many bytes were taken, which may be fewer than given. The state is looked at anew
// for each byte, because a byte can change it, as a key during dialing does. Bytes for the call
// gather in wire and are sent after the loop, so the room test must count them too.
size_t ModemLine::write(std::span<const uint8_t> bytes) {
  const int64_t now = mono_ms();
  size_t taken = 0;
  std::string wire;
  for (uint8_t b : bytes) {
    if (state_ == State::kOnline) {
      if (child_ ? child_->room() < wire.size() + 1 : sock_.room() < wire.size() + TelnetCodec::kReplySlack)
        break;  // room kept for telnet's answers
      online_byte(b, now, wire);
    } else if (state_ == State::kDialing) {
      conn_.cancel();  // a key while dialing gives up the call
      state_ = State::kCommand;
      result(Result::kNoCarrier);
    } else {
      command_byte(b, now);
    }
    ++taken;
  }
  if (!wire.empty() && child_) child_->write(std::span(reinterpret_cast<const uint8_t*>(wire.data()), wire.size()));
  else if (!wire.empty()) sock_.send(wire);
  return taken;
}

// Escape characters are sent on like other bytes while they are counted. With regs_[12] at 50 the
// guard is 50 * 20 = 1000 ms: the first must come at least 1000 ms after the last byte, the next
// two each less than 1000 ms after the one before. A fourth clears the count. A regs_[2] above 127
// turns detection off.
void ModemLine::online_byte(uint8_t b, int64_t now, std::string& wire) {
  const uint8_t esc = regs_[2];
  const bool escape_on = esc <= 127;
  if (escape_on && b == esc && esc_count_ < 3 &&
      (esc_count_ == 0 ? now - last_tx_ms_ >= guard_ms() : now - last_tx_ms_ < guard_ms())) {
    if (++esc_count_ == 3) esc_done_at_ = now + guard_ms();
  } else {
    esc_count_ = 0;
    esc_done_at_ = -1;
  }
  last_tx_ms_ = now;
  if (child_) wire.push_back(static_cast<char>(b));  // a program gets the bytes as they are
  else codec_.encode(b, wire);
}

void ModemLine::service(int64_t now_ms) {
  sock_.tick(now_ms);
  if (state_ == State::kDialing) dial_progress(now_ms);
  if (state_ == State::kOnline && esc_done_at_ >= 0 && now_ms >= esc_done_at_) {
    esc_done_at_ = -1;
    esc_count_ = 0;
    state_ = State::kOnlineCommand;
    result(Result::kOk);
  }
  if (child_) {
    child_->service(now_ms);
    // The program has ended and everything it wrote has been read.
    if (!child_->carrier() && child_->poll_fd() < 0) lost_carrier();
    return;
  }
  if (connected() && !sock_.flush()) {
    lost_carrier();
    return;
  }
  if (state_ == State::kOnlineCommand) {
    // The host hung up while we were in command mode, and left nothing unread.
    pollfd p{sock_.fd(), POLLRDHUP, 0};
    int unread = 0;
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) &&
        ::ioctl(sock_.fd(), FIONREAD, &unread) == 0 && unread == 0)
      lost_carrier();
  }
}

// INT64_MAX means that nothing is due; each later condition can only bring the time nearer.
int64_t ModemLine::next_deadline() const {
  int64_t d = INT64_MAX;
  // Connect progress, and room coming in a full queue, are polled.
  if (state_ == State::kDialing || (state_ == State::kOnline && codec_.holds(sock_))) d = mono_ms() + 5;
  if (esc_done_at_ >= 0) d = std::min(d, esc_done_at_);
  if (child_) return std::min(d, child_->next_deadline());
  if (connected() && sock_.pending()) d = std::min(d, mono_ms() + 5);  // offered again soon
  // In command mode nothing reads the call: its hang-up is watched this often.
  if (state_ == State::kOnlineCommand) d = std::min(d, mono_ms() + kHangUpWatchMs);
  return d;
}

void ModemLine::dial_progress(int64_t now) {
  switch (conn_.poll(now)) {
    case TcpConnector::State::kConnecting: return;
    case TcpConnector::State::kConnected: go_online(now); return;
    case TcpConnector::State::kRefused: state_ = State::kCommand; result(Result::kBusy); return;
    case TcpConnector::State::kTimedOut: state_ = State::kCommand; result(Result::kNoAnswer); return;
    default: state_ = State::kCommand; result(Result::kNoCarrier); return;
  }
}

void ModemLine::go_online(int64_t now) {
  sock_.reset(conn_.take_fd());
  // Telnet only where it was named; any other call carries the bytes as they are.
  codec_ = TelnetCodec(dial_telnet_);
  codec_.set_window(cols_, rows_);
  sock_.send(codec_.start());
  state_ = State::kOnline;
  result(Result::kConnect);
  last_tx_ms_ = now;
  esc_count_ = 0;
  esc_done_at_ = -1;
}

// There is no dialing state here: the modem goes online at once, or child_ is dropped again, since
// other methods take a set child_ to mean that a program has the call.
void ModemLine::answer_by_program(const std::string& command, int64_t now) {
  std::string error;
  if (!program_of_command_exists(command)) {
    error = "exec: no program for " + command;
  } else {
    child_ = std::make_unique<ExecLine>(command);
    child_->set_window(cols_, rows_);
    if (child_->start(error)) {
      state_ = State::kOnline;
      result(Result::kConnect);
      last_tx_ms_ = now;
      esc_count_ = 0;
      esc_done_at_ = -1;
      return;
    }
    child_.reset();
  }
  if (p_.verbose) say(error);
  result(Result::kNoCarrier);
}

// Gives no result word and leaves to_dte_ alone, so text already waiting can still be read.
void ModemLine::hang_up() {
  child_.reset();
  conn_.cancel();
  sock_.reset();
  state_ = State::kCommand;
  esc_count_ = 0;
  esc_done_at_ = -1;
}

void ModemLine::lost_carrier() {
  hang_up();
  result(Result::kNoCarrier);
}

// Only a drop acts. Mode 1 keeps the call and enters command mode; modes past it end a call or a
// dialing attempt, and mode 3 resets the profile even when there was neither.
void ModemLine::set_dtr(bool on) {
  if (on) return;
  switch (p_.dtr_mode) {
    case 0: return;
    case 1:
      if (state_ == State::kOnline) {
        state_ = State::kOnlineCommand;
        result(Result::kOk);
      }
      return;
    default:
      if (connected() || state_ == State::kDialing) lost_carrier();
      if (p_.dtr_mode == 3) reset_profile();
      return;
  }
}

// The size is also kept for later calls, which take it up as they begin.
void ModemLine::set_window(uint16_t cols, uint16_t rows) {
  cols_ = cols;
  rows_ = rows;
  if (child_) child_->set_window(cols, rows);
  if (connected()) sock_.send(codec_.set_window(cols, rows));
}

void ModemLine::set_break(bool on) {
  if (on && state_ == State::kOnline) sock_.send(codec_.brk());
}

}  // namespace tw
