// The built-in modem against TCP servers on 127.0.0.1.
#include "platform/linux/lines/modem_line.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "lines/real_peers.h"
#include "platform/linux/lines/modem_directory.h"
#include "platform/linux/lines/line_factory.h"

namespace tw {
namespace {

using peers::LineDriver;
using peers::TcpServer;

// Plays the user at the built-in modem: types command lines, compares the result words, and passes
// data over calls to local TCP servers or to programs named by exec: entries. Bytes go through a
// LineDriver, which services the modem and gathers its output, while the test holds the host's end
// of a TCP call. Registers, echo and call state carry over from one command to the next within a
// test, so the order of commands matters. Directory tests write the number file into a temporary
// folder, then either dial a number from it or open a line there and inspect the error text.
constexpr int kWaitMs = 5000;

// Member order matters: the modem takes the folder's path and the driver takes a reference to the
// modem, so each must be built after the one it uses. The format's 2400 is the speed that
// connect() expects in the CONNECT word.
struct ModemRig {
  test::TempDir dir;
  ModemLine modem{dir.path()};
  LineDriver d{modem};
  ModemRig() {
    modem.set_format(LineFormat{2400, 8, 'N', 1});
    modem.set_dtr(true);
  }
  // Sends a command line and waits for the result word that ends it.
  bool command(const std::string& line, const std::string& result) {
    // The mark goes before the send, so a result word left from an earlier command cannot satisfy
    // the wait.
    d.mark();
    d.send(line + "\r");
    return d.until_contains(result, kWaitMs);
  }
  bool connect(TcpServer& server) {
    // CONNECT may come before accept() is called, because the kernel completes the TCP handshake
    // for a listening socket on its own. That lets a single thread dial first and accept
    // afterwards.
    if (!command("ATDT" + server.address(), "CONNECT 2400\r\n")) return false;
    return server.accept(kWaitMs);
  }
};

TEST(ModemCommands, ResultWordsAndRegisters) {
  struct Case {
    const char* line;
    const char* answer;  // what comes back after the command (echo off)
  };
  // The rows run in order on one modem and build on each other: ATV0 turns the following ATJ error
  // into the digit form "4\r", ATV1Q1 silences even its own answer, and ATQ0 brings answers back.
  const Case cases[] = {
      {"AT", "\r\nOK\r\n"},
      {"ATS0=0E0F1M1Q0V1X4", "\r\nOK\r\n"},
      {"ATS7?", "\r\n050\r\n\r\nOK\r\n"},
      {"ATS12=5S12?", "\r\n005\r\n\r\nOK\r\n"},
      {"ATS2?S3?", "\r\n043\r\n\r\n013\r\n\r\nOK\r\n"},
      {"at&c1&d2&k3\\n3%c1+ms=v34", "\r\nOK\r\n"},
      {"ATS300=1", "\r\nERROR\r\n"},
      {"ATX9", "\r\nERROR\r\n"},
      {"ATJ", "\r\nERROR\r\n"},
      {"ATO", "\r\nNO CARRIER\r\n"},
      {"ATV0", "0\r"},
      {"ATJ", "4\r"},
      {"ATV1Q1", ""},
      {"ATQ0", "\r\nOK\r\n"},
      {"ATZ", "\r\nOK\r\n"},
  };
  ModemRig r;
  // With echo off the rows can be compared exactly, without the typed command in front of the
  // answer.
  ASSERT_TRUE(r.command("ATE0", "OK\r\n"));
  for (const Case& c : cases) {
    r.d.mark();
    r.d.send(std::string(c.line) + "\r");
    // Runs for a fixed 20 ms instead of waiting for a word, so surplus output is caught too and
    // the row that expects silence can be checked.
    r.d.drive(20);
    EXPECT_EQ(r.d.since_mark(), c.answer) << c.line;
  }
  // ATZ brought the echo back.
  r.d.mark();
  r.d.send("AT\r");
  r.d.drive(20);
  // The first CR is the echoed one; the answer's own CR LF follows it.
  EXPECT_EQ(r.d.since_mark(), "AT\r\r\nOK\r\n");
  // A/ repeats the last line without a CR.
  ASSERT_TRUE(r.command("ATS7=9", "OK\r\n"));
  r.d.mark();
  r.d.send("A/");
  r.d.drive(20);
  EXPECT_EQ(r.d.since_mark(), "A/\r\nOK\r\n");
}

TEST(ModemDial, ConnectCarriesDataBothWaysAndHangsUpOnAth) {
  TcpServer server;
  ModemRig r;
  EXPECT_FALSE(r.modem.carrier());
  // S12 is the escape guard time, by modem convention in fiftieths of a second: 5 gives 100 ms,
  // which the 150 ms pauses below exceed.
  ASSERT_TRUE(r.command("ATS12=5", "OK"));
  ASSERT_TRUE(r.connect(server));
  EXPECT_TRUE(r.modem.carrier());
  r.d.mark();
  r.d.send("hello host\r\n");
  EXPECT_EQ(server.receive_until("hello host\r\n", kWaitMs), "hello host\r\n");
  server.send("hello user\r\n");
  EXPECT_TRUE(r.d.until_contains("hello user\r\n", kWaitMs));
  EXPECT_EQ(r.d.since_mark(), "hello user\r\n");

  // +++ after a guard time: command mode with the call kept.
  r.d.drive(150);
  r.d.mark();
  r.d.send("+++");
  EXPECT_TRUE(r.d.until_contains("\r\nOK\r\n", kWaitMs));
  EXPECT_EQ(r.modem.state(), ModemLine::State::kOnlineCommand);
  EXPECT_TRUE(r.modem.carrier());
  server.send("while away");
  r.d.drive(100);
  // An exact comparison, so host data leaking into command mode would fail here.
  EXPECT_EQ(r.d.since_mark(), "\r\nOK\r\n");  // the host's bytes wait for ATO
  ASSERT_TRUE(r.command("ATO", "CONNECT 2400\r\n"));
  EXPECT_TRUE(r.d.until_contains("while away", kWaitMs));
  r.d.send("back");
  // The server's buffer keeps everything since the call began, hence a search and not an equality.
  // It finds "+++back" because the pluses had also gone to the host as data before the escape was
  // recognised.
  EXPECT_NE(server.receive_until("back", kWaitMs).find("+++back"), std::string::npos);

  r.d.drive(150);
  r.d.mark();
  r.d.send("+++");
  ASSERT_TRUE(r.d.until_contains("OK", kWaitMs));
  ASSERT_TRUE(r.command("ATH", "OK"));
  EXPECT_FALSE(r.modem.carrier());
  EXPECT_TRUE(server.sees_close(kWaitMs));
}

TEST(ModemDial, PlusesInsideDataAreNoEscape) {
  TcpServer server;
  ModemRig r;
  ASSERT_TRUE(r.command("ATS12=5", "OK"));
  ASSERT_TRUE(r.connect(server));
  r.d.mark();
  r.d.send("a+++b");  // no guard time before or after
  // Longer than the 100 ms guard time, so an escape recognised late would show in the state and as
  // an OK.
  r.d.drive(300);
  EXPECT_EQ(r.modem.state(), ModemLine::State::kOnline);
  EXPECT_EQ(server.receive_until("a+++b", kWaitMs), "a+++b");
  EXPECT_EQ(r.d.since_mark(), "");
}

TEST(ModemDial, RefusedIsBusy) {
  ModemRig r;
  // The port was bound and closed again, so nothing listens there and the connection is refused at
  // once instead of timing out.
  const uint16_t port = peers::free_port();
  EXPECT_TRUE(r.command("ATDT127.0.0.1:" + std::to_string(port), "\r\nBUSY\r\n"));
  EXPECT_FALSE(r.modem.carrier());
  EXPECT_EQ(r.modem.state(), ModemLine::State::kCommand);
  // X0 cannot tell BUSY: NO CARRIER.
  EXPECT_TRUE(r.command("ATX0DT127.0.0.1:" + std::to_string(port), "\r\nNO CARRIER\r\n"));
}

TEST(ModemDial, ServerClosingGivesNoCarrier) {
  TcpServer server;
  ModemRig r;
  ASSERT_TRUE(r.connect(server));
  server.send("bye\r\n");
  server.close_peer();
  // One unbroken string proves the order: the host's last bytes come first, then the result word
  // with its own leading CR LF.
  EXPECT_TRUE(r.d.until_contains("bye\r\n\r\nNO CARRIER\r\n", kWaitMs));
  EXPECT_FALSE(r.modem.carrier());
  EXPECT_TRUE(r.command("AT", "OK"));  // back in command mode
}

TEST(ModemDial, DtrDropHangsUp) {
  TcpServer server;
  ModemRig r;
  ASSERT_TRUE(r.connect(server));
  r.d.mark();
  r.modem.set_dtr(false);
  // Checked without driving the line in between: carrier must fall inside set_dtr itself, while
  // the result word may follow later.
  EXPECT_FALSE(r.modem.carrier());
  EXPECT_TRUE(server.sees_close(kWaitMs));
  EXPECT_TRUE(r.d.until_contains("NO CARRIER", kWaitMs));
  r.modem.set_dtr(true);
  // &D0: DTR is ignored.
  ASSERT_TRUE(r.command("AT&D0", "OK"));
  TcpServer second;
  ASSERT_TRUE(r.connect(second));
  r.modem.set_dtr(false);
  // Gives the modem time to act on the dropped DTR, so that the carrier check after it means
  // something.
  r.d.drive(50);
  EXPECT_TRUE(r.modem.carrier());
}

TEST(ModemDial, NumbersComeFromTheModemDirectory) {
  TcpServer server;
  ModemRig r;
  r.dir.file("qxmodem.dir", "# the test's host\n03-1234-5678  " + server.address() +
                                "   # a comment\n\n0120 999 999 127.0.0.1\n");
  // The punctuation differs from the entry's 03-1234-5678, yet both come down to the digits
  // 0312345678. The file was written after the modem was built, so its entries must be picked up
  // later than construction.
  ASSERT_TRUE(r.command("ATDT(03) 1234,5678", "CONNECT 2400"));
  EXPECT_TRUE(server.accept(kWaitMs));
  // Dropping and raising DTR ends the first call, which puts the modem back in command mode for
  // the next dial.
  r.modem.set_dtr(false);
  r.modem.set_dtr(true);
  ASSERT_TRUE(r.command("ATDT 555", "NO CARRIER"));  // nobody at that number
}

TEST(ModemDial, NoAnswerWithinS7Seconds) {
  // A listener with a full queue lets SYNs go unanswered.
  TcpServer server(0);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server.port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(fd);
  }
  // The first has taken the queue's one place: the others' SYNs go unanswered.
  pollfd first{fillers[0], POLLOUT, 0};
  ASSERT_EQ(::poll(&first, 1, kWaitMs), 1);
  ModemRig r;
  const int64_t t0 = mono_ms();
  EXPECT_TRUE(r.command("ATS7=1DT" + server.address(), "NO ANSWER"));
  EXPECT_GE(mono_ms() - t0, 900);
  for (int fd : fillers) ::close(fd);
}

TEST(ModemDial, AKeyWhileDialingGivesUp) {
  TcpServer server(0);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server.port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(fd);
  }
  ModemRig r;
  r.d.send("ATDT" + server.address() + "\r");
  r.d.drive(100);
  // S7 is not set here, and its default of 50 seconds is far beyond kWaitMs, so the result word
  // below comes from the key and not from a timeout.
  EXPECT_EQ(r.modem.state(), ModemLine::State::kDialing);
  r.d.mark();
  r.d.send("x");
  EXPECT_TRUE(r.d.until_contains("\r\nNO CARRIER\r\n", kWaitMs));
  EXPECT_EQ(r.modem.state(), ModemLine::State::kCommand);
  for (int fd : fillers) ::close(fd);
}

