// The demo host: a small bulletin board on standard input and output, so that
// Tarnwick can be tried without a real host (`-pexec:tw_demo_host`, or behind
// socat on a TCP port). Login, a Japanese bulletin in ISO-2022-JP, Shift-JIS or
// EUC-JP, a VT100 screen, a long listing, an echo mode and log-off.
#include <iconv.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kDefaultPassword = "demo";
constexpr const char* kPasswordVariable = "TW_DEMO_PASSWORD";
constexpr int kLoginTries = 3;
constexpr size_t kLineCapacity = 255;  // longest input line kept
constexpr size_t kReadChunk = 512;
constexpr int kListingLines = 200;
constexpr int kRegionTop = 13;  // the VT100 screen's scroll region
constexpr int kRegionBottom = 20;
constexpr int kRegionLines = 16;  // lines written into it

struct KanjiCode {
  std::string_view option;  // --code=<option>
  std::string_view label;
  const char* iconv_name;
};
constexpr std::array<KanjiCode, 3> kCodes{{
    {"jis", "JIS (ISO-2022-JP)", "ISO-2022-JP"},
    {"sjis", "Shift-JIS", "CP932"},
    {"euc", "EUC-JP", "EUC-JP"},
}};

// Only characters that every one of the three codes maps to the same Unicode
// character (no wave dash, minus or dashes), so all three read back alike.
constexpr std::string_view kBulletin = R"(【お知らせ】タルンウィック体験局へようこそ
この掲示板は、端末ソフトを試すための小さな体験局です。
いま届いている文章は、メニューで選んだ漢字コードで送られています。
漢字・ひらがな・カタカナ・全角英数字（ＡＢＣ１２３）が
きれいに見えていれば、受信側の設定は合っています。
文字化けしたときは、受信の漢字コード（rkanji）を確かめてください。
┌─────────────┐
│　今日の話題：罫線と漢字　│
└─────────────┘
では、よい通信を。　　　　　　体験局　係)";

constexpr std::string_view kBanner =
    "\r\n"
    "  +----------------------------------------------------------+\r\n"
    "  |   T A R N W I C K    demo host                           |\r\n"
    "  |   a small bulletin board for trying the terminal         |\r\n"
    "  +----------------------------------------------------------+\r\n"
    "\r\n"
    "  Any name will do. The password is the one the host was started\r\n"
    "  with (--password or TW_DEMO_PASSWORD), \"demo\" if none was given.\r\n"
    "\r\n";

constexpr std::array<std::string_view, 8> kColourNames{"black", "red",  "green", "yellow",
                                                       "blue",  "magenta", "cyan", "white"};
constexpr std::array<std::string_view, 8> kFileTopics{
    "terminal notes", "batch samples", "kanji fonts", "modem set-up",
    "phone books",    "log viewer",    "key macros",  "upload tests"};

// Standard input as a raw terminal while the host runs, when it is one: the
// host echoes and ends its lines itself, as a bulletin board does.
class RawTerminal {
 public:
  RawTerminal() {
    if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved_) == 0) {
      termios t = saved_;
      ::cfmakeraw(&t);
      active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0;
    }
  }
  ~RawTerminal() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

class Output {
 public:
  void put(std::string_view s) { buf_ += s; }
  void line(std::string_view s = {}) {
    buf_ += s;
    buf_ += "\r\n";
  }
  // Writes what is held; once the other side has gone, it stays gone.
  void flush() {
    size_t off = 0;
    while (!gone_ && off < buf_.size()) {
      const ssize_t n = ::write(STDOUT_FILENO, buf_.data() + off, buf_.size() - off);
      if (n > 0) {
        off += static_cast<size_t>(n);
      } else if (n < 0 && errno != EINTR) {
        gone_ = true;
      }
    }
    buf_.clear();
  }
  bool gone() const { return gone_; }

 private:
  std::string buf_;
  bool gone_ = false;
};

// Lines from standard input: CR, LF, CR LF and CR NUL each end one line,
// telnet commands are skipped, BS and DEL take back the last byte.
class Input {
 public:
  explicit Input(Output& out) : out_(out) {}

