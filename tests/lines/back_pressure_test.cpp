// A host that writes 8 MB as fast as it can while the reader holds it with
// RTS loses nothing: over exec: and over TCP, through the whole receive path.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "core/program.h"
#include "lines/real_peers.h"
#include "platform/linux/lines/line_factory.h"
#include "platform/linux/linux_host.h"

namespace tw {
namespace {

constexpr size_t kTotal = 8u << 20;
constexpr int64_t kHoldMs = 500;
constexpr int64_t kReadLimitMs = 60000;

std::string pattern_bytes() {
  std::string s(kTotal, '\0');
  for (size_t i = 0; i < kTotal; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

struct RealProgram {
  LinuxHost host;
  Machine m{host};
  Program p{m};

  RealProgram() { m.line_opener = open_line; }

  // Holds the host with RTS for a while, then reads until everything came.
  std::string hold_then_read(const std::function<void()>& while_held) {
    p.settings.rsmode = "N81RN";
    p.serial.rs_setup();
    p.serial.rs_rts(0);
    const int64_t end = mono_ms() + kHoldMs;
    while (mono_ms() < end) {
      m.service();
      m.wake_at(end);
      m.idle();
    }
    while_held();
    p.serial.rs_rts(1);
    std::string got;
    got.reserve(kTotal);
    const int64_t limit = mono_ms() + kReadLimitMs;
    while (got.size() < kTotal && mono_ms() < limit) {
      if (p.serial.rs_available()) got.push_back(static_cast<char>(p.serial.rs_get()));
      else {
        m.wake_at(limit);
        m.idle();
      }
    }
    return got;
  }
};

TEST(BackPressure, ExecHostHeldByRtsLosesNothing) {
  test::TempDir dir;
  const std::string data = pattern_bytes();
  dir.file("data.bin", data);
  RealProgram r;
  std::string error;
  ASSERT_TRUE(r.p.serial.attach_line("exec:stty raw -echo; exec cat " + (dir / "data.bin"), dir.path(), error));
  ASSERT_EQ(error, "");
  const std::string got = r.hold_then_read([&] {
    EXPECT_TRUE(r.p.serial.ring().empty());
    EXPECT_TRUE(r.m.serial.line().carrier());  // the writer is still at it, held
  });
  EXPECT_EQ(got.size(), kTotal);
  EXPECT_TRUE(got == data);
}

TEST(BackPressure, TcpHostHeldByRtsLosesNothing) {
  const std::string data = pattern_bytes();
  peers::TcpServer server;
  std::atomic<size_t> written{0};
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
    server.close_peer();
  });
  RealProgram r;
  std::string error;
  ASSERT_TRUE(r.p.serial.attach_line("tcp:" + server.address(), "", error));
  ASSERT_EQ(error, "");
  const std::string got = r.hold_then_read([&] {
    EXPECT_TRUE(r.p.serial.ring().empty());
    EXPECT_LT(written.load(), kTotal / 2);  // the sender is held by TCP
  });
  writer.join();
  EXPECT_EQ(got.size(), kTotal);
  EXPECT_TRUE(got == data);
}

}  // namespace
}  // namespace tw