TEST(ModemDial, MalformedDirectoryIsReportedWhenTheLineIsMade) {
  test::TempDir dir;
  dir.file("QXMODEM.DIR", "123 127.0.0.1:23\nlonely\n456 host:99999\nabc host\n789 telnet:host:2323\n");
  std::string error;
  auto line = open_line("modem", dir.path(), error);
  // Bad entries produce messages but do not stop the line from being made.
  ASSERT_NE(line, nullptr);
  EXPECT_NE(error.find("QXMODEM.DIR line 2"), std::string::npos) << error;
  EXPECT_NE(error.find("QXMODEM.DIR line 3"), std::string::npos) << error;
  EXPECT_NE(error.find("QXMODEM.DIR line 4"), std::string::npos) << error;
  EXPECT_EQ(error.find("line 1"), std::string::npos) << error;
  EXPECT_EQ(error.find("line 5"), std::string::npos) << error;
}

TEST(ModemDial, ADirectoryThatIsNoSaneFileIsNotRead) {
  test::TempDir dir;
  const std::string path = dir / "QXMODEM.DIR";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  std::string error;
  const int64_t t0 = mono_ms();
  auto line = open_line("modem", dir.path(), error);  // a FIFO nobody writes: no hang
  EXPECT_LT(mono_ms() - t0, 1000);
  EXPECT_NE(line, nullptr);
  EXPECT_NE(error.find("QXMODEM.DIR: not a regular file"), std::string::npos) << error;
  ::unlink(path.c_str());

  std::string junk(1 << 20, '\0');
  // A fixed formula gives the same junk on every run: at i = 7 it is 917 + 1 = 918, whose low byte
  // is 0x96. The i / 7 term keeps the pattern from simply repeating every 256 bytes.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  dir.file("QXMODEM.DIR", junk);
  open_line("modem", dir.path(), error);
  EXPECT_NE(error.find("QXMODEM.DIR: too large"), std::string::npos) << error;

  // Binary junk small enough to read: a few messages, the rest counted, no
  // control byte in any of them.
  dir.file("QXMODEM.DIR", junk.substr(0, 8000));
  open_line("modem", dir.path(), error);
  // Newlines stand between messages, so there is one message more than there are newlines.
  size_t messages = 1;
  for (char c : error) {
    if (c == '\n') ++messages;
    else EXPECT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<int>(static_cast<uint8_t>(c));
  }
  // The extra one is the closing message that counts the remaining lines.
  EXPECT_EQ(messages, ModemDirectory::kMaxProblems + 1) << error;
  EXPECT_NE(error.find("more lines not understood"), std::string::npos) << error;
  EXPECT_NE(error.find("\\x"), std::string::npos) << error;
}

