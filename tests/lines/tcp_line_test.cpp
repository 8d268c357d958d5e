// tcp: and telnet: lines against servers on 127.0.0.1, the telnet one being
// inetutils telnetd; and the messages for lines that cannot be had.
#include "platform/linux/lines/tcp_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "lines/real_peers.h"
#include "lines/real_program.h"
#include "platform/linux/lines/line_factory.h"

namespace tw {
namespace {

using peers::LineDriver;
using peers::TcpServer;

// Opens tcp: and telnet: lines through open_line and checks the bytes, the carrier and the status
// text against real servers. Simple cases use a TcpServer inside the test; the login and screen
// size cases run telnetd behind socat and are skipped where either is not installed. A LineDriver
// has to keep servicing a line for received data, a finished connect or a host's close to show.
// The screen size case goes through a whole program and its serial driver instead. The last tests
// cover what open_line reports for lines that cannot be had, and what a failed reconnect leaves in
// the status.
constexpr int kWaitMs = 5000;
constexpr const char* kTelnetd = "/usr/sbin/telnetd";
constexpr const char* kSocat = "/usr/bin/socat";

TEST(TcpLine, RawBytesBothWaysAndDtrCyclesTheConnection) {
  TcpServer server;
  std::string error;
  auto line = open_line("tcp:" + server.address(), "", error);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(error, "");
  ASSERT_TRUE(server.accept(kWaitMs));
  EXPECT_TRUE(line->carrier());
  LineDriver d(*line);
  // All 256 byte values, so the ones telnet would treat specially, such as FF and CR, are covered
  // in both directions.
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<char>(i);
  d.send(all);
  EXPECT_TRUE(server.receive_until(all, kWaitMs) == all);  // IAC and CR go as they are
  server.send(all);
  EXPECT_TRUE(d.run_until([&](const std::string& g) { return g.size() >= all.size(); }, kWaitMs));
  EXPECT_TRUE(d.got() == all);

  line->set_dtr(false);
  EXPECT_FALSE(line->carrier());
  EXPECT_TRUE(server.sees_close(kWaitMs));
  // The server holds one connection at a time: accept() overwrites the descriptor, so the old one
  // is closed first.
  server.close_peer();
  line->set_dtr(true);
  ASSERT_TRUE(server.accept(kWaitMs));
  // The server can accept before the line has noticed that its connect finished, so the line is
  // driven until it reports the carrier.
  d.run_until([&](const std::string&) { return line->carrier(); }, kWaitMs);
  EXPECT_TRUE(line->carrier());
}

TEST(TcpLine, HostClosingDropsTheCarrierAfterItsLastBytes) {
  TcpServer server;
  std::string error;
  auto line = open_line("tcp:" + server.address(), "", error);
  ASSERT_TRUE(server.accept(kWaitMs));
  server.send("last words");
  server.close_peer();
  LineDriver d(*line);
  // The driver empties the line before it tests the condition, so once the carrier is seen down,
  // got() already holds everything that was read.
  EXPECT_TRUE(d.run_until([&](const std::string&) { return !line->carrier(); }, kWaitMs));
  EXPECT_EQ(d.got(), "last words");
  EXPECT_EQ(line->status(), "127.0.0.1:" + std::to_string(server.port()) + ": the host closed the connection" +
                                std::string(kReconnectHint));
}

// A host that starts compressing (MCCP) without agreement: the data before
// it arrives, then the line ends with a message that says why.
TEST(TelnetLine, AHostThatCompressesUnaskedIsHungUpWithAMessage) {
  TcpServer server;
  std::string error;
  auto line = open_line("telnet:" + server.address(), "", error);
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(server.accept(kWaitMs));
  // The explicit length is needed because the data contains zero bytes, at which a C string would
  // end.
  const std::string deflated_a4000(
      "\x78\x9C\xED\xC1\x31\x01\x00\x00\x00\xC2\xA0\x6C\xEB\x5F\xCA\x18\x3E\x40\x01\x00\x00\x00\x6F\x03\x6E"
      "\x8E\xF7\xCE",
      28);
  // The subnegotiation FF FA 56 FF F0 marks where compression begins. What follows it, the plain B
  // bytes included, must not reach the user, so only "login: " is expected below.
  server.send("login: " + std::string("\xFF\xFA\x56\xFF\xF0") + deflated_a4000 + std::string(100, 'B'));
  LineDriver d(*line);
  EXPECT_TRUE(d.run_until([&](const std::string&) { return !line->carrier(); }, kWaitMs));
  EXPECT_EQ(d.got(), "login: ");
  EXPECT_NE(line->status().find("compressed data"), std::string::npos) << line->status();
}

// inetutils telnetd for each connection, as a login host.
struct TelnetHost {
  // Declared before socat, whose arguments use it while the struct is being built.
  uint16_t port = peers::free_port();
  // With fork, socat serves each connection in a process of its own. The trial connection made by
  // up() therefore does not use up the listener.
  peers::Child socat{{kSocat, "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
                      std::string("EXEC:") + kTelnetd + " -h,nofork"}};
  // Call this before connecting: Child returns right after its fork, when socat may not be
  // listening yet.
  bool up() { return peers::wait_for_listener(port, kWaitMs); }
};

bool telnet_available() { return peers::have_program(kTelnetd) && peers::have_program(kSocat); }

TEST(TelnetLine, NegotiatesWithTelnetdAndGetsALogin) {
  if (!telnet_available()) GTEST_SKIP() << "needs socat and inetutils-telnetd (scripts/setup --test installs them)";
  TelnetHost host;
  ASSERT_TRUE(host.up());
  std::string error;
  auto line = open_line("telnet:127.0.0.1:" + std::to_string(host.port), "", error);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(error, "");
  LineDriver d(*line);
  ASSERT_TRUE(d.until_contains("login:", 10000)) << d.got();
  EXPECT_EQ(d.got().find('\xFF'), std::string::npos);  // no negotiation shows as data
  d.mark();
  d.send("tarnwick\r");
  // The password prompt shows that telnetd took the CR as the end of the login name.
  EXPECT_TRUE(d.until_contains("Password:", 10000)) << d.since_mark();
}

TEST(TelnetLine, TheModemSpeaksTelnetWhereItsDirectorySaysSo) {
  if (!telnet_available()) GTEST_SKIP() << "needs socat and inetutils-telnetd (scripts/setup --test installs them)";
  TelnetHost host;
  ASSERT_TRUE(host.up());
  test::TempDir dir;
  // The telnet: prefix in the entry is what selects the protocol; the number is dialed like any
  // other.
  dir.file("QXMODEM.DIR", "555-0123 telnet:127.0.0.1:" + std::to_string(host.port) + "\n");
  std::string error;
  auto modem = open_line("modem", dir.path(), error);
  // The speed set here is the one the CONNECT word must name.
  modem->set_format(LineFormat{9600, 8, 'N', 1});
  LineDriver d(*modem);
  d.send("ATDT555-0123\r");
  ASSERT_TRUE(d.until_contains("CONNECT 9600\r\n", kWaitMs)) << d.got();
  d.mark();
  ASSERT_TRUE(d.until_contains("login:", 10000)) << d.since_mark();
  EXPECT_EQ(d.since_mark().find('\xFF'), std::string::npos);
}

TEST(TelnetLine, TheHostIsToldTheScreenSizeAndItsChanges) {
  if (!telnet_available()) GTEST_SKIP() << "needs socat and inetutils-telnetd (scripts/setup --test installs them)";
  test::TempDir dir;
  // In place of login: the size the pseudo-terminal has, at once and for every line sent.
  dir.file("size.sh", "#!/bin/sh\nstty size\nwhile read l; do stty size; done\n");
  ::chmod((dir / "size.sh").c_str(), 0755);
  const uint16_t port = peers::free_port();
  peers::Child socat{{kSocat, "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
                      std::string("EXEC:") + kTelnetd + " -h -E " + (dir / "size.sh") + ",nofork"}};
  ASSERT_TRUE(peers::wait_for_listener(port, kWaitMs));
  peers::RealProgram r;
  r.p.settings.lines = 25;
  std::string error;
  ASSERT_TRUE(r.p.serial.attach_line("telnet:127.0.0.1:" + std::to_string(port), dir.path(), error)) << error;
  ASSERT_EQ(error, "");
  r.p.serial.rs_setup();
  std::string got;
  const auto has = [](const char* text) {
    return [text](const std::string& g) { return g.find(text) != std::string::npos; };
  };
  // The first size may be read before telnetd has taken our window size
  // (a slow build); a line sent after it is answered with the size in force.
  ASSERT_TRUE(r.receive_until(got, has("\n"), 10000)) << got;
  r.p.serial.rs_put('\r');
  EXPECT_TRUE(r.receive_until(got, has("24 80"), 10000)) << got;
  ASSERT_EQ(r.p.dispatcher.dispatch("set lines=20", 1), 0);
  EXPECT_EQ(r.p.settings.lines, 20);
  got.clear();
  r.p.serial.rs_available();  // the driver tells the line on its next look
  r.p.serial.rs_put('\r');
  EXPECT_TRUE(r.receive_until(got, has("19 80"), 10000)) << got;
}

TEST(OpenLine, BadLinesGiveAClearMessage) {
  struct Case {
    std::string text;
    bool line_made;     // the program still gets a line to retry with
    std::string words;  // part of the message
  };
  const uint16_t closed = peers::free_port();
  // Rows with false have a malformed name or an unusable device, so no line is made. Rows with
  // true are well formed but cannot connect now, so a line is returned for a later try. The last
  // row names no port and its message shows 23, the telnet default.
  const Case cases[] = {
      {"modem9", false, "unknown line \"modem9\""},
      {"serial:/dev/ttyS0", false, "unknown line"},
      {"/dev/tty-tarnwick-none", false, "cannot open /dev/tty-tarnwick-none: No such file or directory"},
      {"/etc/hostname", false, "not a terminal device"},
      {"tcp:127.0.0.1", false, "tcp:host:port"},
      {"tcp:127.0.0.1:99999", false, "tcp:host:port"},
      {"telnet:", false, "telnet:host[:port]"},
      {"exec:  ", false, "exec: expects a command"},
      {"tcp:127.0.0.1:" + std::to_string(closed), true, "Connection refused"},
      {"telnet:127.0.0.1:" + std::to_string(closed), true, "Connection refused"},
      {"tcp:no.such.host.invalid:23", true, "no.such.host.invalid:23: unknown host"},
      {"telnet:no.such.host.invalid", true, "no.such.host.invalid:23: unknown host"},
  };
  for (const Case& c : cases) {
    std::string error;
    auto line = open_line(c.text, "", error);
    EXPECT_EQ(line != nullptr, c.line_made) << c.text;
    EXPECT_NE(error.find(c.words), std::string::npos) << c.text << ": " << error;
    if (line) {
      EXPECT_FALSE(line->carrier()) << c.text;
      // Told once, the same way, and with the way back.
      EXPECT_EQ(line->status(), error + std::string(kReconnectHint)) << c.text;
    }
  }
}

TEST(OpenLine, AFailedReconnectTellsItsCause) {
  TcpServer server;
  std::string error;
  auto line = open_line("tcp:" + server.address(), "", error);
  ASSERT_TRUE(server.accept(kWaitMs));
  line->set_dtr(false);
  // A hangup the program asked for is no failure, so the status stays empty.
  EXPECT_EQ(line->status(), "");
  // Closing the listener makes the next connect to the same port fail, while the line keeps the
  // address it was opened with.
  server.stop_listening();
  line->set_dtr(true);
  LineDriver d(*line);
  // set_dtr only starts the reconnect; the refusal may show up only once the line is serviced.
  EXPECT_TRUE(d.run_until([&](const std::string&) { return !line->status().empty(); }, kWaitMs));
  EXPECT_EQ(line->status(), server.address() + ": Connection refused" + std::string(kReconnectHint));
}

}  // namespace
}  // namespace tw
