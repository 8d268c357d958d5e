// The relay of a child's line with real child processes: they are waited on
// with a deadline on the monotonic clock, never for a fixed time.
#include "platform/linux/port_relay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tw {
namespace {

// The modes the relay's pseudo-terminal has, as the next child finds them.
termios modes_of(const std::string& path) {
  termios t{};
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::tcgetattr(fd, &t), 0);
  ::close(fd);
  return t;
}

// A host that takes everything; once what it was sent holds a cue, it has
// the answer to that cue ready.
class HostLine final : public Line {
 public:
  struct Answer {
    std::string cue;
    std::string bytes;
  };
  std::vector<Answer> answers;
  std::string ready;
  std::string sent;

  int poll_fd() const override { return -1; }
  size_t read(std::span<uint8_t> buf) override {
    const size_t n = std::min(buf.size(), ready.size());
    std::copy_n(ready.begin(), n, buf.begin());
    ready.erase(0, n);
    return n;
  }
  size_t write(std::span<const uint8_t> bytes) override {
    sent.append(bytes.begin(), bytes.end());
    if (!answers.empty() && sent.find(answers.front().cue) != std::string::npos) {
      ready += answers.front().bytes;
      answers.erase(answers.begin());
    }
    return bytes.size();
  }
  void set_dtr(bool) override {}
  void set_rts(bool) override {}
  void set_break(bool) override {}
  bool carrier() const override { return true; }
  bool cts() const override { return true; }
};

// As the machine runs a child: the relay moves the line while the child
// holds a way, else the terminal reads the line; after the child has ended
// what it wrote goes out and what it left unread is the terminal's. False
// when that takes longer than the deadline.
bool relay_until_ended(PortRelay& relay, HostLine& line, pid_t pid, int& status, std::string& terminal) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool ended = false;
  while (!ended || relay.has_output()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!ended && ::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      relay.child_gone();
    }
    if (relay.in_use()) {
      if (relay.pump(line)) continue;
    } else {
      terminal += relay.take_back() + line.ready;
      line.ready.clear();
    }
    std::vector<int> fds;
    relay.add_wait_fds(fds, line);
    std::vector<pollfd> p;
    for (int fd : fds) p.push_back({fd, POLLIN, 0});
    ::poll(p.data(), p.size(), 5);  // also looks for the child's end now and then
  }
  terminal += relay.take_back() + line.ready;
  line.ready.clear();
  return true;
}

// A child (this process forked) that runs body and ends with its result.
template <typename Body>
pid_t start(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

TEST(PortRelay, EachChildFindsTheDeviceRawWhateverTheOneBeforeLeft) {
  PortRelay relay;
  const std::string path = relay.start_child().tty;
  ASSERT_FALSE(path.empty());
  // A transfer program that ends (or is killed) with the modes of a terminal.
  {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    t.c_lflag |= ICANON | ECHO | ISIG;
    t.c_iflag |= ICRNL | IXON;
    t.c_oflag |= OPOST | ONLCR;
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
    ::close(fd);
  }
  relay.child_gone();
  relay.take_back();
  EXPECT_EQ(relay.start_child().tty, path);  // asked for by the next child
  const termios t = modes_of(path);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

// As lrzsz ends a transfer: its last bytes written, then at once its terminal
// flushed both ways. On a pseudo-terminal that flush discards what the relay
// has not read yet; on QXOUT it must not.
TEST(PortRelay, EveryByteAChildWritesReachesTheLineThoughItFlushesRightAfter) {
  PortRelay relay;
  HostLine line;
  const ChildPaths port = relay.start_child();
  ASSERT_FALSE(port.out.empty());
  constexpr int kWrites = 500;
  std::vector<std::string> pieces;
  std::string expected;
  for (int i = 0; i < kWrites; ++i) {
    pieces.push_back("OO" + std::to_string(i) + ".");
    expected += pieces.back();
  }
  const pid_t pid = start([&] {
    const int fd = ::open(port.out.c_str(), O_WRONLY | O_NOCTTY);
    if (fd < 0) return 2;
    for (const std::string& piece : pieces) {
      if (::write(fd, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) return 3;
      ::tcflush(fd, TCIOFLUSH);
    }
    return 0;
  });
  ASSERT_GT(pid, 0);
  int status = -1;
  std::string terminal;
  ASSERT_TRUE(relay_until_ended(relay, line, pid, status, terminal));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(line.sent, expected);
  EXPECT_EQ(terminal, "");
}

// The child asks the host, reads three of its bytes, answers and ends; the
// host sends more at the answer. Whichever way the child took, what it did
// not read comes to the terminal in order, and the next child's way holds
// none of it.
TEST(PortRelay, TheHostsBytesAChildLeftUnreadGoToTheTerminalInOrder) {
  struct Case {
    const char* name;
    bool tty;
  };
  for (const Case& c : {Case{"fifos", false}, Case{"terminal", true}}) {
    PortRelay relay;
    HostLine line;
    std::string host;
    for (int i = 0; i < 3000; ++i) host += static_cast<char>('a' + i % 26);
    line.answers = {{"ready", host}, {"got", "late-bytes"}};
    const ChildPaths port = relay.start_child();
    ASSERT_FALSE(port.tty.empty());
    const std::string in = c.tty ? port.tty : port.in;
    const std::string out = c.tty ? port.tty : port.out;
    const pid_t pid = start([&] {
      const int r = ::open(in.c_str(), O_RDONLY | O_NOCTTY);
      const int w = ::open(out.c_str(), O_WRONLY | O_NOCTTY);
      if (r < 0 || w < 0 || ::write(w, "ready", 5) != 5) return 2;
      char got[3];
      for (size_t n = 0; n < sizeof got;) {
        const ssize_t k = ::read(r, got + n, sizeof got - n);
        if (k <= 0) return 3;
        n += static_cast<size_t>(k);
      }
      const std::string answer = std::string(got, sizeof got) + "got";
      return ::write(w, answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()) ? 0 : 4;
    });
    ASSERT_GT(pid, 0);
    int status = -1;
    std::string terminal;
    ASSERT_TRUE(relay_until_ended(relay, line, pid, status, terminal)) << c.name;
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_EQ(line.sent, "readyabcgot") << c.name;
    EXPECT_EQ(terminal, host.substr(3) + "late-bytes") << c.name;
    // Nothing is left for the next child: the pseudo-terminal holds nothing
    // and the FIFOs are gone.
    const int fd = ::open(port.tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    char b;
    EXPECT_EQ(::read(fd, &b, 1), -1) << c.name;
    ::close(fd);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(port.in).parent_path())) << c.name;
  }
}

}  // namespace
}  // namespace tw
