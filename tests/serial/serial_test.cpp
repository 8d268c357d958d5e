#include "serial/serial.h"

#include <gtest/gtest.h>

#include "console/key_codes.h"
#include "platform/sim/sim_screen.h"
#include "serial/serial_rig.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

// --- speed and line format ---

struct SpeedCase {
  // Picks the timer clock: 0x80 means the 1.9968 MHz one. The divisor is clock / (16 x speed), so
  // 2400 takes 1,996,800 / 38,400 = 52 there and 2,457,600 / 38,400 = 64 with the bit clear.
  uint8_t timer_bit;
  uint32_t asked;
  uint32_t speed;    // what `speed` becomes
  uint16_t divisor;  // what the 8253 gets
  uint32_t runs_at;  // the USART's real rate
};

class SpeedTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedTest, NormalisesAndProgramsTheTimer) {
  const SpeedCase c = GetParam();
  SerialRig r;
  r.m.bios.timer_bit = c.timer_bit;
  r.s.rs_set_speed(c.asked);
  EXPECT_EQ(r.p.settings.speed, c.speed);
  EXPECT_EQ(r.m.serial.divisor(), c.divisor);
  EXPECT_EQ(r.m.serial.rate(), c.runs_at);
  EXPECT_EQ(r.line.format().speed, c.runs_at);
}

// Speeds between the accepted ones fall to the next lower step of 75 x 2^n: 2000 gives 1200, 57601
// gives 38400 and 100000 gives 76800. There is no step below 75, so 0 gives 75.
INSTANTIATE_TEST_SUITE_P(
    Timers, SpeedTest,
    ::testing::Values(SpeedCase{0x00, 2000, 1200, 128, 1200}, SpeedCase{0x00, 9600, 9600, 16, 9600},
                      SpeedCase{0x00, 2400, 2400, 64, 2400}, SpeedCase{0x80, 2400, 2400, 52, 2400},
                      SpeedCase{0x00, 38400, 38400, 4, 38400},
                      // The 1.9968 MHz timer cannot go above 9600: the value stays.
                      SpeedCase{0x80, 38400, 38400, 13, 9600},
                      SpeedCase{0x00, 100, 75, 2048, 75}, SpeedCase{0x00, 0, 75, 2048, 75},
                      // Today's standard rates reach the line as given, on either timer; the
                      // rule stays for the values between and above them.
                      SpeedCase{0x00, 57600, 57600, 4, 57600}, SpeedCase{0x00, 115200, 115200, 2, 115200},
                      SpeedCase{0x80, 115200, 115200, 13, 115200}, SpeedCase{0x00, 230400, 230400, 1, 230400},
                      SpeedCase{0x00, 100000, 76800, 2, 76800}, SpeedCase{0x00, 57601, 38400, 4, 38400}));

struct ModeCase {
  const char* rsmode;
  // From the top bits down: stop bits, parity, data bits, clock factor. 0xBA is 10 11 10 10, that
  // is stop code 2, even parity, 7 bits and a 16-fold clock.
  uint8_t mode_byte;
  bool flow, xon, shift;
  LineFormat format;
};

class RsModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(RsModeTest, SetupWritesTheModeByte) {
  const ModeCase c = GetParam();
  SerialRig r(c.rsmode);
  EXPECT_EQ(r.m.serial.mode(), c.mode_byte);
  EXPECT_EQ(r.s.xon_mode(), c.xon);
  EXPECT_EQ(r.s.shift_mode(), c.shift);
  EXPECT_EQ(r.line.format().data_bits, c.format.data_bits);
  EXPECT_EQ(r.line.format().parity, c.format.parity);
  // One and a half stop bits reach the line as 2, the same as stop code 3.
  EXPECT_EQ(r.line.format().stop_bits, c.format.stop_bits);
  // Set-up leaves the USART transmitting and receiving with DTR and RTS up.
  EXPECT_EQ(r.m.serial.command(), 0x37);
  EXPECT_FALSE(r.m.serial.irq4_masked());
  EXPECT_EQ(r.m.serial.pic_priority(), 0xC3);
}

// Letters missing at the end take their defaults: N8 must act as N81RN.
INSTANTIATE_TEST_SUITE_P(
    Modes, RsModeTest,
    ::testing::Values(
        // even parity, 7 bits, one and a half stop bits (code 2), XON/XOFF, shift mode
        ModeCase{"E72XS", 0xBA, true, true, true, {2400, 7, 'E', 2}},
        ModeCase{"N81RN", 0x6E, true, false, false, {2400, 8, 'N', 1}},
        ModeCase{"O83NN", 0xDE, false, false, false, {2400, 8, 'O', 2}},
        ModeCase{"N8", 0x6E, true, false, false, {2400, 8, 'N', 1}}));

