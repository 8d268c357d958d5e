#include "platform/linux/lines/tty_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace tw {

namespace {
struct SpeedRow {
  uint32_t rate;
  speed_t constant;
};
constexpr std::array<SpeedRow, 15> kSpeeds{{
    {50, B50}, {75, B75}, {110, B110}, {150, B150}, {300, B300}, {600, B600}, {1200, B1200},
    {2400, B2400}, {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
}};
}  // namespace

unsigned TtyLine::speed_constant(uint32_t rate) {
  speed_t best = kSpeeds[0].constant;
  for (const auto& s : kSpeeds)
    if (s.rate <= rate) best = s.constant;
  return best;
}

std::unique_ptr<TtyLine> TtyLine::open(const std::string& path, const std::string& lock_dir,
                                       std::string& error) {
  std::unique_ptr<TtyLine> t(new TtyLine());
  t->path_ = path;
  if (!t->lock_.acquire(path, lock_dir, error)) return nullptr;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno_text("cannot open " + path, errno);
    return nullptr;
  }
  if (!::isatty(fd)) {
    ::close(fd);
    error = path + " is not a terminal device";
    return nullptr;
  }
  ::ioctl(fd, TIOCEXCL);  // no other open of the device while we have it
  t->fd_.reset(fd);
  termios tio{};
  if (::tcgetattr(fd, &tio) == 0) {
    ::cfmakeraw(&tio);
    // CLOCAL: no waiting for CD; no HUPCL: leaving keeps a call up, as the
    // USART's DTR stays on when the program ends.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(HUPCL | CRTSCTS);
    // VMIN 1: with O_NONBLOCK an empty device reads as EAGAIN, and 0 means
    // the device hung up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &tio);
  }
  t->read_modem_lines();
  if (t->has_modem_lines_) t->watch_ = ModemWatch::on_device(fd);
  return t;
}

TtyLine::~TtyLine() { close_device(); }

void TtyLine::close_device() {
  watch_.reset();  // before the descriptor it waits on
  if (fd_.is_open()) ::ioctl(fd_.fd(), TIOCNXCL);
  fd_.reset();
  lock_.release();
}

void TtyLine::give_up_for_exec() {
  fd_.flush_now();  // what was sent goes before the program that takes over
  if (fd_.is_open()) ::ioctl(fd_.fd(), TIOCNXCL);
  lock_.release();
}

void TtyLine::set_format(const LineFormat& f) {
  termios tio{};
  if (!fd_.is_open() || ::tcgetattr(fd_.fd(), &tio) != 0) return;
  apply_format(tio, f);
  ::tcsetattr(fd_.fd(), TCSANOW, &tio);
}

void TtyLine::apply_format(termios& tio, const LineFormat& f) {
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
  static constexpr std::array<tcflag_t, 4> kSizes{CS5, CS6, CS7, CS8};
  tio.c_cflag |= kSizes[static_cast<size_t>(std::clamp(f.data_bits, 5, 8) - 5)];
  if (f.parity != 'N') tio.c_cflag |= PARENB;
  if (f.parity == 'O') tio.c_cflag |= PARODD;
  if (f.stop_bits >= 2) tio.c_cflag |= CSTOPB;
  const auto sp = static_cast<speed_t>(speed_constant(f.speed));
  ::cfsetispeed(&tio, sp);
  ::cfsetospeed(&tio, sp);
}

void TtyLine::modem_bit(int bit, bool on) {
  if (!fd_.is_open()) return;
  // A device without modem-control lines (ENOTTY, EINVAL) simply has none.
  ::ioctl(fd_.fd(), on ? TIOCMBIS : TIOCMBIC, &bit);
}

void TtyLine::set_dtr(bool on) {
  modem_bit(TIOCM_DTR, on);
  read_modem_lines();
}
void TtyLine::set_rts(bool on) {
  // A device without modem-control lines (a pty) has no RTS, and the carrier
  // of its lines file does not follow it: the receive flow rule, which turns
  // RTS off and on again every few kilobytes, costs it no system calls.
  if (!has_modem_lines_) return;
  modem_bit(TIOCM_RTS, on);
  read_modem_lines();
}

void TtyLine::set_break(bool on) {
  if (fd_.is_open()) ::ioctl(fd_.fd(), on ? TIOCSBRK : TIOCCBRK);
}

void TtyLine::read_modem_lines() {
  int bits = 0;
  modem_read_ms_ = mono_ms();
  if (!fd_.is_open()) {
    cd_ = ri_ = false;  // the device is gone
    cts_ = true;
    return;
  }
  if (!has_modem_lines_ || ::ioctl(fd_.fd(), TIOCMGET, &bits) != 0) {
    // A device that does not know the request never will: it is not asked again.
    if (has_modem_lines_ && (errno == ENOTTY || errno == EINVAL)) has_modem_lines_ = false;
    cd_ = cts_ = true;  // cannot tell: asserted
    ri_ = false;
    if (!has_modem_lines_) read_lines_file();
    return;
  }
  cd_ = bits & TIOCM_CAR;
  cts_ = bits & TIOCM_CTS;
  ri_ = bits & TIOCM_RNG;
}

void TtyLine::read_lines_file() {
  // "CD=0" or "CD=1" as tw_modem keeps it beside the link to its pty.
  const int fd = ::open((path_ + kLinesFileEnding).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  lines_file_ = fd >= 0;
  if (fd < 0) return;
  std::array<char, 16> text{};
  const ssize_t n = ::read(fd, text.data(), text.size() - 1);
  ::close(fd);
  if (n >= 4 && std::string_view(text.data(), 3) == "CD=") cd_ = text[3] == '1';
}

bool TtyLine::watching() const { return fd_.is_open() && (has_modem_lines_ || lines_file_); }

void TtyLine::service(int64_t now_ms) {
  fd_.tick(now_ms);
  if (watch_) {
    if (watch_->take_change()) read_modem_lines();
    if (watch_->refused()) watch_.reset();  // polled from now on
  } else if (watching() && now_ms - modem_read_ms_ >= kModemEveryMs) {
    read_modem_lines();
  }
  if (fd_.is_open() && !fd_.flush()) status_ = errno_text(path_, fd_.error());
}

int64_t TtyLine::next_deadline() const {
  int64_t d = INT64_MAX;
  if (watching() && !watch_) d = modem_read_ms_ + kModemWatchMs;
  // Bytes the device did not take yet are offered again soon.
  if (fd_.pending()) d = std::min(d, mono_ms() + 5);
  return d;
}

size_t TtyLine::read(std::span<uint8_t> buf) {
  if (!fd_.is_open()) return 0;
  const ssize_t n = fd_.read_some(buf);
  if (n > 0) return static_cast<size_t>(n);
  if (n < 0) {
    // The device went away (a pty whose other end closed, a USB adapter
    // pulled): say so, and stop waiting on it.
    status_ = fd_.error() ? errno_text(path_, fd_.error()) : path_ + ": end of input";
    close_device();
    read_modem_lines();
  }
  return 0;
}

size_t TtyLine::write(std::span<const uint8_t> bytes) {
  if (!fd_.is_open()) return bytes.size();
  const size_t n = std::min(bytes.size(), fd_.room());
  fd_.send(std::string_view(reinterpret_cast<const char*>(bytes.data()), n));
  return n;
}

}  // namespace tw
