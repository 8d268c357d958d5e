#include "platform/linux/linux_host.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/charset.h"
#include "platform/encoding.h"
#include "platform/keyboard.h"
#include "platform/linux/screen_dump.h"
#include "platform/linux/terminal_guard.h"

namespace tw {

namespace {

constexpr size_t kReadChunk = 4096;
constexpr int kMinCols = TextVram::kCols;
constexpr int kMinRows = 21;  // the 20-row mode and a row to spare for the terminal
// Exit status when the user quits the too-small screen: the session never ran.
constexpr int kTooSmallExit = 1;

// Alternate screen, application keypad, bracketed paste, xterm's
// modifyOtherKeys, no autowrap (the renderer places every glyph itself).
constexpr std::string_view kTakeOver = "\x1b[?1049h\x1b=\x1b[?2004h\x1b[>4;1m\x1b[?7l";
constexpr std::string_view kGiveBack =
    "\x1b[>4m\x1b[?2004l\x1b>\x1b[?7h\x1b[0 q\x1b[?25h\x1b[m\x1b[?1049l";

// The user's locale encoding (LC_CTYPE of the environment).
std::string locale_codeset() {
  locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (!loc) return "ANSI_X3.4-1968";
  std::string cs = nl_langinfo_l(CODESET, loc);
  freelocale(loc);
  return cs;
}

std::string to_locale(std::string_view sjis_text) {
  const std::string cs = locale_codeset();
  if (cs == "UTF-8" || cs == "utf8") return utf8(sjis_text);
  iconv_t cd = iconv_open(cs.c_str(), "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8(sjis_text);
  std::string out;
  for (size_t i = 0; i < sjis_text.size();) {
    const size_t n = (charset::is_lead(static_cast<uint8_t>(sjis_text[i])) && i + 1 < sjis_text.size()) ? 2 : 1;
    char buf[16];
    char* ip = const_cast<char*>(sjis_text.data() + i);
    size_t il = n, ol = sizeof buf;
    char* op = buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1)) out.append(buf, sizeof buf - ol);
    else out.push_back('?');
    i += n;
  }
  iconv_close(cd);
  return out;
}

}  // namespace

LinuxHost::LinuxHost() {
  if (const char* p = std::getenv("TW_SCREEN_DUMP"); p && *p) {
    dump_path_ = p;
    dump_vram_ = std::make_unique<TextVram>();
  }
  signal_fd_ = terminal_guard::install();
  headless_ = !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
  if (!headless_) read_size();  // start-up chooses the screen mode from it
}

LinuxHost::~LinuxHost() { finish(); }

void LinuxHost::finish() {
  dump_screen();
  release_terminal();
  stop_plain_keys();
  if (!held_plain_.empty()) write_out(held_plain_);
  held_plain_.clear();
}

int LinuxHost::end_asked() { return quit_too_small_.empty() ? terminal_guard::end_signal() : kQuitTooSmall; }

void LinuxHost::end_now(int why) {
  finish();
  if (why != kQuitTooSmall) terminal_guard::end_by(why);
  write_out(quit_too_small_);
  std::exit(kTooSmallExit);
}

int64_t LinuxHost::now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  clock_us_ = static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
  return clock_us_ / 1000;
}

int64_t LinuxHost::epoch_ms() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint64_t LinuxHost::free_memory() {
  struct sysinfo info{};
  if (sysinfo(&info) != 0) return 0;
  return static_cast<uint64_t>(info.freeram) * info.mem_unit;
}