// --- receive handlers and flow control ---

TEST(SerialReceive, XonXoffAreSwallowedInXModeAndDataInRMode) {
  struct Case {
    const char* rsmode;
    std::string ring;
    bool tx_allowed_after_xoff;
  };
  // The literal is split because \x13b would be read as one hex number. In X mode the 0x13 stops
  // sending and is not stored; in R mode it is plain data.
  for (const Case& c : {Case{"N81XN", "ab", false}, Case{"N81RN", "a\x13" "b", true}}) {
    SerialRig r(c.rsmode);
    r.line.feed("a\x13" "b");
    r.settle();
    EXPECT_EQ(r.s.tx_allowed(), c.tx_allowed_after_xoff) << c.rsmode;
    r.line.feed("\x11");
    r.settle();
    EXPECT_TRUE(r.s.tx_allowed()) << c.rsmode;
    const std::string expect = std::string(c.rsmode) == "N81XN" ? c.ring : c.ring + "\x11";
    EXPECT_EQ(r.take_all(), expect) << c.rsmode;
  }
}

struct FlowCase {
  size_t read_before;  // bytes through the ring first, so that it wraps
  // The fill is compared with 7680 after every 1025 stored bytes. From an unused ring the seventh
  // check sees 7175 and the eighth 8200; with 6000 bytes already read, the 13th sees 7325 and the
  // 14th 8350.
  size_t stop_at;      // bytes waiting when RTS drops
  size_t resume_at;    // bytes waiting when RTS rises again
};

class RtsFlowTest : public ::testing::TestWithParam<FlowCase> {};

TEST_P(RtsFlowTest, RtsDropsAtTheFillCheckAndRisesAtAQuarter) {
  const FlowCase c = GetParam();
  SerialRig r("N81RN");
  const size_t total = c.read_before + 20000;
  const std::string sent = pattern(total);
  std::string got;
  // Emptying the ring moves its positions but does not restart the count of stored bytes, so after
  // 6000 bytes the next check is 150 away, at 6150.
  if (c.read_before) {
    r.line.feed(sent.substr(0, c.read_before));
    r.settle();
    got = r.take_all();
  }
  r.line.feed(sent.substr(c.read_before));
  r.settle();
  EXPECT_TRUE(r.s.rx_stopped());
  EXPECT_EQ(r.s.ring().waiting(), c.stop_at);
  EXPECT_FALSE(r.line.rts());
  EXPECT_FALSE(r.m.serial.rts());
  EXPECT_EQ(r.s.rts_state(), 0);
  EXPECT_EQ(r.bottom(Serial::kColRts), 'R');
  // Held: more servicing takes nothing from the line.
  const size_t left = r.line.waiting();
  r.m.delay_ms(1000);
  EXPECT_EQ(r.line.waiting(), left);
  EXPECT_EQ(r.s.ring().waiting(), c.stop_at);

  // The byte that brings the ring down to 2560 is taken inside this loop; the inner check holds
  // RTS low until then.
  while (r.s.rx_stopped()) {
    got.push_back(static_cast<char>(r.s.rs_get()));
    if (r.s.rx_stopped()) {
      EXPECT_FALSE(r.line.rts());
    }
  }
  EXPECT_EQ(r.s.ring().waiting(), c.resume_at);
  EXPECT_TRUE(r.line.rts());
  EXPECT_EQ(r.s.rts_state(), 1);
  EXPECT_EQ(r.bottom(Serial::kColRts), ' ');

  // Everything arrives, in order, through as many stops as it takes.
  while (got.size() < total) {
    // Asking rs_available first matters: rs_get on an empty ring would start its wait of twenty
    // seconds.
    if (r.s.rs_available()) got.push_back(static_cast<char>(r.s.rs_get()));
  }
  EXPECT_TRUE(got == sent);
}

INSTANTIATE_TEST_SUITE_P(Fill, RtsFlowTest,
                         ::testing::Values(
                             // 8 × 1025 stored: the first check that sees more than 7680
                             FlowCase{0, 8200, 2560},
                             // wrapped: checks fall at 14 × 1025 stored since the start
                             FlowCase{6000, 8350, 2560}));

