/*
 * Checks what a sender puts on the line, what the screen shows meanwhile and how much simulated
 * time it takes. Single keys go through send_key, whole texts through send_string or
 * send_string_paced, and wait_ms_receiving is a pause that can still take received bytes. The
 * tests of send_string also cover its work between bytes: showing received data and polling for
 * ESC, which sets the abort flag shared through batch.
 */
#include "session/senders.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/encoding.h"
#include "terminal_rig.h"

namespace tw {
namespace {

TEST(SendKey, ReturnSendsTxtermAndLocalEchoShowsCrLf) {
  const struct {
    uint16_t txterm;
    const char* sent;
  } cases[] = {{kEndCr, "a\rb"}, {kEndLf, "a\nb"}, {kEndCrLf, "a\r\nb"}};
  for (const auto& c : cases) {
    TerminalRig r;
    r.p.settings.txterm = c.txterm;
    r.p.settings.localecho = 1;
    for (uint8_t k : {'a', '\r', 'b'}) r.p.sender.send_key(k);
    EXPECT_EQ(r.line.sent(), c.sent) << c.txterm;
    EXPECT_EQ(r.row(1), "a");
    EXPECT_EQ(r.row(2), "b");  // CR and LF shown whatever goes on the line
  }
}

TEST(SendKey, NoLocalEchoShowsNothing) {
  TerminalRig r;
  for (uint8_t k : {'a', '\r'}) r.p.sender.send_key(k);
  EXPECT_EQ(r.line.sent(), "a\r");
  EXPECT_EQ(r.row(1), "");
}

TEST(SendKey, EchoIsTheTypedShiftJisAndTheLineGetsTheHostCode) {
  TerminalRig r;
  r.p.settings.localecho = 1;
  r.p.settings.skanji = kCodeEuc;
  // The two Shift JIS bytes arrive in separate calls, so the sender has to hold the first until
  // the second completes the pair and can be converted.
  for (char k : sjis("亜")) r.p.sender.send_key(static_cast<uint8_t>(k));
  EXPECT_EQ(r.line.sent(), "\xB0\xA1");
  EXPECT_EQ(r.row(1), "亜");
}

TEST(SendString, ShowsTheHostsEchoAtMostOneByteBehind) {
  TerminalRig r;
  r.line.expect("a").reply("a").expect("b").reply("b").expect("c").reply("c");
  r.p.sender.send_string("abc");
  EXPECT_EQ(r.line.sent(), "abc");
  EXPECT_EQ(r.row(1), "abc");
}

TEST(SendString, TakesOneReceivedBytePerByteSent) {
  TerminalRig r;
  // All four bytes answer the 'a', but sending "ab" makes room for two of them: W and X are shown,
  // Y and Z stay in the ring.
  r.line.expect("a").reply("WXYZ");
  r.p.sender.send_string("ab");
  EXPECT_EQ(r.row(1), "WX");
  EXPECT_EQ(r.p.serial.ring().waiting(), 2u);
}

TEST(SendString, SendsNothingWhenTheAbortFlagIsAlreadySet) {
  TerminalRig r;
  r.p.batch.batch_abort = true;
  r.p.sender.send_string("ATZ");
  EXPECT_EQ(r.line.sent(), "");
}

TEST(SendString, EscStopsTheRestAndLeavesTheAbortFlagSet) {
  TerminalRig r;
  r.p.settings.sw2 = 1;  // 10 ms a byte, so the ESC typed at 25 ms comes between
  r.esc_at(25);
  // a, b and c leave at 0, 10 and 20 ms; the ESC is noticed before d would leave at 30.
  r.p.sender.send_string("abcdef");
  EXPECT_EQ(r.line.sent(), "abc");
  EXPECT_TRUE(r.p.batch.batch_abort);
}

TEST(SendString, OtherKeysTypedMeanwhileStayForTheTerminal) {
  TerminalRig r;
  r.host.type("xy");
  r.p.sender.send_string("abc");
  EXPECT_EQ(r.line.sent(), "abc");
  EXPECT_FALSE(r.p.batch.batch_abort);
  // The search for ESC reads these keys, so they must be handed back, and in the order typed.
  EXPECT_EQ(r.p.kbd.kbd_poll(), 'x');
  EXPECT_EQ(r.p.kbd.kbd_poll(), 'y');
}

TEST(SendString, EscBehindAnotherKeyStillStopsTheSending) {
  TerminalRig r;
  r.host.type("x\x1B");
  r.p.sender.send_string("abcdef");
  EXPECT_EQ(r.line.sent(), "a");  // 'x' taken at the first poll, ESC at the second
  EXPECT_TRUE(r.p.batch.batch_abort);
  EXPECT_EQ(r.p.kbd.kbd_poll(), KeyboardPoll::kNone);
}

TEST(SendString, Sw2PausesTenMillisecondsAfterEachByte) {
  for (const uint16_t sw2 : {0, 1}) {
    TerminalRig r;
    r.p.settings.sw2 = sw2;
    const int64_t t0 = r.m.now_ms();
    r.p.sender.send_string("abcd");
    // The pause follows the last byte too: four bytes make 40 ms, not 30.
    EXPECT_EQ(r.m.now_ms() - t0, sw2 ? 40 : 0);
  }
}

TEST(SendString, LocalEchoShowsEachByteAsGiven) {
  TerminalRig r;
  r.p.settings.localecho = 1;
  r.p.sender.send_string("hi\r");
  EXPECT_EQ(r.row(1), "hi");
  EXPECT_EQ(r.x(), 1);  // a CR in the text is only a CR, no line end is added
  EXPECT_EQ(r.line.sent(), "hi\r");
}

TEST(SendStringPaced, EveryByteRawThenTenMilliseconds) {
  TerminalRig r;
  r.p.settings.localecho = 1;
  r.line.set_cts(false);  // the raw sender does not wait for CTS
  const int64_t t0 = r.m.now_ms();
  r.p.sender.send_string_paced("ATZ\r");
  EXPECT_EQ(r.line.sent(), "ATZ\r");
  EXPECT_EQ(r.m.now_ms() - t0, 40);
  EXPECT_EQ(r.row(1), "");
}

TEST(SendString, KanjiShiftSequencesGoOutPaced) {
  TerminalRig r;
  r.p.settings.skanji = kCodeJis;
  const int64_t t0 = r.m.now_ms();
  r.p.sender.send_string(sjis("亜") + "a");
  EXPECT_EQ(r.line.sent(), "\x1B$B\x30\x21\x1B(Ja");
  // ESC $ B and ESC ( J are three bytes each, so 6 x 10 ms; the kanji's two bytes and the 'a' add
  // no time.
  EXPECT_EQ(r.m.now_ms() - t0, 60);  // kin and kout, 10 ms a byte
}

TEST(WaitMsReceiving, LengthOfTheWaitAndWhatIsShownMeanwhile) {
  const struct {
    int ms;
    int64_t waited;
  } cases[] = {{2000, 1990}, {10, 0}, {14, 0}, {15, 10}, {5, 0}, {4, 0}};
  for (const auto& c : cases) {
    TerminalRig r;
    r.line.after(c.ms / 2).reply("data");
    const int64_t t0 = r.m.now_ms();
    EXPECT_EQ(r.p.sender.wait_ms_receiving(c.ms), 0) << c.ms;
    EXPECT_EQ(r.m.now_ms() - t0, c.waited) << c.ms;
    if (c.ms == 2000) {
      EXPECT_EQ(r.row(1), "data");
    }
  }
}

TEST(WaitMsReceiving, EscEndsTheWaitWithThree) {
  TerminalRig r;
  r.esc_at(500);
  EXPECT_EQ(r.p.sender.wait_ms_receiving(2000), Sender::kEscPressed);
  EXPECT_LE(r.m.now_ms(), 510);
  TerminalRig quick;
  quick.esc();
  EXPECT_EQ(quick.p.sender.wait_ms_receiving(3), Sender::kEscPressed);  // below 5: one poll
  TerminalRig none;
  none.esc();
  EXPECT_EQ(none.p.sender.wait_ms_receiving(10), 0);  // 5 to 14: no poll at all
}

}  // namespace
}  // namespace tw
