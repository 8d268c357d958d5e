// Background redialing against a scripted modem on virtual time: the state
// machine driven by the receive and retrace vectors, the indicator, the
// buzzer, the list mode, the menu stopping it, and the terminal meanwhile.
#include "dial/background_redial.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/program.h"
#include "dial/dial_rig.h"
#include "platform/sim/sim_host.h"

namespace tw {
namespace {

using test::DialRig;
using State = BackgroundRedial::State;

constexpr char kStopped[] = "バックグラウンド・リダイアリングを解除しました";

struct BgRig : DialRig {
  BackgroundRedial& bg = p.bg_redial;

  BgRig() {
    p.settings.busywait = 30;
    p.settings.bgauto = 0;
    line.expect("ATZ\r").reply("ATZ\r\r\nOK\r\n");  // the modem's set-up before the start
  }
  // What the D key and the dial that follows it do for entry 0, or for the list.
  void start(bool list = false) {
    p.dialer.dial(MenuChoice{list ? p.book_menu.list.head().index : 0, MenuChoice::Then::kBackground});
    ASSERT_TRUE(bg.active());
  }
  // Lets ms of virtual time pass in steps of 100 ms; the times (ms from now)
  // at which text went out to the line.
  std::vector<int64_t> times_sent(std::string_view text, int64_t ms) {
    std::vector<int64_t> at;
    const int64_t from = m.now_ms();
    int seen = sent_count(text);
    while (m.now_ms() - from < ms) {
      m.delay_ms(100);
      for (const int now = sent_count(text); seen < now; ++seen) at.push_back(m.now_ms() - from);
    }
    return at;
  }
  char cell() const { return static_cast<char>(m.vram.ch(0, 24, 79) & 0xFF); }
};

// One host with the given numbers; its login part says hello.
std::string one_host(std::string_view numbers) {
  return "Book,2400\n\nHost,2400," + std::string(numbers) + "\n#\nsendln \"hello\"\n";
}

TEST(BackgroundRedial, BusyThreeTimesThenConnectWhileTheUserTypes) {
  BgRig r;
  r.book(one_host("111"));
  for (int i = 0; i < 3; ++i) r.line.expect("ATD111\r").reply("ATD111\r\r\nBUSY\r\n");
  r.line.expect("ATD111\r").reply("ATD111\r\r\nCONNECT 2400\r\n").carrier(true);
  r.start();
  EXPECT_EQ(r.cell(), 'D');
  r.p.settings.bgauto = 1;
  r.type_at(r.m.now_ms() + 5000, "typed");
  r.type_at(r.m.now_ms() + 45000, "more");
  const int64_t start = r.m.now_ms();
  // The terminal takes the keys and shows no modem answer; once connected it
  // hands the line to the menu's A command.
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kTypedAhead);
  const int64_t took = r.m.now_ms() - start;
  EXPECT_GE(took, 90000);
  EXPECT_LE(took, 93000);
  EXPECT_TRUE(r.line.script_done());
  EXPECT_EQ(r.sent_count("ATD111\r"), 4);
  EXPECT_NE(r.line.sent().find("typed"), std::string::npos);
  EXPECT_NE(r.line.sent().find("more"), std::string::npos);
  EXPECT_EQ(r.screen().find("BUSY"), std::string::npos) << r.screen();
  EXPECT_EQ(r.cell(), 'C');
  // The menu's A command: the menu stops the background work and the entry logs in.
  r.line.expect("hello\r");
  r.p.menu.command_menu(0);
  EXPECT_FALSE(r.bg.active());
  EXPECT_TRUE(r.line.script_done());
  EXPECT_EQ(r.cell(), ' ');
}

TEST(BackgroundRedial, SingleHostRedialsEveryBusywaitWithoutLimit) {
  BgRig r;
  r.book(one_host("111"));
  r.p.settings.maxdial = 2;  // not for background redialing
  r.p.settings.nocarrier = 1;
  for (int i = 0; i < 6; ++i) r.line.expect("ATD111\r").reply(i % 2 ? "\r\nNO CARRIER\r\n" : "\r\nBUSY\r\n");
  r.start();
  const auto at = r.times_sent("ATD111\r", 160000);
  ASSERT_EQ(at.size(), 6u);
  EXPECT_LE(at[0], 1100);  // at once
  for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 30000, 100) << i;
  EXPECT_EQ(r.cell(), 'B');
  EXPECT_EQ(r.bg.state(), BackgroundRedial::kWaitToDial);
}