TEST(ModemDial, TelnetOnlyWhereItIsNamed) {
  // The host sends what a telnet host might; on a raw call every byte stays
  // as it is in both directions.
  const std::string bytes("\xFF\xFF\xFF\xFB\x01\r\0A\r", 9);
  struct Case {
    std::string entry;  // the directory's target; %p is the server's port
    bool telnet;
  };
  for (const Case& c : {Case{"127.0.0.1:%p", false}, Case{"telnet:127.0.0.1:%p", true}}) {
    TcpServer server;
    ModemRig r;
    std::string target = c.entry;
    target.replace(target.find("%p"), 2, std::to_string(server.port()));
    r.dir.file("QXMODEM.DIR", "1234 " + target + "\n");
    ASSERT_TRUE(r.command("ATDT1234", "CONNECT 2400\r\n")) << c.entry;
    ASSERT_TRUE(server.accept(kWaitMs));
    r.d.mark();
    server.send(bytes);
    r.d.send(bytes);
    if (c.telnet) {
      EXPECT_TRUE(r.d.until_contains("\xFF\r" "A\r", kWaitMs)) << r.d.since_mark();
      EXPECT_NE(server.receive_until("\xFF\xFD\x01", kWaitMs).find("\xFF\xFD\x01"), std::string::npos);
    } else {
      EXPECT_TRUE(r.d.run_until([&](const std::string&) { return r.d.since_mark().size() >= bytes.size(); }, kWaitMs));
      EXPECT_TRUE(r.d.since_mark() == bytes) << testing::PrintToString(r.d.since_mark());
      EXPECT_TRUE(server.receive_until(bytes, kWaitMs) == bytes);
    }
  }
}