void LinuxHost::write_out(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{STDOUT_FILENO, POLLOUT, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string LinuxHost::local_zone_file() {
  // What the C library reads with TZ unset; a link into the zone database
  // that leads nowhere is no zone.
  constexpr const char* kZoneFile = "/etc/localtime";
  return access(kZoneFile, R_OK) == 0 ? std::string(kZoneFile) : std::string();
}

void LinuxHost::print_plain(std::string_view text) {
  std::string out = to_locale(text);
  // Newlines of the program's own text are CR LF; a pipe wants LF. On a
  // terminal a lone CR still rewrites its line (the -t sleep line).
  if (isatty(STDOUT_FILENO)) {
    for (size_t at; (at = out.find("\r\n")) != std::string::npos;) out.erase(at, 1);
  } else {
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
  }
  if (taken_) {
    held_plain_ += out;  // the alternate screen would swallow it
  } else {
    plain_text_ = true;
    write_out(out);
  }
}

std::string LinuxHost::restore_sequence() const { return decoder_.stop_sequence() + std::string(kGiveBack); }

bool LinuxHost::start_plain_keys() {
  if (plain_keys_) return true;
  if (!plain_text_ || headless_ || released_ || !isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return false;
  termios t = saved_;
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
  terminal_guard::arm(saved_, "");
  plain_keys_ = true;
  return true;
}

void LinuxHost::stop_plain_keys() {
  if (!plain_keys_) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  terminal_guard::disarm();
  plain_keys_ = false;
}

bool LinuxHost::take_terminal() {
  if (taken_) return true;
  released_ = false;
  // Plain key reading has the user's modes saved already.
  const bool have_modes = plain_keys_;
  plain_keys_ = false;
  plain_text_ = false;
  if (headless_ || (!have_modes && tcgetattr(STDIN_FILENO, &saved_) != 0)) {
    headless_ = true;
    return false;
  }
  termios raw = saved_;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  taken_ = true;
  terminal_guard::arm(saved_, restore_sequence());
  write_out(kTakeOver);
  write_out(decoder_.probe_sequence());
  read_size();
  shown_valid_ = false;
  message_shown_ = false;
  if (have_frame_) draw();
  return true;
}

void LinuxHost::release_terminal() {
  if (!taken_) return;
  write_out(restore_sequence());
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  terminal_guard::disarm();
  taken_ = false;
  released_ = true;
}

void LinuxHost::reclaim_terminal() { take_terminal(); }

void LinuxHost::read_size() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
    term_rows_ = ws.ws_row;
    term_cols_ = ws.ws_col;
  } else {
    term_rows_ = term_cols_ = 0;
  }
}

bool LinuxHost::too_small() const { return term_cols_ < kMinCols || term_rows_ < next_.rows; }

bool LinuxHost::too_small_for_any() const { return term_cols_ < kMinCols || term_rows_ < kMinRows; }

void LinuxHost::keys_while_too_small(const DecodedInput& in) {
  for (const KeyEvent& ev : in.keys) {
    if (ev.release) continue;
    const bool ctrl = ev.shift & shiftbit::kCtrl;
    const bool quit = ev.bytes == "\x03" || (ctrl && (ev.bytes == "c" || ev.bytes == "C")) ||
                      (!ctrl && (ev.bytes == "q" || ev.bytes == "Q"));
    if (!quit) continue;
    // The program takes its way out (what it keeps is kept), then end_now says why.
    const std::string size = std::to_string(term_cols_) + "x" + std::to_string(term_rows_);
    quit_too_small_ = "Tarnwick: quit on the too-small screen (" + size + "; it needs " +
                      std::to_string(kMinCols) + "x" + std::to_string(kMinRows) + " at least).\n";
    return;
  }
}

void LinuxHost::dump_screen() {
  if (dump_path_.empty()) return;
  write_file_atomic(dump_path_, screen_dump(*dump_vram_, dump_crt_));
}

void LinuxHost::handle_signals() {
  const uint32_t sig = terminal_guard::take_signals();
  if (sig & terminal_guard::kDump) dump_screen();
  if ((sig & terminal_guard::kResized) && !headless_) read_size();
  if (!taken_) return;
  if (sig & terminal_guard::kContinued) {
    // Whoever stopped us may have changed the terminal's modes meanwhile.
    termios raw = saved_;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    write_out(kTakeOver);
  }
  if (sig & (terminal_guard::kResized | terminal_guard::kContinued)) {
    read_size();
    shown_valid_ = false;
    message_shown_ = false;
    if (have_frame_) draw();
  }
}

void LinuxHost::apply(const DecodedInput& in, Keyboard& kbd) {
  if (!in.to_terminal.empty()) write_out(in.to_terminal);
  if (in.releases) {
    kbd.set_reports_releases(*in.releases);
    terminal_guard::arm(saved_, restore_sequence());  // the kitty flags must be popped too
  }
  if (in.caps_lock && decoder_.kitty_active()) kbd.set_locks(*in.caps_lock, false);
  if (in.ambiguous_wide && *in.ambiguous_wide != render_opts_.ambiguous_wide) {
    render_opts_.ambiguous_wide = *in.ambiguous_wide;
    shown_valid_ = false;
    if (have_frame_) draw();
  }
  for (const KeyEvent& ev : in.keys) kbd.key(ev);
  // A character without a Shift-JIS form goes to a UTF-8 host as it is.
  if (!kbd.unicode_text())
    for (int i = 0; i < in.bells; ++i) write_out("\a");
}

bool LinuxHost::read_input(Keyboard& kbd) {
  handle_signals();
  if (!taken_ && !start_plain_keys()) return false;
  // A read of the terminal costs as much as the work of a whole turn. The
  // machine's service has just read the clock (now_ms): its time will do.
  const int64_t us = clock_us_;
  if (us - last_input_us_ < kBusyInputEveryUs) return false;
  last_input_us_ = us;
  DecodedInput in;
  std::array<char, kReadChunk> buf;
  // A long paste waits in the terminal while the key queue is half full:
  // read on, its keys (a function key's definition is longer than its
  // sequence) would not all fit, and keys are never dropped.
  input_held_ = false;
  size_t decoded = 0;  // bytes of the keys decoded so far
  for (size_t counted = 0;;) {
    for (; counted < in.keys.size(); ++counted) decoded += std::max<size_t>(1, in.keys[counted].bytes.size());
    if (kbd.pending() + decoded > Keyboard::kQueueCapacity / 2) {
      input_held_ = true;
      break;
    }
    const ssize_t n = ::read(STDIN_FILENO, buf.data(), buf.size());
    if (n <= 0) break;
    decoder_.feed(std::string_view(buf.data(), static_cast<size_t>(n)), now_ms(), in);
  }
  decoder_.expire(now_ms(), in);
  if (taken_ && too_small_for_any()) {
    // Nothing of the program can be seen: keys typed now are not for it.
    keys_while_too_small(in);
    in.keys.clear();
  }
  apply(in, kbd);
  return !in.keys.empty();
}

void LinuxHost::present(const ScreenView& screen) {
  if (dump_vram_) {
    *dump_vram_ = screen.vram;
    dump_crt_ = screen.crt;
  }
  compose(screen.vram, screen.crt, next_);
  have_frame_ = true;
  // While plain text is on the terminal (the -t sleep) the screen waits for
  // the program to take the terminal itself.
  if (!taken_ && !released_ && !headless_ && !plain_text_) take_terminal();
  draw();
}

void LinuxHost::draw() {
  if (!taken_) return;
  if (too_small()) {
    if (message_shown_) return;
    message_shown_ = true;
    shown_valid_ = false;
    std::string msg = "\x1b[m\x1b[H\x1b[2J\x1b[?25lTerminal too small (" + std::to_string(term_cols_) + "x" +
                      std::to_string(term_rows_) + ").\r\nTarnwick needs " + std::to_string(kMinCols) + "x" +
                      std::to_string(too_small_for_any() ? kMinRows : next_.rows) + ".";
    if (too_small_for_any()) msg += "\r\nq or Ctrl-C quits.";
    write_out(msg);
    return;
  }
  message_shown_ = false;
  out_.clear();
  render(shown_valid_ ? &shown_ : nullptr, next_, render_opts_, out_);
  write_out(out_);
  shown_ = next_;
  shown_valid_ = true;
}

void LinuxHost::wait(int64_t deadline_ms, std::span<const int> fds, bool /*want_key*/) {
  std::vector<pollfd> p;
  // Input held back for a full key queue is not waited on: the program
  // takes keys again before it reads more.
  if ((taken_ || plain_keys_) && !input_held_) p.push_back(pollfd{STDIN_FILENO, POLLIN, 0});
  if (signal_fd_ >= 0) p.push_back(pollfd{signal_fd_, POLLIN, 0});
  for (int fd : fds) p.push_back(pollfd{fd, POLLIN, 0});
  // Every wait passes the deadlines it has (time-outs through wake_at and
  // delay_ms, ticks, line and printer timers through the machine), so with
  // none it blocks until input, a line byte or a signal.
  const int64_t deadline = std::min(deadline_ms, decoder_.deadline());
  const int64_t left = deadline - now_ms();
  const int ms = deadline == kNever ? -1 : static_cast<int>(std::clamp<int64_t>(left, 0, INT32_MAX));
  if (::poll(p.data(), p.size(), ms) > 0 && signal_fd_ >= 0) {
    for (const pollfd& f : p)
      if (f.fd == signal_fd_ && (f.revents & POLLIN)) terminal_guard::drain_pipe();
  }
  last_input_us_ = INT64_MIN / 2;  // whatever woke us is read at once
}

void LinuxHost::beep() {
  if (taken_) write_out("\a");
}

}  // namespace tw
