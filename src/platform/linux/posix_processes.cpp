#include "platform/linux/posix_processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

#include "platform/control_codes.h"
#include "platform/encoding.h"

namespace tw {

namespace {

constexpr std::string_view kDefaultShell = "/bin/sh";
constexpr unsigned short kConsoleCols = 80;
// Output shown in one turn of a console child before keys and the line are served.
constexpr size_t kOutputPerTurn = 64 * 1024;
constexpr std::array<std::string_view, 3> kDosProgramEndings{".EXE", ".COM", ".BAT"};

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(static_cast<uint8_t>(a[i])) != ascii_upper(static_cast<uint8_t>(b[i]))) return false;
  }
  return true;
}

bool executable(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

struct DirCloser {
  void operator()(DIR* d) const {
    if (d) closedir(d);
  }
};

// An executable in dir called name, exactly or in another case.
std::string find_in_dir(const std::string& dir, const std::string& name) {
  const std::string exact = dir + "/" + name;
  if (executable(exact)) return exact;
  std::unique_ptr<DIR, DirCloser> d(opendir(dir.c_str()));
  if (!d) return {};
  while (const dirent* e = readdir(d.get())) {
    if (!iequal(e->d_name, name)) continue;
    const std::string path = dir + "/" + e->d_name;
    if (executable(path)) return path;
  }
  return {};
}

// Ignores the terminal's interrupt and quit keys while a child runs, as
// system() does, and puts the old handling back.
class IgnoreTerminalSignals {
 public:
  IgnoreTerminalSignals() {
    struct sigaction ign{};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGINT, &ign, &old_int_);
    sigaction(SIGQUIT, &ign, &old_quit_);
  }
  ~IgnoreTerminalSignals() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGQUIT, &old_quit_, nullptr);
  }
  IgnoreTerminalSignals(const IgnoreTerminalSignals&) = delete;
  IgnoreTerminalSignals& operator=(const IgnoreTerminalSignals&) = delete;

 private:
  struct sigaction old_int_{};
  struct sigaction old_quit_{};
};