TEST(ModemCommands, SetTurnsOnCommandsWithoutAtAnsweredWithVal) {
  TcpServer server;
  ModemRig r;
  ASSERT_TRUE(r.command("ATE0", "OK\r\n"));
  struct Case {
    const char* line;
    const char* answer;
  };
  // The mode carries from row to row: the same X4 that is ignored in the first row is obeyed as
  // part of a line after SET.
  const Case cases[] = {
      {"X4", ""},                     // before SET a line without AT is no command
      {"SET", "\r\nVAL\r\n"},
      {"S0=0V1X4", "\r\nVAL\r\n"},
      {"S7?", "\r\n050\r\n\r\nVAL\r\n"},
      {"J", "\r\nERROR\r\n"},
      {"AT", "\r\nOK\r\n"},            // AT commands still answer OK
      {"SET", "\r\nVAL\r\n"},
  };
  for (const Case& c : cases) {
    r.d.mark();
    r.d.send(std::string(c.line) + "\r");
    r.d.drive(20);
    EXPECT_EQ(r.d.since_mark(), c.answer) << c.line;
  }
  // A dial without AT: the host's number from the directory.
  r.dir.file("QXMODEM.DIR", "0120-1 " + server.address() + "\n");
  ASSERT_TRUE(r.command("D0120-1", "CONNECT 2400"));
  EXPECT_TRUE(server.accept(kWaitMs));
  r.modem.set_dtr(false);
  // ATZ ends the mode.
  r.modem.set_dtr(true);
  ASSERT_TRUE(r.command("ATZ", "OK"));
  r.d.mark();
  r.d.send("X4\r");
  r.d.drive(20);
  // ATZ restored the echo, so the typed line comes back, but no result word follows it.
  EXPECT_EQ(r.d.since_mark(), "X4\r");
}