TEST(SerialReceive, TheFillCheckCountsOnlyStoredBytesAndSwallowedOnesAreNotStored) {
  SerialRig r("N81XN");
  std::string sent, data;
  for (size_t i = 0; data.size() < 20000; ++i) {
    const char c = static_cast<char>(0x20 + i % 90);
    if (i % 97 == 96) {  // XOFF and XON among the first bytes, then only XON
      // Below 4000 an odd i gives XOFF and an even one XON. The first XOFF is at i = 193, and the
      // last flow-control byte in that range is the XON at i = 3976, so sending ends up allowed.
      sent.push_back(static_cast<char>(i < 4000 && i % 2 ? kXoff : kXon));
      continue;
    }
    sent.push_back(c);
    data.push_back(c);
  }
  r.line.feed(sent);
  r.settle();
  EXPECT_TRUE(r.s.rx_stopped());
  EXPECT_EQ(r.s.ring().waiting(), 8200u);  // 8 x 1025 stored, as without them
  EXPECT_EQ(r.line.sent(), "\x13");
  std::string got;
  while (got.size() < data.size())
    if (r.s.rs_available()) got.push_back(static_cast<char>(r.s.rs_get()));
  EXPECT_TRUE(got == data);
  EXPECT_TRUE(r.s.tx_allowed());
}

TEST(SerialReceive, WithoutFlowControlAFullRingHoldsTheLineAndLosesNothing) {
  SerialRig r("N81NN");
  const std::string sent = pattern(25000);
  r.line.feed(sent);
  r.settle();
  // Without flow control nothing asks the host to stop, so the ring fills to the kSize - 1 bytes
  // it can hold and the rest waits on the line until there is room.
  EXPECT_EQ(r.s.ring().waiting(), RxRing::kSize - 1);
  EXPECT_EQ(r.line.waiting(), sent.size() - (RxRing::kSize - 1));
  EXPECT_TRUE(r.line.rts());  // 'N': RTS is never touched
  std::string got;
  while (got.size() < sent.size())
    if (r.s.rs_available()) got.push_back(static_cast<char>(r.s.rs_get()));
  EXPECT_TRUE(got == sent);
}

TEST(SerialReceive, RsGetGivesUpAfterTwentySeconds) {
  SerialRig r;
  const int64_t t0 = r.m.epoch_seconds();
  EXPECT_EQ(r.s.rs_get(), 0);
  // The clock is read in whole seconds, so the measured time may be up to one second over the
  // limit.
  EXPECT_GT(r.m.epoch_seconds() - t0, Serial::kGiveUpSeconds);
  EXPECT_LE(r.m.epoch_seconds() - t0, Serial::kGiveUpSeconds + 1);
  EXPECT_EQ(r.bottom(Serial::kColGaveUp), 'R');
}

TEST(SerialReceive, RsGetWaitsForAByteThatComes) {
  SerialRig r;
  r.line.after(3000).reply("z");
  EXPECT_EQ(r.s.rs_get(), 'z');
  // The simulated clock stands exactly where the byte arrived, so rs_get returns in the same
  // millisecond.
  EXPECT_EQ(r.m.now_ms(), 3000);
  EXPECT_EQ(r.s.rs_peek(), -1);
  EXPECT_NE(r.bottom(Serial::kColGaveUp), 'R');
}

// --- carrier watch ---

TEST(SerialCarrier, ADropShorterThanCdlostIsIgnoredALongerOneReportedOnce) {
  struct Case {
    int64_t drop_ms;  // -1: the carrier does not come back
    int fell;
  };
  for (const Case& c : {Case{100, 0}, Case{199, 0}, Case{-1, 1}}) {
    SerialRig r;
    int rose = 0, fell = 0;
    r.s.hooks.carrier_rose = [&] { ++rose; };
    r.s.hooks.carrier_fell = [&] { ++fell; };
    r.line.set_carrier(true);
    r.s.rs_available();
    // A second poll with the carrier still up must not report the rise again.
    r.s.rs_available();
    EXPECT_EQ(rose, 1);
    r.line.carrier(false);
    if (c.drop_ms >= 0) r.line.after(c.drop_ms).carrier(true);
    const int64_t t0 = r.m.now_ms();
    r.s.rs_available();  // takes cdlost
    // A lost carrier is watched for cdlost before it is judged, and the call takes that long even
    // if the carrier is back after 100 ms.
    EXPECT_EQ(r.m.now_ms() - t0, r.p.settings.cdlost);
    for (int i = 0; i < 5; ++i) r.s.rs_available();
    EXPECT_EQ(fell, c.fell) << c.drop_ms;
    EXPECT_EQ(rose, 1) << c.drop_ms;
    EXPECT_EQ(r.s.carrier_seen(), c.fell == 0);
  }
}