std::vector<char*> c_strings(std::vector<std::string>& v) {
  std::vector<char*> out;
  out.reserve(v.size() + 1);
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

std::string PosixProcesses::shell() const {
  const auto sh = env_.get("SHELL");
  return sh && !sh->empty() ? *sh : std::string(kDefaultShell);
}

std::string PosixProcesses::find_program(std::string_view name_sjis, const std::string& also_in_dir) const {
  const std::string name = utf8(name_sjis);
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return executable(name) ? name : std::string();
  std::vector<std::string> names{name};
  for (std::string_view end : kDosProgramEndings)
    if (name.size() > end.size() && iequal(std::string_view(name).substr(name.size() - end.size()), end))
      names.push_back(name.substr(0, name.size() - end.size()));
  const std::string path = env_.get("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
  size_t start = 0;
  for (;;) {
    const size_t colon = path.find(':', start);
    const std::string_view piece =
        std::string_view(path).substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    const std::string dir(piece.empty() ? std::string_view(".") : piece);
    for (const std::string& n : names)
      if (std::string found = find_in_dir(dir, n); !found.empty()) return found;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (!also_in_dir.empty())
    for (const std::string& n : names)
      if (std::string found = find_in_dir(also_in_dir, n); !found.empty()) return found;
  return {};
}

int PosixProcesses::spawn(const std::string& path, const std::vector<std::string>& argv_in, ChildScreen screen) {
  std::vector<std::string> argv = argv_in;
  std::vector<std::string> envs = env_.entries();
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return kCannotStart;
  if (hooks.port) {
    const ChildPaths port = hooks.port();
    for (const auto& given : {std::pair{"QXPORT=", &port.tty}, {"QXIN=", &port.in}, {"QXOUT=", &port.out}}) {
      const std::string_view name = given.first;
      std::erase_if(envs, [name](const std::string& e) { return e.starts_with(name); });
      if (!given.second->empty()) envs.push_back(std::string(name) + *given.second);
    }
  }
  std::vector<char*> cargv = c_strings(argv);
  std::vector<char*> cenv = c_strings(envs);
  const int rows = hooks.rows ? hooks.rows() : 0;
  const bool console = screen == ChildScreen::Console &&
                       console_.open_console(static_cast<unsigned short>(rows), kConsoleCols);
  if (!console) host_.release_terminal();
  // The user's modes as they are before the child: whatever it leaves the
  // terminal in, the program takes it back from these.
  termios user_modes{};
  const bool have_modes = !console && ::isatty(user_in_) && ::tcgetattr(user_in_, &user_modes) == 0;
  if (!console && !before_text_.empty()) write_user(before_text_);
  before_text_.clear();
  IgnoreTerminalSignals quiet;
  // Mirrored: on a pty relayed to the user's terminal (the tee capture's when
  // it is on), everything also shown through the console.
  const bool own_relay = screen == ChildScreen::Mirrored && !capture_.is_open() &&
                         capture_.open(user_in_, true, nullptr);
  Utf8Stream mirrored;
  if (screen == ChildScreen::Mirrored && capture_.is_open())
    capture_.set_mirror([this, &mirrored](uint8_t b) {
      const char c = static_cast<char>(b);
      for (unsigned char s : mirrored.feed(std::string_view(&c, 1)))
        if (hooks.show) hooks.show(s);
    });
  const bool captured = !console && capture_.is_open();
  const pid_t pid = ::fork();
  if (pid == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    ::close(report[0]);
    if (console) console_.attach_child();
    else if (captured) capture_.attach_child();
    ::execve(path.c_str(), cargv.data(), cenv.data());
    const int err = errno;
    (void)!::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(report[1]);
  int status = kCannotStart;
  if (pid > 0) {
    int err = 0;
    ssize_t n;
    while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    const int ws = console ? wait_on_console(pid) : wait_on_terminal(pid, captured);
    if (n > 0 || ws == -1) status = kCannotStart;
    else if (WIFEXITED(ws)) status = WEXITSTATUS(ws);
    else if (WIFSIGNALED(ws)) status = 128 + WTERMSIG(ws);
  }
  ::close(report[0]);
  if (captured) capture_.drain(capture_.let_through() ? user_out_ : -1);
  capture_.set_mirror(nullptr);
  if (own_relay) capture_.close();
  if (hooks.ended) hooks.ended();
  if (console) console_.close();
  if (have_modes) ::tcsetattr(user_in_, TCSAFLUSH, &user_modes);
  if (!console) pause_on_terminal();
  pause_text_.clear();
  if (!console) host_.reclaim_terminal();
  return status;
}

// The child on the DOS console: its output (UTF-8) shown through the console
// in Shift-JIS, the keys typed meanwhile (Shift-JIS) passed to it in UTF-8,
// the machine serviced, until it has ended.
int PosixProcesses::wait_on_console(int pid) {
  console_.release_slave();
  Utf8Stream out;
  SjisStream keys;
  std::array<uint8_t, 4096> buf;
  const auto show_output = [&] {
    size_t total = 0;
    while (size_t n = console_.read_output(buf)) {
      const std::string text = out.feed(std::string_view(reinterpret_cast<const char*>(buf.data()), n));
      for (unsigned char c : text)
        if (hooks.show) hooks.show(c);
      total += n;
      if (total >= kOutputPerTurn) break;  // keys and the line get their turn during a flood
    }
  };
  int ws = -1;
  for (;;) {
    show_output();
    if (hooks.key) {
      std::string typed;
      for (int k; (k = hooks.key()) >= 0;) typed += keys.feed(static_cast<uint8_t>(k));
      console_.write_input(std::span(reinterpret_cast<const uint8_t*>(typed.data()), typed.size()));
    }
    const pid_t r = ::waitpid(pid, &ws, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return -1;
    const std::array<int, 1> fds{console_.master()};
    if (hooks.serve) hooks.serve(fds);
  }
  // What it wrote last, also when it left a background job holding the pty.
  for (size_t n; (n = console_.read_output(buf)) > 0;) {
    const std::string text = out.feed(std::string_view(reinterpret_cast<const char*>(buf.data()), n));
    for (unsigned char c : text)
      if (hooks.show) hooks.show(c);
  }
  for (unsigned char c : out.finish())
    if (hooks.show) hooks.show(c);
  return ws;
}

// The child on the user's terminal (captured or not): the machine serviced
// until it has ended; SIGCHLD or the short wait of serve() ends a turn.
int PosixProcesses::wait_on_terminal(int pid, bool relayed) {
  const std::function<void(std::span<const int>)> between = [this](std::span<const int> fds) {
    if (hooks.serve) hooks.serve(fds);
  };
  if (relayed) return capture_.relay(pid, user_in_, user_out_, hooks.serve ? between : nullptr);
  int ws = -1;
  for (;;) {
    const pid_t r = ::waitpid(pid, &ws, hooks.serve ? WNOHANG : 0);
    if (r == pid) return ws;
    if (r < 0 && errno != EINTR) return -1;
    if (r == 0) hooks.serve({});
  }
}

// Text for the user's terminal (cooked: LF ends a line).
void PosixProcesses::write_user(std::string_view sjis_text) {
  if (user_out_ < 0) return;
  const std::string text = utf8(sjis_text);
  for (size_t done = 0; done < text.size();) {
    const ssize_t w = ::write(user_out_, text.data() + done, text.size() - done);
    if (w <= 0 && errno != EINTR) break;
    if (w > 0) done += static_cast<size_t>(w);
  }
}

void PosixProcesses::pause_on_terminal() {
  if (pause_text_.empty() || !::isatty(user_in_)) return;
  write_user(pause_text_);
  termios saved{};
  if (::tcgetattr(user_in_, &saved) != 0) return;
  termios t = saved;
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::tcsetattr(user_in_, TCSANOW, &t);
  char key;
  while (::read(user_in_, &key, 1) < 0 && errno == EINTR) {
  }
  ::tcsetattr(user_in_, TCSAFLUSH, &saved);
}

int PosixProcesses::run_program(std::string_view name, const std::vector<std::string>& args, ChildScreen screen) {
  const std::string path = find_program(name);
  if (path.empty()) return kCannotStart;
  std::vector<std::string> argv{utf8(name)};
  for (const auto& a : args) argv.push_back(utf8(a));
  return spawn(path, argv, screen);
}

int PosixProcesses::run_shell(std::string_view command_line, ChildScreen screen) {
  const std::string sh = shell();
  if (command_line.empty()) return spawn(sh, {sh}, screen);
  return spawn(sh, {sh, "-c", utf8(command_line)}, screen);
}

bool PosixProcesses::capture_output(OutputSink sink, bool let_through) {
  return capture_.open(user_in_, let_through, std::move(sink));
}

void PosixProcesses::end_capture() {
  capture_.drain(capture_.let_through() ? user_out_ : -1);
  capture_.close();
}

int PosixProcesses::replace_process(std::string_view name, const std::vector<std::string>& args,
                                    const std::string& also_in_dir) {
  const std::string path = find_program(name, also_in_dir);
  if (path.empty()) return kCannotStart;
  std::vector<std::string> argv{utf8(name)};
  for (const auto& a : args) argv.push_back(utf8(a));
  std::vector<std::string> envs = env_.entries();
  std::vector<char*> cargv = c_strings(argv);
  std::vector<char*> cenv = c_strings(envs);
  host_.release_terminal();
  ::execve(path.c_str(), cargv.data(), cenv.data());
  return kCannotStart;
}

}  // namespace tw