TEST(ModemDial, ExecNumberIsAnsweredByAProgramUntilItEnds) {
  ModemRig r;
  r.dir.file("QXMODEM.DIR",
             "0120-7 exec:read a; echo \"got $a\"; sleep 0.1\n"
             "0120-8  exec:no-such-program-here --flag\n"
             "0120-9 exec:\n");
  std::string error;
  // This line is opened only for its messages and dropped at once; the calls below go through the
  // rig's own modem.
  ASSERT_NE(open_line("modem", r.dir.path(), error), nullptr);
  EXPECT_NE(error.find("QXMODEM.DIR line 3"), std::string::npos) << error;
  EXPECT_EQ(error.find("line 1"), std::string::npos) << error;

  ASSERT_TRUE(r.command("ATDT0120-7", "CONNECT 2400\r\n")) << r.d.since_mark();
  EXPECT_TRUE(r.modem.carrier());
  r.d.mark();
  // The shell's read returns at a line end, so the user's CR has to reach the program as one.
  r.d.send("hello\r");
  EXPECT_TRUE(r.d.until_contains("got hello", kWaitMs)) << r.d.since_mark();
  EXPECT_TRUE(r.d.until_contains("\r\nNO CARRIER\r\n", kWaitMs)) << r.d.since_mark();
  EXPECT_FALSE(r.modem.carrier());

  // A program that is not there: said, and no connection.
  ASSERT_TRUE(r.command("ATDT0120-8", "NO CARRIER"));
  // command() marked before dialing, so this text covers the explanation as well as the result
  // word.
  EXPECT_NE(r.d.since_mark().find("no-such-program-here"), std::string::npos) << r.d.since_mark();
  EXPECT_FALSE(r.modem.carrier());
  // A number the directory does not know is said too.
  ASSERT_TRUE(r.command("ATDT0120-5", "NO CARRIER"));
  EXPECT_NE(r.d.since_mark().find("has no host for 0120-5"), std::string::npos) << r.d.since_mark();

  // +++ and ATH hang the program up.
  r.dir.file("QXMODEM.DIR", "0120-7 exec:cat\n");
  // cat runs until its input ends, so unlike the first program it leaves the hangup to the modem.
  ASSERT_TRUE(r.command("ATS12=5DT0120-7", "CONNECT"));
  r.d.drive(150);
  r.d.mark();
  r.d.send("+++");
  ASSERT_TRUE(r.d.until_contains("OK", kWaitMs)) << r.d.since_mark();
  EXPECT_TRUE(r.modem.carrier());
  ASSERT_TRUE(r.command("ATH", "OK"));
  EXPECT_FALSE(r.modem.carrier());
}

}  // namespace
}  // namespace tw