TEST(SerialCarrier, ALineClosedNoticeFollowsTheHostsLastBytes) {
  SerialRig r;
  std::string got, shown;
  size_t read_when_shown = 0;
  r.s.hooks.line_message = [&](const std::string& text) {
    shown = text;
    read_when_shown = got.size();
  };
  const std::string last = "logout\r\n" + pattern(600);  // more than one read of the line
  r.line.feed(last);
  // The notice is there from the start while 608 bytes are still unread; the hook may run only
  // after they have all been taken.
  r.line.set_status("host:23: connection closed");
  // 1000 polls are more than the 608 that the bytes need, and the limit ends the loop if the
  // notice never comes.
  for (int i = 0; i < 1000 && shown.empty(); ++i) {
    if (r.s.rs_available()) got.push_back(static_cast<char>(r.s.rs_get()));
  }
  EXPECT_EQ(shown, "host:23: connection closed");
  EXPECT_EQ(read_when_shown, last.size());
  EXPECT_TRUE(got == last);
}

TEST(SerialReceive, TheHostsXonIsSeenWhileRtsHoldsTheDataBack) {
  SerialRig r("N81XN");
  r.line.feed("\x13");
  r.settle();
  ASSERT_FALSE(r.s.tx_allowed());
  std::string data;  // no flow-control byte among the data
  for (size_t i = 0; i < 9000; ++i) data.push_back(static_cast<char>(0x20 + i % 200));
  // Of the 9000 bytes, 8200 are stored before RTS drops, which leaves 800 and the XON behind them
  // on the line. The driver must find that XON without storing what stands before it.
  r.line.feed(data + "\x11");
  r.settle();
  EXPECT_TRUE(r.s.rx_stopped());
  EXPECT_FALSE(r.line.rts());
  ASSERT_TRUE(r.s.tx_allowed());  // sending goes on without ESC
  r.s.rs_put('k');
  EXPECT_EQ(r.line.sent(), "\x13k");
  std::string got;
  while (got.size() < data.size())
    if (r.s.rs_available()) got.push_back(static_cast<char>(r.s.rs_get()));
  EXPECT_TRUE(got == data);  // held back, in order, nothing lost
}

// --- sending ---

TEST(SerialSend, SelfloopFeedsThePumpAndSendsNothing) {
  SerialRig r;
  std::string pumped;
  r.s.hooks.pump_byte = [&](uint8_t b) { pumped.push_back(static_cast<char>(b)); };
  r.p.settings.selfloop = 1;
  r.s.rs_put('a');
  r.s.rs_put_raw('b');
  r.m.delay_ms(100);
  EXPECT_EQ(pumped, "ab");
  EXPECT_EQ(r.line.sent(), "");
  r.p.settings.selfloop = 0;
  r.s.rs_put('c');
  EXPECT_EQ(r.line.sent(), "c");
  EXPECT_EQ(pumped, "ab");
}

TEST(SerialSend, CtsHeldOffWaitsWithIndicatorUntilItComesOrEsc) {
  {
    SerialRig r;
    r.line.set_cts(false);
    r.line.after(500).cts(true);
    r.host.type("q", 300);  // a key typed meanwhile is kept for the terminal
    r.s.rs_put('x');
    EXPECT_EQ(r.line.sent(), "x");
    // The wait ends in the very millisecond CTS comes back, and the key typed at 300 neither ends
    // it nor gets lost.
    EXPECT_EQ(r.m.now_ms(), 500);
    EXPECT_EQ(r.bottom(Serial::kColCts), ' ');
    EXPECT_EQ(r.m.dos_key_nowait(), 'q');
  }
  {
    SerialRig r;
    r.line.set_cts(false);
    r.host.type("\x1b", 700);
    r.s.rs_put('x');
    EXPECT_EQ(r.line.sent(), "");
    EXPECT_TRUE(r.s.hooks.batch_abort());
    EXPECT_EQ(r.bottom(Serial::kColCts), ' ');
    // Once set, a held CTS ends the next byte at once.
    r.s.rs_put('y');
    EXPECT_EQ(r.line.sent(), "");
  }
}