TEST(BackgroundRedial, AnswersAfterDialing) {
  struct Case {
    const char* answer;
    char letter;
    State state;
    int64_t next_dial_ms;  // -1: no other dial
    bool clicks;
  };
  const Case cases[] = {
      {"\r\nRINGING\r\n", 'R', BackgroundRedial::kDialled, -1, false},
      {"\r\nERROR\r\n", 'E', BackgroundRedial::kDone, -1, true},
      {"\r\nNO DIALTONE\r\n", 'E', BackgroundRedial::kDone, -1, true},
      // A line without a result word: the next attempt a minute later.
      {"\r\nDIALING...\r\n", 'A', BackgroundRedial::kUnexpected, 60000, false},
      {"\r\nVOICE\r\n", 'B', BackgroundRedial::kWaitToDial, 30000, false},
  };
  for (const Case& c : cases) {
    BgRig r;
    r.book(one_host("5"));
    r.line.expect("ATD5\r").reply(c.answer);
    r.start();
    r.times_sent("ATD5\r", 1100);
    EXPECT_EQ(r.cell(), c.letter) << c.answer;
    EXPECT_EQ(r.bg.state(), c.state) << c.answer;
    const int beeps = r.host.beeps;
    const auto at = r.times_sent("ATD5\r", 61500);
    if (c.next_dial_ms < 0) {
      EXPECT_TRUE(at.empty()) << c.answer;
    } else {
      ASSERT_FALSE(at.empty()) << c.answer;
      EXPECT_NEAR(at[0], c.next_dial_ms, 1000) << c.answer;
    }
    // Done: one click a second, the buzzer off between.
    EXPECT_EQ(r.host.beeps - beeps, c.clicks ? 61 : 0) << c.answer;
    EXPECT_FALSE(r.m.serial.buzzer_on()) << c.answer;
  }
}

TEST(BackgroundRedial, ConnectClicksUntilTheMenuAndTheCallKeepsItsSeconds) {
  BgRig r;
  r.book(one_host("7"));
  r.line.expect("ATD7\r").reply("\r\nCONNECT 2400\r\nlogin: ").after(100).carrier(true);
  r.start();
  r.times_sent("ATD7\r", 1100);
  const int beeps = r.host.beeps, seconds = r.bg.connected_seconds();
  r.m.delay_ms(10000);
  EXPECT_EQ(r.host.beeps - beeps, 10);
  const int connected = r.bg.connected_seconds();
  EXPECT_EQ(connected - seconds, 10);
  EXPECT_EQ(connected, r.host.beeps);
  // What the host sent after CONNECT waits in the ring for the terminal.
  EXPECT_EQ(r.p.serial.ring().waiting(), 7u);
  const int64_t now = r.m.epoch_seconds();
  EXPECT_EQ(r.p.book_menu.menu().entry, 0);
  EXPECT_EQ(r.p.access.logon_time(), now - r.p.settings.lag - connected);
  EXPECT_EQ(r.bg.connected_seconds(), 0);
  r.m.delay_ms(3000);
  EXPECT_EQ(r.host.beeps - beeps, 10);
  EXPECT_EQ(r.cell(), ' ');
}

TEST(BackgroundRedial, ModemThatStopsAnsweringKeepsDialingUntilTheMenu) {
  BgRig r;
  r.book(one_host("9"));
  r.start();
  r.times_sent("ATD9\r", 600000);
  EXPECT_EQ(r.sent_count("ATD9\r"), 1);
  EXPECT_EQ(r.cell(), 'D');
  r.line.clear_sent();
  EXPECT_EQ(r.p.book_menu.menu().entry, -1);
  EXPECT_NE(r.screen().find(kStopped), std::string::npos) << r.screen();
  EXPECT_EQ(r.line.sent(), "\r");
  EXPECT_EQ(r.cell(), ' ');
}

