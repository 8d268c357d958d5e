// A host that writes 8 MB as fast as it can while the program is busy loses
// nothing: the driver's own thresholds stop it (RTS dropped as the ring
// fills) and let it go again, and every byte reaches the screen through the
// terminal loop; over exec: and over TCP. And a host that never reads: the
// sender waits for it without freezing the terminal, and ESC ends the wait
// at once.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "lines/real_peers.h"
#include "lines/real_program.h"
#include "platform/control_codes.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

constexpr size_t kTotal = 8u << 20;
constexpr int64_t kHoldMs = 500;
constexpr int64_t kStopLimitMs = 10000;
constexpr int64_t kReadLimitMs = 60000;

std::string pattern_bytes() {
  std::string s(kTotal, '\0');
  for (size_t i = 0; i < kTotal; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

struct HeldProgram : peers::RealProgram {
  test::TempDir dir;

  // Every byte the receive pump takes goes to a raw binary log.
  HeldProgram() {
    p.settings.rsmode = "N81RN";
    p.settings.rawlog = 1;
    p.settings.binlog = 1;
    p.settings.redundancy = 0;  // no logon block
    p.settings.logdir = dir.path() + "/";
  }
  std::string got() {
    p.log.close();
    std::ifstream in(m.files.posix_path(p.log.last_path()), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  void service_a_turn() {
    m.service();
    m.wake_at(m.now_ms() + 10);
    m.idle();
  }
  // Services the machine without reading the ring until the driver has
  // stopped the host by itself (as soon as the host has sent enough, which a
  // loaded machine may make slow) and for a while after, checks while_held,
  // then runs the terminal loop until everything came (or the limit is up):
  // ESC, typed ahead of each turn, ends each call after one turn.
  void hold_then_run(const std::string& data, const std::function<void()>& while_held) {
    ASSERT_TRUE(p.log.open(true, false));
    p.serial.rs_setup();
    const int64_t stop_limit = mono_ms() + kStopLimitMs;
    while (!p.serial.rx_stopped() && mono_ms() < stop_limit) service_a_turn();
    const int64_t end = mono_ms() + kHoldMs;
    while (mono_ms() < end) service_a_turn();
    EXPECT_TRUE(p.serial.rx_stopped());
    EXPECT_EQ(p.serial.rts_state(), 0);
    EXPECT_GT(p.serial.ring().waiting(), Serial::kStopAbove);
    while_held();
    // The byte counters (16 bits each, fewer bytes of each value here) say
    // when every byte came.
    ByteCounters want;
    for (const char c : data) want.count(static_cast<uint8_t>(c));
    const auto all_came = [&] {
      for (int v = 0; v < ByteCounters::kValues; ++v)
        if (p.pump.counters.at(static_cast<uint8_t>(v)) != want.at(static_cast<uint8_t>(v))) return false;
      return true;
    };
    const int64_t limit = mono_ms() + kReadLimitMs;
    while (!all_came() && mono_ms() < limit) {
      m.keyboard.type("\x1b");
      ASSERT_EQ(p.term.terminal_loop(), Terminal::kOpenMenu);
    }
    EXPECT_FALSE(p.serial.rx_stopped());
  }
};

TEST(BackPressure, ExecHostHeldByTheDriverLosesNothing) {
  test::TempDir dir;
  const std::string data = pattern_bytes();
  dir.file("data.bin", data);
  HeldProgram r;
  std::string error;
  // The host stays on the line after its data: a hang-up would end the call
  // and close the log with the ring's last bytes still to be read.
  ASSERT_TRUE(r.p.serial.attach_line("exec:stty raw -echo; cat " + (dir / "data.bin") + "; exec sleep 60",
                                     dir.path(), error));
  ASSERT_EQ(error, "");
  r.hold_then_run(data, [&] { EXPECT_TRUE(r.m.serial.line().carrier()); });  // the writer is still at it, held
  const std::string got = r.got();
  EXPECT_EQ(got.size(), kTotal);
  EXPECT_TRUE(got == data);
}

TEST(BackPressure, TcpHostHeldByTheDriverLosesNothing) {
  const std::string data = pattern_bytes();
  peers::TcpServer server;
  std::atomic<size_t> written{0};
  std::atomic<bool> read_all{false};
  std::thread writer([&] {
    if (!server.accept(5000)) return;
    const int small = 64 * 1024;
    ::setsockopt(server.peer(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    size_t off = 0;
    while (off < data.size()) {
      const ssize_t n = ::send(server.peer(), data.data() + off, data.size() - off, MSG_NOSIGNAL);
      if (n <= 0) break;
      off += static_cast<size_t>(n);
      written = off;
    }
    // Connected until the program has read everything: a hang-up would end
    // the call and close the log with the ring's last bytes still to be read.
    while (!read_all) ::poll(nullptr, 0, 10);
    server.close_peer();
  });
  HeldProgram r;
  std::string error;
  ASSERT_TRUE(r.p.serial.attach_line("tcp:" + server.address(), "", error));
  ASSERT_EQ(error, "");
  r.hold_then_run(data, [&] { EXPECT_LT(written.load(), kTotal / 2); });  // the sender is held by TCP
  read_all = true;
  writer.join();
  const std::string got = r.got();
  EXPECT_EQ(got.size(), kTotal);
  EXPECT_TRUE(got == data);
}

// AddressSanitizer keeps freed memory in quarantine and shadows the rest:
// the resident size says nothing about our own use there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRssMeans = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRssMeans = false;
#else
constexpr bool kRssMeans = true;
#endif
#else
constexpr bool kRssMeans = true;
#endif

long rss_kb() {
  std::ifstream in("/proc/self/status");
  std::string word;
  while (in >> word)
    if (word == "VmRSS:") {
      long kb = 0;
      in >> kb;
      return kb;
    }
  return -1;
}

TEST(BackPressure, AHostThatNeverReadsHoldsTheSenderWithTheTerminalLive) {
  peers::TcpServer server;
  std::atomic<bool> done{false};
  std::thread host([&] {
    if (!server.accept(5000)) return;
    ::poll(nullptr, 0, 1500);
    server.send("press ESC");  // shown once the sender waits for the line
    while (!done) ::poll(nullptr, 0, 10);
  });
  peers::RealProgram r;
  std::string error;
  ASSERT_TRUE(r.p.serial.attach_line("tcp:" + server.address(), "", error)) << error;
  r.p.settings.rsmode = "N81RN";
  r.p.serial.rs_setup();
  r.m.work.fkey_line = 0;
  // What the host sends while the sender waits is shown; its text stands for
  // the user, who presses ESC on seeing it.
  // It reaches the screen through vector 29h, watched here as a console
  // capture would.
  std::string shown;
  int64_t esc_at = 0;
  r.m.vectors.fast_putc = [&](uint8_t b) {
    r.m.console.fast_putc(b);
    shown.push_back(static_cast<char>(b));
    if (esc_at == 0 && shown.find("press ESC") != std::string::npos) {
      esc_at = mono_ms();
      r.m.keyboard.type("\x1b");
    }
  };
  size_t sent = 0;
  while (sent < (64u << 20) && !r.p.batch.batch_abort) {
    r.p.serial.rs_put('a');
    ++sent;
  }
  const int64_t done_at = mono_ms();
  done = true;
  host.join();
  ASSERT_NE(esc_at, 0) << "the host's text was never shown while the sender waited";
  // A few ms on a quiet machine. A sender deaf to ESC would never have ended
  // (the host takes nothing); the bound only tells one that is slow to hear
  // it apart and leaves room for a loaded machine (the benchmarks time it).
  EXPECT_LT(done_at - esc_at, 5000);
  EXPECT_TRUE(r.m.keyboard.queued(kEsc));  // left for the terminal, which opens the menu with it
  EXPECT_LT(sent, 64u << 20);
  EXPECT_EQ(r.m.vram.ch(0, r.p.settings.lines - 1, Serial::kColTx - 1), 'S');
  if (kRssMeans) {
    EXPECT_LT(rss_kb(), 64 * 1024);
  }
}

}  // namespace
}  // namespace tw
