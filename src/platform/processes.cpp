#include "platform/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

#include "platform/encoding.h"

namespace tw {

namespace {

constexpr std::string_view kDefaultShell = "/bin/sh";
constexpr std::array<std::string_view, 3> kDosProgramEndings{".EXE", ".COM", ".BAT"};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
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

std::vector<std::string> split_command_tail(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i >= text.size()) break;
    std::string arg;
    bool quoted = false;
    for (; i < text.size() && (quoted || !is_blank(text[i])); ++i) {
      if (text[i] == '"') quoted = !quoted;
      else arg += text[i];
    }
    out.push_back(std::move(arg));
  }
  return out;
}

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

int PosixProcesses::spawn(const std::string& path, const std::vector<std::string>& argv_in) {
  std::vector<std::string> argv = argv_in;
  std::vector<std::string> envs = env_.entries();
  std::vector<char*> cargv = c_strings(argv);
  std::vector<char*> cenv = c_strings(envs);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return kCannotStart;
  host_.release_terminal();
  IgnoreTerminalSignals quiet;
  const bool captured = capture_.is_open();
  const pid_t pid = ::fork();
  if (pid == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    ::close(report[0]);
    if (captured) capture_.attach_child();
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
    int ws = 0;
    if (captured) {
      ws = capture_.relay(pid, user_in_, user_out_);
    } else {
      while (::waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
      }
    }
    if (n > 0 || ws == -1) status = kCannotStart;
    else if (WIFEXITED(ws)) status = WEXITSTATUS(ws);
    else if (WIFSIGNALED(ws)) status = 128 + WTERMSIG(ws);
  }
  ::close(report[0]);
  host_.reclaim_terminal();
  return status;
}

int PosixProcesses::run_program(std::string_view name, const std::vector<std::string>& args) {
  const std::string path = find_program(name);
  if (path.empty()) return kCannotStart;
  std::vector<std::string> argv{utf8(name)};
  for (const auto& a : args) argv.push_back(utf8(a));
  return spawn(path, argv);
}

int PosixProcesses::run_shell(std::string_view command_line) {
  const std::string sh = shell();
  if (command_line.empty()) return spawn(sh, {sh});
  return spawn(sh, {sh, "-c", utf8(command_line)});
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