  // The line typed, echoed as it comes when echo is set; none at the end.
  // Raw keeps every byte but the line end (control bytes, ESC, BS and DEL
  // too) and echoes control bytes in caret form, so that the terminal shows
  // them instead of acting on them.
  std::optional<std::string> line(bool echo, bool raw = false) {
    out_.flush();
    std::string text;
    for (;;) {
      const int b = byte();
      if (b < 0) return std::nullopt;
      if (b == '\n' && after_cr_) {
        after_cr_ = false;
        continue;
      }
      if (b == '\0' && after_cr_) continue;
      after_cr_ = (b == '\r');
      if (b == '\r' || b == '\n') break;
      if (raw) {
        if (text.size() < kLineCapacity) {
          text += static_cast<char>(b);
          if (echo) out_.put(caret(static_cast<uint8_t>(b)));
        }
      } else if (b == 0x08 || b == 0x7F) {
        if (!text.empty()) {
          text.pop_back();
          if (echo) out_.put("\b \b");
        }
      } else if (b >= 0x20 && text.size() < kLineCapacity) {
        text += static_cast<char>(b);
        if (echo) out_.put(std::string_view(&text.back(), 1));
      }
      if (echo) out_.flush();
    }
    out_.line();
    return text;
  }

 private:
  // A byte as a terminal can show it: control bytes as ^@ ... ^_ and ^?.
  static std::string caret(uint8_t b) {
    if (b < 0x20) return {'^', static_cast<char>(b + 0x40)};
    if (b == 0x7F) return "^?";
    return std::string(1, static_cast<char>(b));
  }

  static constexpr int kIac = 0xFF, kSb = 0xFA, kSe = 0xF0, kWill = 0xFB, kDont = 0xFE;

