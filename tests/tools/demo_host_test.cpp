// The demo host run as a real process through pipes: login, the bulletin in
// each kanji code read back by iconv, the VT100 screen in libvterm, the
// listing, echo mode and the options.
#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/vterm_model.h"

namespace {

using namespace std::string_literals;

// Each test writes a whole session in advance as one input string, lets run_host play it to a new
// process, and then searches the collected output and exit status. No test waits for a prompt: the
// host takes its lines from the queued input as it needs them. For the bulletin and the listing,
// between cuts out the body and to_utf8 decodes it, so that the texts can be compared whatever
// code carried them. No login or code choice carries over from one run to the next.
constexpr int kRunLimitMs = 10000;  // a host that has not ended by then is stuck

// The host is looked for beside the running test binary, so the working directory does not matter.
std::string host_path() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tw_demo_host").string();
}

// Also returned untouched, with no output and status -1, when the channels cannot be made.
struct HostRun {
  std::string out;  // standard output and standard error
  int status = -1;  // exit status, -1 when it did not end by itself
};

// Runs the host with the arguments, feeds it the input, then closes its
// input and reads until it ends. password_env sets TW_DEMO_PASSWORD (unset when null).
HostRun run_host(const std::vector<std::string>& args, const std::string& input, const char* password_env = nullptr) {
  // Its input is a socket, so that writing after it has gone is an error, not SIGPIPE.
  int to_host[2], from_host[2];
  // Close-on-exec leaves the child only the three descriptors made by dup2. If it kept a copy of
  // to_host[1], closing the parent's end would not give it an end of input.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, to_host) != 0 || ::pipe2(from_host, O_CLOEXEC) != 0)
    return {};
  const std::string path = host_path();
  const pid_t pid = ::fork();
  // A failed exec ends the child with status 127, which no test expects.
  if (pid == 0) {
    ::dup2(to_host[0], STDIN_FILENO);
    ::dup2(from_host[1], STDOUT_FILENO);
    ::dup2(from_host[1], STDERR_FILENO);
    // Set after the fork, so the test process keeps its own environment, and a variable it
    // inherited cannot change the default password.
    if (password_env) ::setenv("TW_DEMO_PASSWORD", password_env, 1);
    else ::unsetenv("TW_DEMO_PASSWORD");
    // The pointers borrow from path and args, which outlive the exec; the casts are there because
    // execv takes non-const strings.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(to_host[0]);
  ::close(from_host[1]);
  HostRun r;
  size_t sent = 0;
  int in_fd = to_host[1];
  // From here on -1 marks the input as closed.
  if (input.empty()) ::close(std::exchange(in_fd, -1));
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunLimitMs);
  bool open = true;
  // Sending and reading take turns in one loop, so neither side can block for good on a full
  // buffer. The 100 ms poll timeout lets the deadline be checked while the host is silent.
  while (open && std::chrono::steady_clock::now() < end) {
    pollfd p[2] = {{from_host[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
    ::poll(p, in_fd >= 0 ? 2 : 1, 100);
    if (in_fd >= 0 && (p[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = ::send(in_fd, input.data() + sent, input.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) sent += static_cast<size_t>(n);
      // Closing this end is how the host learns that there is no more input.
      if (n < 0 || sent == input.size()) ::close(std::exchange(in_fd, -1));
    }
    // A hang-up with nothing left to read counts too: read then gives 0, which ends the loop.
    if (p[0].revents & (POLLIN | POLLHUP)) {
      char buf[4096];
      const ssize_t n = ::read(from_host[0], buf, sizeof buf);
      if (n > 0) r.out.append(buf, static_cast<size_t>(n));
      else open = false;
    }
  }
  if (in_fd >= 0) ::close(in_fd);
  ::close(from_host[0]);
  int st = 0;
  if (open) {  // still writing when the time was up
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &st, 0);
    // The status stays -1, and the output so far is kept for the failure message.
    return r;
  }
  ::waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Matches do not overlap: "aa" is counted twice in "aaaa". The text sought must not be empty, or
// the search would not advance.
size_t count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
  return n;
}

// The text between the line that starts with `from` and the line `to`.
std::string between(const std::string& s, const std::string& from, const std::string& to) {
  const size_t a = s.find(from);
  if (a == std::string::npos) return {};
  const size_t start = s.find("\r\n", a) + 2;
  const size_t stop = s.find("\r\n" + to, start);
  // The 2 keeps the CR LF before the closing line, so every line of the result ends in CR LF, as
  // the loops over it expect. A missing closing line gives an empty string.
  return stop == std::string::npos ? std::string() : s.substr(start, stop + 2 - start);
}

// None when iconv lacks the code or meets an invalid or incomplete sequence, so a successful
// result also proves the bytes well formed.
std::optional<std::string> to_utf8(const std::string& bytes, const char* code) {
  iconv_t cd = ::iconv_open("UTF-8", code);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Four bytes for each input byte is ample, as one byte becomes at most three in UTF-8
  // (half-width katakana). What iconv leaves unused is cut off below.
  std::string in = bytes, out(bytes.size() * 4 + 16, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  const bool ok = ::iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1);
  ::iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - ol);
  return out;
}

// Valid only for runs that leave the default password in place.
const std::string kLogin = "guest\rdemo\r";
// Stops before the label, so it finds the bulletin in any of the codes.
const std::string kBulletinStart = "-- Bulletin, sent in ";
const std::string kBulletinEnd = "-- End of bulletin --";

struct LoginCase {
  const char* what;
  std::vector<std::string> args;
  const char* env;
  std::string input;
  const char* greeting;  // null: the menu is never reached
  size_t refused;        // "Login incorrect" lines
  // Counted apart from refusals, because an empty name prompts again without using up a try: two
  // empty names and a good login give 3 prompts and 0 refusals.
  size_t login_prompts;
};

TEST(DemoHost, LoginFlow) {
  // The CR NUL case needs the s suffix, as a plain literal would end at its first NUL. Some
  // literals are split before "est" because the e would otherwise be read as part of the hex
  // escape. In the case of three wrong passwords the fourth login is correct, but the host has
  // already hung up, so the menu must not appear.
  const LoginCase cases[] = {
      {"default password", {}, nullptr, "guest\rdemo\rg\r", "Hello, guest.", 0, 1},
      {"option", {"--password=sesame"}, nullptr, "ann\rdemo\rann\rsesame\rg\r", "Hello, ann.", 1, 2},
      {"environment", {}, "opensesame", "bob\rdemo\rbob\ropensesame\rg\r", "Hello, bob.", 1, 2},
      {"option before environment", {"--password=a1"}, "b2", "c\rb2\rc\ra1\rg\r", "Hello, c.", 1, 2},
      {"CR LF ends one line", {}, nullptr, "guest\r\ndemo\r\ng\r\n", "Hello, guest.", 0, 1},
      {"LF ends a line", {}, nullptr, "guest\ndemo\ng\n", "Hello, guest.", 0, 1},
      {"CR NUL ends one line", {}, nullptr, "guest\r\0demo\r\0g\r\0"s, "Hello, guest.", 0, 1},
      {"telnet commands skipped", {}, nullptr, "\xff\xfb\x01\xff\xfd\x03gu\xff\xfa\x18\x01\xff\xf0" "est\rdemo\rg\r",
       "Hello, guest.", 0, 1},
      {"empty names ask again", {}, nullptr, "\r\rguest\rdemo\rg\r", "Hello, guest.", 0, 3},
      {"BS and DEL edit", {}, nullptr, "gux\x7f" "est\rdemx\x08o\rg\r", "Hello, guest.", 0, 1},
      {"three wrong passwords", {}, nullptr, "a\rx\ra\ry\ra\rz\ra\rdemo\r", nullptr, 3, 3},
      {"input ends at the password", {}, nullptr, "guest\r", nullptr, 0, 1},
      {"input ends at the menu", {}, nullptr, kLogin, "Hello, guest.", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HostRun r = run_host(c.args, c.input, c.env);
    // A refused login and an early end of input are also normal ends, with status 0.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("T A R N W I C K"), std::string::npos);
    EXPECT_EQ(count(r.out, "login: "), c.login_prompts);
    // Where the input ends at the prompt, the line end comes from the hang-up.
    EXPECT_EQ(count(r.out, "Login incorrect\r\n"), c.refused);
    // The password is never echoed: its prompt is followed by the line end.
    EXPECT_EQ(count(r.out, "Password: "), count(r.out, "Password: \r\n"));
    if (c.greeting) {
      EXPECT_NE(r.out.find(c.greeting), std::string::npos);
      EXPECT_NE(r.out.find("Main menu"), std::string::npos);
    } else {
      EXPECT_EQ(r.out.find("Main menu"), std::string::npos);
    }
    EXPECT_TRUE(r.out.ends_with("\r\nNO CARRIER\r\n"));
  }
}

TEST(DemoHost, BulletinInJisDecodesToTheJapaneseText) {
  const HostRun r = run_host({}, kLogin + "1\rg\r");
  EXPECT_NE(r.out.find(kBulletinStart + "JIS (ISO-2022-JP) --"), std::string::npos);
  const std::string jis = between(r.out, kBulletinStart, kBulletinEnd);
  ASSERT_FALSE(jis.empty());
  EXPECT_NE(jis.find("\x1b$B"), std::string::npos);
  // The bytes are taken as unsigned, since a signed char would be below 0x80 whatever its value.
  for (unsigned char b : jis) ASSERT_LT(b, 0x80) << "8-bit byte in the JIS text";
  // Each line is back in ASCII before its CR LF, and no LF comes alone.
  EXPECT_EQ(count(jis, "\n"), count(jis, "\r\n"));
  // prev is the start of the line and at its CR LF; the step moves prev first, because the next
  // search begins there.
  for (size_t at = jis.find("\r\n"), prev = 0; at != std::string::npos; prev = at + 2, at = jis.find("\r\n", prev)) {
    const std::string line = jis.substr(prev, at - prev);
    if (line.find('\x1b') != std::string::npos) {
      EXPECT_TRUE(line.ends_with("\x1b(B")) << line;
    }
  }
  const auto text = to_utf8(jis, "ISO-2022-JP");
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->starts_with("【お知らせ】タルンウィック体験局へようこそ\r\n"));
  for (const char* line : {"漢字・ひらがな・カタカナ・全角英数字（ＡＢＣ１２３）が\r\n",
                           "文字化けしたときは、受信の漢字コード（rkanji）を確かめてください。\r\n",
                           "│　今日の話題：罫線と漢字　│\r\n"}) {
    EXPECT_NE(text->find(line), std::string::npos) << line;
  }
}

struct CodeCase {
  std::vector<std::string> args;
  // "5\r2\r" opens the code menu and picks its second entry.
  std::string choose;  // menu keys before reading
  const char* label;
  const char* iconv_name;
};

TEST(DemoHost, SameBulletinInEveryCode) {
  const auto reference = to_utf8(between(run_host({}, kLogin + "1\r").out, kBulletinStart, kBulletinEnd), "ISO-2022-JP");
  // Without a real reference, a failed conversion below would compare equal to it, none against
  // none.
  ASSERT_TRUE(reference && !reference->empty());
  const CodeCase cases[] = {
      {{"--code=sjis"}, "", "Shift-JIS", "CP932"},
      {{"--code=euc"}, "", "EUC-JP", "EUC-JP"},
      {{}, "5\r2\r", "Shift-JIS", "CP932"},
      {{}, "5\r3\r", "EUC-JP", "EUC-JP"},
      {{"--code=euc"}, "5\r1\r", "JIS (ISO-2022-JP)", "ISO-2022-JP"},
      {{"--code=sjis"}, "5\r9\r", "Shift-JIS", "CP932"},  // no such choice: unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " after '" + c.choose + "'");
    const HostRun r = run_host(c.args, kLogin + c.choose + "1\rg\r");
    EXPECT_NE(r.out.find(kBulletinStart + c.label + " --"), std::string::npos);
    const std::string bytes = between(r.out, kBulletinStart, kBulletinEnd);
    // Only ISO-2022-JP switches character sets with ESC; the other two carry kanji in bytes with
    // the high bit set.
    EXPECT_EQ(bytes.find('\x1b') == std::string::npos, std::string(c.iconv_name) != "ISO-2022-JP");
    EXPECT_EQ(to_utf8(bytes, c.iconv_name), reference);
  }
}

TEST(DemoHost, ListingHasItsLinesInOrder) {
  const HostRun r = run_host({}, kLogin + "3\rg\r");
  const std::string list = between(r.out, " No.  Name", "-- 200 files --");
  ASSERT_FALSE(list.empty());
  int expected = 1;
  for (size_t prev = 0, at = list.find("\r\n"); at != std::string::npos; prev = at + 2, at = list.find("\r\n", prev)) {
    // The number is right-aligned in four columns, and stoi skips the blanks: "   1" gives 1.
    EXPECT_EQ(std::stoi(list.substr(prev, 4)), expected++);
  }
  // One past the last number, so a listing cut short fails here even if its lines were in order.
  EXPECT_EQ(expected, 201);
}

TEST(DemoHost, EchoModeShowsTheBytesThatArrived) {
  // Caret form adds 0x40 to a control byte: ESC, 0x1B, becomes "^[" and so the Up key shows as
  // "^[[A".
  const HostRun r = run_host({}, kLogin + "4\rabc\r\x93\xfa\x96\x7b\r\x1b[A\x01\b\x7f\x1b\r.\rg\r");
  EXPECT_NE(r.out.find("> abc\r\n  3 bytes: 61 62 63\r\n"), std::string::npos);
  // Bytes from 0x80 up have no caret form and come back unchanged.
  EXPECT_NE(r.out.find("> \x93\xfa\x96\x7b\r\n  4 bytes: 93 FA 96 7B\r\n"), std::string::npos);
  // The Up key, CTRL-A, BS, DEL and a lone ESC: every byte counted, the
  // control bytes echoed in caret form (never raw, which would act).
  EXPECT_NE(r.out.find("> ^[[A^A^H^?^[\r\n  7 bytes: 1B 5B 41 01 08 7F 1B\r\n"), std::string::npos) << r.out;
  // The lone "." ends it: the menu comes back before the goodbye.
  EXPECT_LT(r.out.find("> .\r\n"), r.out.rfind("Main menu"));
  EXPECT_NE(r.out.find("Goodbye."), std::string::npos);
}

TEST(DemoHost, Options) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* shows;
  };
  const Case cases[] = {
      {{"--help"}, 0, "usage: tw_demo_host"},
      {{"--code=ebcdic"}, 2, "unknown kanji code 'ebcdic'"},
      {{"--colour"}, 2, "unknown option '--colour'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const HostRun r = run_host(c.args, "");
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
    // The options are settled before the host starts, so not even the first prompt may appear.
    EXPECT_EQ(r.out.find("login:"), std::string::npos);
  }
}

#ifdef TW_HAVE_VTERM
TEST(DemoHost, Vt100ScreenOnAnIndependentTerminal) {
  const HostRun r = run_host({}, kLogin + "2\r");
  // The input ends without the Return that the screen waits for. The host then clears the screen,
  // so only the output up to the prompt is fed to the model.
  const size_t start = r.out.find("Command? 2\r\n");
  const std::string prompt = "Press Return for the menu: ";
  const size_t stop = r.out.find(prompt);
  ASSERT_TRUE(start != std::string::npos && stop != std::string::npos);
  tw::test::VtModel vt(24, 80);
  vt.feed(r.out.substr(start, stop + prompt.size() - start));

  EXPECT_NE(vt.row_text(0).find(" VT100 demo screen "), std::string::npos);
  // The model counts rows and columns from 0, the host's cursor addresses from 1. Column 0 is
  // padding of the title bar, column 40 lies inside the title.
  EXPECT_TRUE(vt.cell(0, 0).attrs.reverse && vt.cell(0, 40).attrs.bold);
  const std::string colours = vt.row_text(2);
  int index = 0;
  for (const char* name : {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"}) {
    // The 1 steps over the uncoloured blank to the first letter of the name.
    const int col = static_cast<int>(colours.find(std::string(" ") + name + " ")) + 1;
    EXPECT_EQ(vt.fg(2, col), index++) << name;
  }
  struct Glyph {
    int row, col;
    char32_t cp;
  };
  // The table starts at column 2 with cells 18 wide, which puts its other borders at 2 + 1 + 18 =
  // 21 and at 40. The compass letters lie two rows and four columns from the "o" at row 7, column
  // 59; each is right only if the saved cursor was restored before its move.
  const Glyph glyphs[] = {
      {5, 2, U'┌'}, {5, 21, U'┬'}, {5, 40, U'┐'}, {6, 2, U'│'}, {7, 2, U'├'}, {7, 21, U'┼'},
      {7, 40, U'┤'}, {9, 2, U'└'}, {9, 21, U'┴'}, {9, 40, U'┘'}, {6, 4, U'l'},  // ASCII again inside
      {7, 59, U'o'}, {5, 59, U'N'}, {9, 59, U'S'}, {7, 63, U'E'}, {7, 55, U'W'},
      {20, 0, U'─'}, {20, 79, U'─'},  // the row below the region did not move
  };
  for (const auto& g : glyphs) EXPECT_EQ(vt.cp(g.row, g.col), g.cp) << g.row << "," << g.col;
  EXPECT_EQ(vt.row_text(11).find("  Scroll region: rows 13 to 20"), 0u);
  for (int row = 12; row < 20; ++row) {
    EXPECT_EQ(vt.row_text(row).find("  line " + std::string(row - 12 + 9 < 10 ? " " : "") +
                                    std::to_string(row - 12 + 9) + " of 16"),
              0u)
        << row;
  }
  EXPECT_EQ(vt.row_text(21).find("  Press Return for the menu:"), 0u);
}
#endif

}  // namespace
