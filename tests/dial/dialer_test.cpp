// The dial sequence against a scripted modem on the simulated line.
#include "dial/dialer.h"

#include <gtest/gtest.h>

#include "core/program.h"
#include "dial/dial_rig.h"
#include "platform/sim/sim_processes.h"

namespace tw {
namespace {

using test::DialRig;

// One host with the given numbers; its login part says hello.
std::string one_host(std::string_view numbers) {
  // The entry line holds name, speed and numbers, several numbers being separated by blanks; the
  // lines after # are the batch that runs once connected.
  return "Book,2400\n\nHost,2400," + std::string(numbers) + "\n;comment\n#\nsendln \"hello\"\n";
}

TEST(Dialer, BusyThenConnectOnTheSecondNumberRunsTheLoginPart) {
  DialRig r;
  r.book(one_host("111 222"));
  // The script is laid down in full before dial(), which returns only after the login part. ATZ
  // comes from the rig's initcmd "Z".
  r.line.expect("ATZ\r").reply("ATZ\r\r\nOK\r\n");
  r.line.expect("ATD111\r").reply("ATD111\r\r\nBUSY\r\n");
  // A busy first number leads straight to the second, with no new ATZ between them.
  r.line.expect("ATD222\r").reply("ATD222\r\r\nCONNECT 2400\r\n").carrier(true);
  r.line.expect("hello\r");
  EXPECT_EQ(r.p.dialer.dial(0), 0);
  EXPECT_TRUE(r.line.script_done());
  EXPECT_NE(r.screen().find("Dial to 'Host', 2400 bps"), std::string::npos) << r.screen();
  EXPECT_NE(r.screen().find("CONNECT 2400"), std::string::npos);
  EXPECT_EQ(r.p.book.entry_name, "Host");
  // Stays on the number that connected, not on the first of the entry.
  EXPECT_EQ(r.p.book.current_number_text(), "222");
}

TEST(Dialer, RedialLimits) {
  struct Case {
    const char* name;
    std::string numbers;
    uint16_t maxdial, nocarrier;
    const char* answer;
    int dials;  // then the dial fails
  };
  // maxdial counts rounds through all numbers, so 2 rounds of 3 numbers make 6 dials. In the last
  // case the second number is not tried, although nothing but the answer stops it.
  const Case cases[] = {
      // Three numbers, two cycles: 1 2 3 1 2 3.
      {"maxdial 2 with three numbers", "1 2 3", 2, 0, "BUSY", 6},
      {"maxdial 3 with one number: no third countdown", "1", 3, 0, "BUSY", 3},
      {"nocarrier 1", "1", 0, 1, "NO CARRIER", 1},
      {"a NO other than NO CARRIER ends at once", "1 2", 0, 0, "NO DIALTONE", 1},
  };
  for (const Case& c : cases) {
    DialRig r;
    r.book(one_host(c.numbers));
    r.p.settings.maxdial = c.maxdial;
    r.p.settings.nocarrier = c.nocarrier;
    r.p.settings.busywait = 3;
    r.line.expect("ATZ\r").reply("\r\nOK\r\n");
    // Split in two so that whatever number stands between ATD and the return fits; one script
    // serves all the cases.
    for (int n = 0; n < c.dials; ++n) r.line.expect("ATD").expect("\r").reply(std::string("\r\n") + c.answer + "\r\n");
    EXPECT_EQ(r.p.dialer.dial_one_entry(0), Dialer::kFailed) << c.name;
    EXPECT_EQ(r.sent_count("ATD"), c.dials) << c.name;
    EXPECT_TRUE(r.line.script_done()) << c.name;
  }
}

TEST(Dialer, ModemThatNeverAnswersOk) {
  // No script is set, so the modem stays silent: ATZ goes out three times, and no number is
  // dialled after that.
  DialRig r;
  r.book(one_host("1"));
  EXPECT_EQ(r.p.dialer.dial_one_entry(0), Dialer::kFailed);
  EXPECT_EQ(r.sent_count("ATZ\r"), 3);
  EXPECT_EQ(r.sent_count("ATD"), 0);
  EXPECT_NE(r.screen().find("モデムが初期化できません"), std::string::npos) << r.screen();
}

TEST(Dialer, SlowModemCommandWordSetsAtwait) {
  DialRig r;
  r.book(one_host("1"));
  // Each word becomes a command of its own with AT in front and waits for its own OK: ATX4, then
  // AT&K3.
  r.p.settings.modemcmd = "X4 &K3";
  r.line.expect("ATZ\r").reply("\r\nOK\r\n");
  // The first ATX4 gets no answer and is sent again; this retry is what leaves atwait at 1000
  // below.
  r.line.expect("ATX4\r").after(3500).expect("ATX4\r").reply("\r\nOK\r\n");
  r.line.expect("AT&K3\r").reply("\r\nOK\r\n");
  r.line.expect("ATD1\r").reply("\r\nCONNECT 2400\r\n").carrier(true);
  EXPECT_EQ(r.p.dialer.dial_one_entry(0), Dialer::kConnected);
  EXPECT_EQ(r.p.settings.atwait, 1000);
  EXPECT_TRUE(r.line.script_done());
}

TEST(Dialer, EscDuringTheBusyCountdownCancels) {
  DialRig r;
  r.book(one_host("1"));
  r.p.settings.busywait = 30;
  r.line.expect("ATZ\r").reply("\r\nOK\r\n");
  r.line.expect("ATD1\r").reply("\r\nBUSY\r\n");
  // Ten seconds in, well inside the 30-second countdown that BUSY starts.
  r.type_at(10000, "\x1B");
  // A cancelled dial also returns 0, so the outcome is read from the screen and from the entry
  // name, which is back to [NONAME].
  EXPECT_EQ(r.p.dialer.dial(0), 0);
  EXPECT_EQ(r.sent_count("ATD"), 1);
  EXPECT_NE(r.screen().find("ダイアルを中止しました"), std::string::npos) << r.screen();
  EXPECT_EQ(r.p.book.entry_name, "[NONAME]");
  EXPECT_EQ(r.p.book.current_number_text(), "");
  EXPECT_LT(r.m.now_ms(), 30000);  // the countdown did not run out
}

TEST(Dialer, CountdownEndsInARedialAndShowsTheSeconds) {
  DialRig r;
  r.book(one_host("1"));
  r.p.settings.busywait = 3;
  r.line.expect("ATZ\r").reply("\r\nOK\r\n");
  r.line.expect("ATD1\r").reply("\r\nBUSY\r\n");
  r.line.expect("ATD1\r").reply("\r\nCONNECT 2400\r\n").carrier(true);
  // With a single number the redial goes to the same one, and only after the 3 seconds of busywait
  // have passed.
  EXPECT_EQ(r.p.dialer.dial_one_entry(0), Dialer::kConnected);
  EXPECT_GE(r.m.now_ms(), 3000);
  EXPECT_EQ(r.sent_count("ATD1\r"), 2);
}

TEST(Dialer, AnIncomingCallEndsTheBusyCountdown) {
  // Text from the line during the countdown is taken unseen; an 'N' in it
  // (the modem's RING) is a call coming in: the dial ends, no redial.
  struct Case {
    const char* text;
    int result;
    int dials;
    bool said;
  };
  const Case cases[] = {
      {"\r\nRING\r\n", Dialer::kFailed, 1, true},
      {"\r\nOK\r\n", Dialer::kConnected, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DialRig r;
    r.book(one_host("1"));
    r.p.settings.busywait = 30;
    r.line.expect("ATZ\r").reply("\r\nOK\r\n");
    r.line.expect("ATD1\r").reply("\r\nBUSY\r\n").after(5000).reply(c.text);
    r.line.expect("ATD1\r").reply("\r\nCONNECT 2400\r\n").carrier(true);
    EXPECT_EQ(r.p.dialer.dial_one_entry(0), c.result);
    EXPECT_EQ(r.sent_count("ATD1\r"), c.dials);
    EXPECT_EQ(r.screen().find("電話がかかってきました") != std::string::npos, c.said) << r.screen();
    EXPECT_EQ(r.screen().find(c.text + 2), std::string::npos) << r.screen();  // not shown
    if (c.said) {
      EXPECT_LT(r.m.now_ms(), 10000);
    }
  }
}

TEST(Dialer, TheDialTimeLimitEndsTheRedialing) {
  // Busy every 30 s: dials at 0, 30.5 and 61 s. A limit of one minute has
  // passed at the third busy answer, two minutes at the fifth; without one
  // maxdial ends it.
  struct Case {
    int minutes;
    int dials;
  };
  for (const Case c : {Case{1, 3}, Case{2, 5}, Case{0, 8}}) {
    SCOPED_TRACE(c.minutes);
    DialRig r;
    r.book(one_host("1"));
    r.p.settings.busywait = 30;
    r.p.settings.maxdial = 8;
    if (c.minutes > 0) r.p.dialer.set_dial_time_limit(c.minutes);
    r.line.expect("ATZ\r").reply("\r\nOK\r\n");
    for (int n = 0; n < 10; ++n) r.line.expect("ATD1\r").reply("\r\nBUSY\r\n");
    EXPECT_EQ(r.p.dialer.dial_one_entry(0), Dialer::kFailed);
    EXPECT_EQ(r.sent_count("ATD1\r"), c.dials);
  }
}

TEST(Dialer, RingingIsReadPastAndOkDialsAgain) {
  struct Case {
    const char* answer;
    int dials;
  };
  for (const Case c : {Case{"RINGING", 1}, Case{"OK", 2}}) {
    SCOPED_TRACE(c.answer);
    DialRig r;
    r.book(one_host("1"));
    r.line.expect("ATZ\r").reply("\r\nOK\r\n");
    r.line.expect("ATD1\r").reply(std::string("\r\n") + c.answer + "\r\n").after(2000);
    if (c.dials == 2) r.line.expect("ATD1\r");
    r.line.reply("\r\nCONNECT 2400\r\n").carrier(true);
    r.line.expect("hello\r");
    EXPECT_EQ(r.p.dialer.dial_one_entry(0), Dialer::kConnected);
    EXPECT_EQ(r.sent_count("ATD1\r"), c.dials);
    EXPECT_TRUE(r.line.script_done());
  }
}

TEST(Dialer, NonStopGoesOnToTheNextHostOnceTheCallIsOver) {
  // Two hosts in the list; the first answers and its login part ends. In
  // non-stop mode the second is dialled when the first has hung up.
  struct Case {
    bool nostop;
    bool hang_up;
    bool second_dialled;
  };
  const Case cases[] = {
      {true, true, true},
      {true, false, false},  // still connected: the user has the line
      {false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nostop << c.hang_up);
    DialRig r;
    r.book("Book,2400\n\nOne,2400,1\n#\nsendln one\nwait \"bye\",5\n\nTwo,2400,2\n#\nsendln two\n");
    r.p.settings.nostop = c.nostop;
    for (int i : {0, 1}) r.p.book_menu.list.add(i);
    r.line.expect("ATZ\r").reply("\r\nOK\r\n");
    r.line.expect("ATD1\r").reply("\r\nCONNECT 2400\r\n").carrier(true);
    r.line.expect("one\r").reply("bye\r\n");
    if (c.hang_up) r.line.carrier(false);
    r.line.expect("ATZ\r").reply("\r\nOK\r\n");
    r.line.expect("ATD2\r").reply("\r\nCONNECT 2400\r\n").carrier(true);
    r.line.expect("two\r");
    r.p.dialer.dial(-1);
    EXPECT_EQ(r.sent_count("ATD2\r"), c.second_dialled ? 1 : 0);
    EXPECT_EQ(r.line.script_done(), c.second_dialled);
    EXPECT_EQ(r.p.book_menu.list.size(), c.second_dialled ? 0u : 1u);
  }
}

TEST(Dialer, MultiDialListOfThreeWhereTheSecondConnects) {
  DialRig r;
  r.book("Book,2400\n\nOne,2400,1\n#\nsendln one\n\nTwo,2400,2\n#\nsendln two\n\nThree,2400,3\n#\nsendln three\n");
  // The list holds entry indexes; dial(-1) below works through it instead of one entry.
  for (int i : {0, 1, 2}) r.p.book_menu.list.add(i);
  r.line.expect("ATZ\r").reply("\r\nOK\r\n");
  r.line.expect("ATD1\r").reply("\r\nBUSY\r\n");
  // Unlike a second number of one host, the next host in the list gets the set-up command again.
  r.line.expect("ATZ\r").reply("\r\nOK\r\n");
  r.line.expect("ATD2\r").reply("\r\nCONNECT 2400\r\n").carrier(true);
  r.line.expect("two\r");
  r.p.dialer.dial(-1);
  EXPECT_TRUE(r.line.script_done());
  EXPECT_EQ(r.sent_count("ATD3"), 0);
  std::vector<int> left;
  for (const DialRecord* rec : r.p.book_menu.list.in_order()) left.push_back(rec->index);
  // The connected entry 1 has left the list, and the busy entry 0 has moved behind entry 2, which
  // was not tried yet.
  EXPECT_EQ(left, (std::vector<int>{2, 0}));
  EXPECT_EQ(r.p.book.entry_name, "Two");
}

TEST(Dialer, SetModeSendsNoAtAndWaitsForVal) {
  DialRig r;
  r.book(one_host("0120"));
  r.p.settings.initcmd = "SET";
  // In this mode both the set-up command and the dial go out bare, as SET and D0120, and VAL takes
  // the place of OK.
  r.p.dialer.no_at_mode = true;
  r.line.expect("SET\r").reply("\r\nVAL\r\n");
  r.line.expect("D0120\r").reply("\r\nCONNECT 2400\r\n").carrier(true);
  EXPECT_EQ(r.p.dialer.dial_one_entry(0), Dialer::kConnected);
  EXPECT_EQ(r.sent_count("AT"), 0);
}

TEST(Dialer, TncAndPresentCarrierLogInWithoutDialing) {
  DialRig r;
  // TNC in place of a number means there is nothing to dial: the login part runs at once, and the
  // screen says "Call to" instead of "Dial to".
  r.book("Book,2400\n\nLocal,9600,TNC\n#\nsendln local\n");
  r.line.expect("local\r");
  EXPECT_EQ(r.p.dialer.dial_one_entry(0), Dialer::kConnected);
  EXPECT_NE(r.screen().find("Call to 'Local', 9600 bps"), std::string::npos);
  EXPECT_EQ(r.sent_count("AT"), 0);

  // A fresh program for the second way in: a carrier that is already up before the call skips
  // set-up and dialing, and the screen says "Login :".
  DialRig c;
  c.book(one_host("1"));
  c.line.set_carrier(true);
  c.line.expect("hello\r");
  EXPECT_EQ(c.p.dialer.dial_one_entry(0), Dialer::kConnected);
  EXPECT_NE(c.screen().find("Login : 'Host', 2400 bps"), std::string::npos);
  EXPECT_EQ(c.sent_count("AT"), 0);
}

TEST(Dialer, MissingPhoneBookOrEntryFails) {
  DialRig r;
  // The rig writes no phone book by itself, so this first call finds no file.
  EXPECT_EQ(r.p.dialer.dial_one_entry(0), Dialer::kFailed);
  EXPECT_NE(r.screen().find("電話帳ファイル QXV.DAT がありません"), std::string::npos);
  r.book(one_host("1"));
  // The book now has only entry 0, so index 5 lies past its end; the call fails before anything
  // reaches the modem.
  EXPECT_EQ(r.p.dialer.dial_one_entry(5), Dialer::kFailed);
  EXPECT_EQ(r.sent_count("AT"), 0);
}

// The menu's E and L: the dial opens the editor on the phone book (at the
// entry's line when jump is set) or on the log, through the command menu's E
// typed ahead; a path is typed as it is, a quote in it too. Nothing is dialed.
TEST(Dialer, EditAndLogViewRequestsOpenTheEditor) {
  const struct {
    MenuChoice::Then then;
    int entry;  // the line number of the entry for E, the index for L
    std::string dir, jump;
    std::vector<std::string> args;
  } cases[] = {
      {MenuChoice::Then::kEdit, 9, "", "", {"QXV.DAT"}},
      {MenuChoice::Then::kEdit, 9, "qx/", " +", {"qx/QXV.DAT", "+9"}},
      {MenuChoice::Then::kEdit, 9, "o'neil/", "", {"o'neil/QXV.DAT"}},
      {MenuChoice::Then::kLogView, 0, "", "", {"1261220.LOG"}},  // the day's log
  };
  for (const auto& c : cases) {
    DialRig r;
    SimProcesses procs{r.host};
    r.m.use_processes(procs);
    r.book(one_host("1"));
    r.p.state.program_dir = c.dir;
    r.p.settings.jump = c.jump;
    r.p.settings.editot = "+vi";
    r.host.type("\r");
    EXPECT_EQ(r.p.dialer.dial_one_entry(MenuChoice{c.entry, c.then}), Dialer::kCancelled) << c.dir;
    ASSERT_EQ(procs.requests.size(), 1u) << c.dir;
    EXPECT_EQ(procs.requests[0].name, "vi");
    EXPECT_EQ(procs.requests[0].args, c.args) << c.dir;
    EXPECT_EQ(r.sent_count("AT"), 0);
  }
}

}  // namespace
}  // namespace tw