  int byte() {
    for (;;) {
      const int b = raw_byte();
      if (b != kIac) return b;
      const int cmd = raw_byte();
      if (cmd == kIac || cmd < 0) return cmd;
      if (cmd >= kWill && cmd <= kDont) {
        raw_byte();
      } else if (cmd == kSb) {
        for (int prev = 0, c = 0; c >= 0 && !(prev == kIac && c == kSe);) {
          prev = c;
          c = raw_byte();
        }
      }
    }
  }
  int raw_byte() {
    while (pos_ == len_) {
      if (out_.gone()) return -1;
      const ssize_t n = ::read(STDIN_FILENO, buf_.data(), buf_.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return -1;
      pos_ = 0;
      len_ = static_cast<size_t>(n);
    }
    return static_cast<unsigned char>(buf_[pos_++]);
  }

  Output& out_;
  std::array<char, kReadChunk> buf_{};
  size_t pos_ = 0;
  size_t len_ = 0;
  bool after_cr_ = false;
};

class Iconv {
 public:
  explicit Iconv(const char* to) : cd_(::iconv_open(to, "UTF-8")) {}
  ~Iconv() {
    if (ok()) ::iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // One piece of text, ended in the code's initial state; none on a failure.
  std::optional<std::string> convert(std::string_view utf8) {
    std::string in(utf8);
    std::string out(in.size() * 4 + 16, '\0');
    char* ip = in.data();
    size_t il = in.size();
    char* op = out.data();
    size_t ol = out.size();
    if (::iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return std::nullopt;
    if (::iconv(cd_, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) return std::nullopt;
    out.resize(out.size() - ol);
    return out;
  }

 private:
  iconv_t cd_;
};

// The text in the code, line by line, each line back in ASCII before its CR LF.
std::optional<std::string> encode_lines(std::string_view utf8, const char* code) {
  Iconv cv(code);
  if (!cv.ok()) return std::nullopt;
  std::string out;
  while (!utf8.empty()) {
    const size_t nl = utf8.find('\n');
    const auto piece = cv.convert(utf8.substr(0, nl));
    if (!piece) return std::nullopt;
    out += *piece;
    out += "\r\n";
    utf8.remove_prefix(nl == std::string_view::npos ? utf8.size() : nl + 1);
  }
  return out;
}

template <typename... Args>
std::string format(const char* fmt, Args... args) {
  std::array<char, 160> buf{};
  const int n = std::snprintf(buf.data(), buf.size(), fmt, args...);
  return std::string(buf.data(), n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), buf.size() - 1));
}

std::string cup(int row, int col) { return format("\x1b[%d;%dH", row, col); }

std::string repeated(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Box drawing in the DEC special graphics set: a row of two cells of width w.
std::string dec_row(char left, char mid, char right, int w) {
  return std::string("\x1b(0") + left + repeated("q", w) + mid + repeated("q", w) + right + "\x1b(B";
}

class Host {
 public:
  Host(std::string password, size_t code) : password_(std::move(password)), code_(code) {}

  int run() {
    out_.put(kBanner);
    if (!log_in()) {
      hang_up();
      return 0;
    }
    for (;;) {
      show_menu();
      out_.put("Command? ");
      const auto cmd = in_.line(true);
      if (!cmd) break;
      const char c = cmd->empty() ? '?' : static_cast<char>(cmd->front() | 0x20);
      if (c == 'g' || c == 'q') {
        out_.line("Thank you for calling, " + name_ + ". Goodbye.");
        break;
      }
      if (c == '1' || c == 'b') bulletin();
      else if (c == '2' || c == 'v') vt100_screen();
      else if (c == '3' || c == 'l') listing();
      else if (c == '4' || c == 'e') echo_mode();
      else if (c == '5' || c == 'k') choose_code();
      else if (c != '?') out_.line("Unknown command: " + *cmd);
    }
    hang_up();
    return 0;
  }

 private:
  bool log_in() {
    for (int tries = 0; tries < kLoginTries; ++tries) {
      std::optional<std::string> name;
      do {
        out_.put("login: ");
        name = in_.line(true);
        if (!name) return false;
      } while (name->empty());
      out_.put("Password: ");
      const auto password = in_.line(false);
      if (!password) return false;
      if (*password == password_) {
        name_ = *name;
        out_.line();
        out_.line("Hello, " + name_ + ". You are the only caller today.");
        return true;
      }
      out_.line("Login incorrect");
      out_.line();
    }
    return false;
  }

  void hang_up() {
    out_.line();
    out_.line("NO CARRIER");
    out_.flush();
  }

  void show_menu() {
    out_.line();
    out_.line("  Main menu");
    out_.line("  1  Read the bulletin, sent in " + std::string(kCodes[code_].label));
    out_.line("  2  VT100 demo screen");
    out_.line(format("  3  File library: a long listing of %d lines, for the scroll-back", kListingLines));
    out_.line("  4  Echo mode: type lines and see the bytes that arrive");
    out_.line("  5  Kanji code of the bulletin");
    out_.line("  G  Goodbye (log off)");
  }

  void bulletin() {
    const KanjiCode& code = kCodes[code_];
    out_.line();
    out_.line("-- Bulletin, sent in " + std::string(code.label) + " --");
    const auto bytes = encode_lines(kBulletin, code.iconv_name);
    if (bytes) {
      out_.put(*bytes);
    } else {
      out_.line("(the text cannot be converted to " + std::string(code.label) + " here)");
    }
    out_.line("-- End of bulletin --");
  }

  void vt100_screen() {
    std::string s = "\x1b[?6l\x1b[r\x1b[H\x1b[2J";
    const std::string title = " VT100 demo screen ";
    const int pad = (80 - static_cast<int>(title.size())) / 2;
    s += cup(1, 1) + "\x1b[1;7m" + repeated(" ", pad) + title + repeated(" ", 80 - pad - int(title.size())) + "\x1b[m";
    s += cup(3, 3) + "Colours:";
    for (size_t i = 0; i < kColourNames.size(); ++i) s += format(" \x1b[3%zum%s\x1b[m", i, kColourNames[i].data());
    s += cup(4, 3) + "Renditions: \x1b[1mbold\x1b[m \x1b[4munderline\x1b[m \x1b[5mblink\x1b[m \x1b[7mreverse\x1b[m";
    s += line_drawing_table();
    s += cursor_compass();
    s += cup(12, 3) + format("Scroll region: rows %d to %d scroll, the rows around them stay.", kRegionTop, kRegionBottom);
    s += cup(kRegionBottom + 1, 1) + "\x1b(0" + repeated("q", 80) + "\x1b(B";
    s += format("\x1b[%d;%dr", kRegionTop, kRegionBottom) + cup(kRegionTop, 1);
    for (int i = 1; i <= kRegionLines; ++i) {
      if (i > 1) s += "\r\n";
      s += format("  line %2d of %d written into the region", i, kRegionLines);
    }
    s += "\x1b[r" + cup(kRegionBottom + 2, 3) + "Press Return for the menu: ";
    out_.put(s);
    in_.line(true);
    out_.put("\x1b[H\x1b[2J");
  }

  // Rows 6-10: a table of two cells drawn with the DEC line-drawing set.
  static std::string line_drawing_table() {
    constexpr int w = 18;
    auto cells = [](std::string_view a, std::string_view b) {
      return std::string("\x1b(0x\x1b(B") + format(" %-16.16s ", a.data()) + "\x1b(0x\x1b(B" +
             format(" %-16.16s ", b.data()) + "\x1b(0x\x1b(B";
    };
    return cup(6, 3) + dec_row('l', 'w', 'k', w) + cup(7, 3) + cells("line drawing", "ESC ( 0") +
           cup(8, 3) + dec_row('t', 'n', 'u', w) + cup(9, 3) + cells("back to ASCII", "ESC ( B") +
           cup(10, 3) + dec_row('m', 'v', 'j', w);
  }

  // Around the point at row 8, column 60: N, S, E and W reached from the
  // saved cursor with the four relative moves.
  static std::string cursor_compass() {
    return cup(8, 60) + "o\x1b[D\x1b" "7" + "\x1b[2AN" + "\x1b" "8\x1b[2BS" + "\x1b" "8\x1b[4CE" +
           "\x1b" "8\x1b[4DW" + cup(11, 48) + "CUU CUD CUF CUB from ESC 7";
  }

  void listing() {
    out_.line();
    out_.line(format("File library, area 1: %d files (look back at them in the scroll-back buffer)", kListingLines));
    out_.line(" No.  Name          Size  Date        About");
    for (int n = 1; n <= kListingLines; ++n) {
      out_.line(format("%4d  TW%04d.LZH  %6d  1991/%02d/%02d  %s", n, n, 1000 + (n * 7919) % 90000, n % 12 + 1,
                       n % 28 + 1, kFileTopics[static_cast<size_t>(n) % kFileTopics.size()].data()));
    }
    out_.line(format("-- %d files --", kListingLines));
  }

  void echo_mode() {
    out_.line();
    out_.line("Echo mode: each line comes back with the bytes that arrived. A lone \".\" ends it.");
    for (;;) {
      out_.put("> ");
      const auto text = in_.line(true, true);
      if (!text || *text == ".") return;
      std::string hex = format("  %zu bytes:", text->size());
      for (unsigned char b : *text) hex += format(" %02X", b);
      out_.line(hex);
    }
  }

  void choose_code() {
    out_.line();
    for (size_t i = 0; i < kCodes.size(); ++i) out_.line(format("  %zu  %s", i + 1, kCodes[i].label.data()));
    out_.put("Kanji code for the bulletin? ");
    const auto choice = in_.line(true);
    if (choice && choice->size() == 1 && (*choice)[0] >= '1' && (*choice)[0] < char('1' + kCodes.size())) {
      code_ = static_cast<size_t>((*choice)[0] - '1');
    }
    out_.line("The bulletin is sent in " + std::string(kCodes[code_].label) + ".");
  }

  Output out_;
  Input in_{out_};
  std::string password_;
  size_t code_;
  std::string name_;
};

constexpr std::string_view kUsage =
    "usage: tw_demo_host [--password=WORD] [--code=jis|sjis|euc]\n"
    "A small bulletin board on standard input and output for trying Tarnwick:\n"
    "  tarnwick -pexec:tw_demo_host\n"
    "The password is --password, else the environment variable TW_DEMO_PASSWORD,\n"
    "else \"demo\". --code is the kanji code of the bulletin (default jis).\n";

struct Options {
  std::string password;
  size_t code = 0;
  bool help = false;
  std::string error;
};

Options parse_options(int argc, char** argv) {
  Options o;
  const char* env = std::getenv(kPasswordVariable);
  o.password = env ? env : std::string(kDefaultPassword);
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a.starts_with("--password=")) {
      o.password = a.substr(11);
    } else if (a.starts_with("--code=")) {
      size_t k = 0;
      while (k < kCodes.size() && kCodes[k].option != a.substr(7)) ++k;
      if (k == kCodes.size()) o.error = "unknown kanji code '" + std::string(a.substr(7)) + "'";
      o.code = k % kCodes.size();
    } else {
      o.error = "unknown option '" + std::string(a) + "'";
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse_options(argc, argv);
  if (!o.error.empty()) {
    std::fprintf(stderr, "tw_demo_host: %s\n%.*s", o.error.c_str(), int(kUsage.size()), kUsage.data());
    return 2;
  }
  if (o.help) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    return 0;
  }
  ::signal(SIGPIPE, SIG_IGN);
  RawTerminal raw;
  Host host(o.password, o.code);
  return host.run();
}