TEST(SerialSend, XoffFromTheHostHoldsSendingUntilXonOrEsc) {
  {
    SerialRig r("N81XN");
    r.line.feed("\x13");
    r.settle();
    r.line.after(300).reply("\x11");
    r.s.rs_put('x');
    EXPECT_EQ(r.line.sent(), "x");
    EXPECT_EQ(r.m.now_ms(), 300);
    EXPECT_EQ(r.bottom(Serial::kColTx), ' ');
  }
  {
    SerialRig r("N81XN");
    r.line.feed("\x13");
    r.settle();
    r.host.type("\x1b", 400);
    r.s.rs_put('x');
    // ESC works differently here than with CTS held off: the byte goes out, sending is allowed
    // again and the batch is not stopped.
    EXPECT_EQ(r.line.sent(), "x");  // the user overrides the XOFF
    EXPECT_TRUE(r.s.tx_allowed());
    EXPECT_FALSE(r.s.hooks.batch_abort());
  }
}

TEST(SerialSend, StuckTransmitterShowsSAndStopsTheBatch) {
  SerialRig r;
  r.line.set_tx_stuck(true);
  // The transmitter takes kTxCapacity bytes even when stuck, so the wait starts with the byte
  // after them.
  for (size_t i = 0; i < SerialChips::kTxCapacity; ++i) r.s.rs_put('a');
  EXPECT_FALSE(r.s.hooks.batch_abort());
  const int64_t t0 = r.m.now_ms();
  r.s.rs_put('b');
  EXPECT_EQ(r.m.now_ms() - t0, Serial::kTxStuckMs);
  EXPECT_EQ(r.bottom(Serial::kColTx), 'S');
  EXPECT_TRUE(r.s.hooks.batch_abort());
  EXPECT_NE(screen_text(r.m.vram).find("the line takes no data: a byte was not sent"), std::string::npos);
  // A second lost byte raises the count to 2; the total is told once the line takes data again,
  // with c.
  r.s.rs_put('b');
  r.line.set_tx_stuck(false);
  r.settle();
  r.s.rs_put('c');
  EXPECT_EQ(r.bottom(Serial::kColTx), ' ');
  EXPECT_EQ(r.line.sent(), std::string(SerialChips::kTxCapacity, 'a') + "c");
  EXPECT_NE(screen_text(r.m.vram).find("2 bytes were not sent"), std::string::npos);
}

TEST(SerialSend, WaitingForTheLineKeepsTheTerminalLive) {
  test::TempDir dir;  // the log key opens the day's log there
  SerialRig r;
  r.m.files.set_root(dir.path());
  r.m.files.set_current_dir(dir.path());
  r.line.set_tx_stuck(true);
  for (size_t i = 0; i < SerialChips::kTxCapacity; ++i) r.s.rs_put('a');
  // While the byte waits: the host's text is shown, a hot key acts, and ESC
  // gives the byte up at once with the keys typed before it, and stays
  // queued for the terminal (which opens the menu with it).
  r.line.after(100).reply("host text");
  r.host.type(std::string(1, static_cast<char>(keycode::kLog)), 200);
  r.host.type("q", 300);
  r.host.type("\x1b", 1000);
  const int64_t t0 = r.m.now_ms();
  r.s.rs_put('b');
  EXPECT_LE(r.m.now_ms() - t0, 1000 + 20);
  EXPECT_NE(screen_row(r.m.vram, 0).find("host text"), std::string::npos) << screen_text(r.m.vram);
  // 'q' met the same line: dropped and counted with the byte (the hot key
  // was acted on, not dropped).
  EXPECT_EQ(r.m.dos_key_nowait(), 0x1B);
  EXPECT_NE(screen_text(r.m.vram).find("the line takes no data: 2 bytes not sent"), std::string::npos);
  EXPECT_EQ(r.bottom(Serial::kColTx), 'S');
  EXPECT_TRUE(r.s.hooks.batch_abort());
}

TEST(SerialSend, ThroughXoffAndRtsTheHandlerSendsXoffAndRsGetSendsXon) {
  SerialRig r("N81XN");
  std::string data(9000, 'd');
  r.line.feed(data);
  r.settle();
  EXPECT_TRUE(r.s.rx_stopped());
  EXPECT_EQ(r.line.sent(), "\x13");
  EXPECT_FALSE(r.line.rts());
  while (r.s.rx_stopped()) r.s.rs_get();
  // Reading the ring down far enough sends the XON and raises RTS together, each once.
  EXPECT_EQ(r.line.sent(), "\x13\x11");
  EXPECT_TRUE(r.line.rts());
}