TEST(BackgroundRedial, ListOfTwoHostsInTurnThenTheFirstConnects) {
  BgRig r;
  r.book("Book,2400\n\nOne,1200,1\n#\nsendln one\n\nTwo,4800,2 3\n#\nsendln two\n");
  r.p.settings.modemcmd = "&K3";
  for (int i : {0, 1}) r.p.book_menu.list.add(i);
  for (int round = 0; round < 2; ++round) {
    r.line.expect("AT&K3\r").reply("AT&K3\r\r\nOK\r\n");
    r.line.expect("ATD1\r").reply(round ? "\r\nCONNECT 1200\r\n" : "\r\nBUSY\r\n");
    if (round) break;
    r.line.expect("AT&K3\r").reply("\r\nOK\r\n").expect("ATD2\r").reply("\r\nBUSY\r\n");
    r.line.expect("ATD3\r").reply("\r\nNO CARRIER\r\n");
  }
  r.line.carrier(true);
  r.start(true);
  const auto commands = r.times_sent("AT&K3\r", 20000);
  EXPECT_TRUE(r.line.script_done());
  // Each host is set up 2 seconds after the last one was busy, and dialled 2
  // seconds after its OK; the second host's other number comes 2 seconds on.
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_LE(commands[0], 1100);
  EXPECT_NEAR(commands[1] - commands[0], 4000, 100);
  EXPECT_NEAR(commands[2] - commands[1], 6000, 100);
  EXPECT_EQ(r.cell(), 'C');
  EXPECT_EQ(r.bg.connected_host(), 0);
  EXPECT_EQ(r.p.settings.speed, 1200u);
  // The menu takes the connected host off the list and gives it back.
  EXPECT_EQ(r.p.book_menu.menu().entry, 0);
  ASSERT_EQ(r.p.book_menu.list.size(), 1u);
  EXPECT_EQ(r.p.book_menu.list.head().index, 1);
}

TEST(BackgroundRedial, MenuDuringEachStateStopsIt) {
  struct Case {
    State state;
    bool list;
    const char* answer;  // to the dial
    bool carrier;
  };
  const Case cases[] = {
      {BackgroundRedial::kNextHost, true, "\r\nBUSY\r\n", false},
      {BackgroundRedial::kCommandSent, true, nullptr, false},
      {BackgroundRedial::kWaitToDial, false, "\r\nBUSY\r\n", false},
      {BackgroundRedial::kDialled, false, nullptr, false},
      {BackgroundRedial::kUnexpected, false, "\r\nhm\r\n", false},
      {BackgroundRedial::kDone, false, "\r\nERROR\r\n", false},
      {BackgroundRedial::kDone, false, "\r\nCONNECT\r\n", true},
  };
  for (const Case& c : cases) {
    BgRig r;
    r.book("Book,2400\n\nOne,2400,1\n#\n\nTwo,2400,2\n#\n");
    if (c.list) {
      r.p.book_menu.list.add(0);
      r.p.book_menu.list.add(1);
      r.line.expect("AT\r");
      if (c.answer) r.line.reply("\r\nOK\r\n").expect("ATD1\r").reply(c.answer);
    } else {
      r.line.expect("ATD1\r");
      if (c.answer) r.line.reply(c.answer);
      if (c.carrier) r.line.carrier(true);
    }
    r.start(c.list);
    for (int i = 0; i < 100 && (r.bg.state() != c.state || !r.line.script_done()); ++i) r.m.delay_ms(100);
    ASSERT_EQ(r.bg.state(), c.state) << int{c.state};
    const int sent = r.sent_count("AT");
    EXPECT_EQ(r.p.book_menu.menu().entry, c.carrier ? 0 : -1) << int{c.state};
    EXPECT_FALSE(r.bg.active());
    EXPECT_EQ(r.screen().find(kStopped) != std::string::npos, !c.carrier) << int{c.state};
    EXPECT_EQ(r.cell(), ' ');
    EXPECT_FALSE(r.m.vectors.vsync);
    // Nothing dials any more, and received bytes reach the terminal's ring again.
    r.line.feed("xy");
    r.m.delay_ms(120000);
    EXPECT_EQ(r.sent_count("AT"), sent) << int{c.state};
    EXPECT_GE(r.p.serial.ring().waiting(), 2u) << int{c.state};
  }
}

TEST(BackgroundRedial, StartWithTheCarrierPresentChangesNothing) {
  BgRig r;
  r.line.set_carrier(true);
  EXPECT_EQ(r.bg.start(false), 0);
  EXPECT_FALSE(r.bg.active());
  EXPECT_FALSE(r.m.vectors.vsync);
  EXPECT_NE(r.screen().find("回線が既につながっています"), std::string::npos) << r.screen();
  r.m.delay_ms(5000);
  EXPECT_EQ(r.line.sent(), "");
}

}  // namespace
}  // namespace tw