// --- modem-control lines ---

TEST(SerialLines, BreakOfZeroLastsThreeHundredMilliseconds) {
  for (int ms : {0, 50}) {
    SerialRig r;
    const int64_t t0 = r.m.now_ms();
    r.s.rs_break(ms);
    ASSERT_EQ(r.line.break_log().size(), 2u);
    EXPECT_TRUE(r.line.break_log()[0].on);
    EXPECT_EQ(r.line.break_log()[0].at_ms, t0);
    EXPECT_FALSE(r.line.break_log()[1].on);
    // 0 asks for the default of 300 ms, while 50 is taken as it is.
    EXPECT_EQ(r.line.break_log()[1].at_ms - t0, ms == 0 ? 300 : ms);
    EXPECT_EQ(r.m.serial.command(), 0x37);
  }
}

TEST(SerialLines, DtrDropReachesTheLineButASetupResetDoesNot) {
  SerialRig r;
  EXPECT_TRUE(r.line.dtr_log().empty() || r.line.dtr_log().back().on);
  const size_t before = r.line.dtr_log().size();
  r.s.rs_setup();  // the USART reset toggles DTR for an instant
  // A drop reaches the line only after it has lasted a while, so this wait would bring out one
  // that the reset had left standing.
  r.m.delay_ms(500);
  EXPECT_EQ(r.line.dtr_log().size(), before);
  const int64_t t0 = r.m.now_ms();
  r.s.rs_dtr_off();
  r.m.delay_ms(1000);
  r.s.rs_dtr_on();
  ASSERT_EQ(r.line.dtr_log().size(), before + 2);
  EXPECT_FALSE(r.line.dtr_log()[before].on);
  // The drop may be logged up to kDtrDropMs after the call, but the rise is logged at once.
  EXPECT_LE(r.line.dtr_log()[before].at_ms - t0, SerialChips::kDtrDropMs);
  EXPECT_TRUE(r.line.dtr_log()[before + 1].on);
  EXPECT_EQ(r.line.dtr_log()[before + 1].at_ms - t0, 1000);
}

TEST(SerialLines, RtsIsLeftAloneWithoutFlowControl) {
  SerialRig r("N81NN");
  r.s.rs_rts(0);
  EXPECT_TRUE(r.m.serial.rts());
  EXPECT_EQ(r.s.rts_state(), 1);
  EXPECT_EQ(r.bottom(Serial::kColRts), ' ');
  // rs_rts goes by the mode as it is at the call: changing the setting is enough, without a new
  // rs_setup.
  r.p.settings.rsmode = "N81RN";
  r.s.rs_rts(0);
  EXPECT_FALSE(r.line.rts());
  EXPECT_EQ(r.bottom(Serial::kColRts), 'R');
  EXPECT_EQ(r.s.rts_state(), 0);
}

TEST(SerialLines, CtsAndCarrierComeFromTheSystemPort) {
  SerialRig r;
  for (bool on : {false, true}) {
    r.line.set_cts(on);
    r.line.set_carrier(on);
    EXPECT_EQ(r.s.rs_cts(), on ? 1 : 0);
    EXPECT_EQ(r.s.rs_carrier(), on ? 1 : 0);
  }
}

TEST(SerialLines, CloseMasksTheInterruptAndGivesTheVectorsBack) {
  SerialRig r;
  EXPECT_TRUE(static_cast<bool>(r.m.vectors.dos_idle));
  r.s.rs_close();
  EXPECT_TRUE(r.m.serial.irq4_masked());
  EXPECT_EQ(r.m.serial.pic_priority(), 0xC7);
  EXPECT_FALSE(static_cast<bool>(r.m.vectors.dos_idle));
  EXPECT_FALSE(static_cast<bool>(r.m.serial.irq4));
  EXPECT_EQ(r.m.serial.command(), 0x37);  // DTR stays on
  // With the interrupt masked and its handler gone, nothing fetches the byte, so it stays on the
  // line.
  r.line.feed("x");
  r.settle();
  EXPECT_EQ(r.line.waiting(), 1u);
}

TEST(SerialLines, LaterSetupsKeepWhatIsWaiting) {
  SerialRig r;
  r.line.feed("abc");
  r.settle();
  // The second setup changes parity and data bits, but the three bytes received before it must
  // stay in the ring.
  r.p.settings.rsmode = "E71RN";
  r.s.rs_setup();
  EXPECT_EQ(r.take_all(), "abc");
}

}  // namespace
}  // namespace tw
