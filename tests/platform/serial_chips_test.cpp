#include "platform/serial_chips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/sim_line.h"

namespace tw {
namespace {

// The handlers capture this, so a rig must stay where it was built. The default irq4 takes one
// byte per call and lowers room, which is what ends delivery when the receiver is full.
struct ChipRig {
  SimHost host;
  Machine m{host};
  SimLine& line = attach_sim_line(m);
  SerialChips& c = m.serial;
  std::string got;
  size_t room = 1000;

  ChipRig() {
    c.irq4 = [this] {
      got.push_back(static_cast<char>(c.in(port::kUsartData)));
      --room;
    };
    c.rx_room = [this] { return room; };
    c.out(port::kPicMask, 0);
    c.out(port::kSystemControl, 0x01);  // receive-ready interrupt on
  }
};

TEST(SerialChips, ResetSequenceReachesTheModeByte) {
  ChipRig r;
  // The zeros are a synchronous mode byte and its two sync characters, so
  // 40h lands as a command whatever state the USART was in.
  for (uint8_t v : {0x00, 0x00, 0x00, 0x40, 0x7A, 0x37}) r.c.out(port::kUsartCommand, v);
  // In 7Ah bits 2 and 3 select seven data bits, and bits 4 and 5 turn parity on and make it even.
  // Command 37h sets bit 1 for DTR and bit 5 for RTS.
  EXPECT_EQ(r.c.mode(), 0x7A);
  EXPECT_EQ(r.line.format().data_bits, 7);
  EXPECT_EQ(r.line.format().parity, 'E');
  EXPECT_TRUE(r.c.dtr());
  EXPECT_TRUE(r.c.rts());
}

TEST(SerialChips, SevenBitFramesCarrySevenBits) {
  ChipRig r;
  for (uint8_t v : {0x00, 0x00, 0x00, 0x40, 0x7A, 0x37}) r.c.out(port::kUsartCommand, v);
  r.line.feed("\xC1\x42");
  r.m.service();
  // The top bit is cut off in both directions: C1h arrives as 41h, and E1h goes out as 61h.
  EXPECT_EQ(r.got, "\x41\x42");
  r.c.out(port::kUsartData, 0xE1);
  EXPECT_EQ(r.line.sent(), "\x61");
}

TEST(SerialChips, TheLineIsReadOnlyAsFarAsTheReceiverHasRoom) {
  ChipRig r;
  r.room = 3;
  r.line.feed("abcdef");
  r.m.service();
  EXPECT_EQ(r.got, "abc");
  EXPECT_EQ(r.line.waiting(), 3u);  // still with the sender
  // With the receiver full there is no time at which to try again; only new room lets the rest in.
  EXPECT_EQ(r.c.next_deadline(), INT64_MAX);
  r.room = 10;
  r.m.service();
  EXPECT_EQ(r.got, "abcdef");
}

// Bytes another reader took from the line first (a child's relay) and gave
// back come before what the line still holds, as far as the receiver has
// room, none lost.
TEST(SerialChips, BytesPutBackComeBeforeWhatTheLineStillHolds) {
  ChipRig r;
  r.room = 2;
  r.line.feed("ab");
  r.m.service();
  EXPECT_EQ(r.got, "ab");
  r.line.feed("12");
  r.c.put_back("xyz");
  r.room = 4;
  r.m.service();
  EXPECT_EQ(r.got, "abxyz1");
  r.room = 10;
  r.m.service();
  EXPECT_EQ(r.got, "abxyz12");
}

TEST(SerialChips, AHandlerTakesTheOfferedBytesAtOnceAndTheRestWaits) {
  ChipRig r;
  std::vector<size_t> offers;
  r.c.irq4 = [&r, &offers] {
    const std::span<const uint8_t> rx = r.c.rx_block();
    offers.push_back(rx.size());
    const size_t n = std::min<size_t>(rx.size(), 4);  // takes part of what is offered
    r.got.append(reinterpret_cast<const char*>(rx.data()), n);
    r.c.rx_take(n);
    r.room -= n;
  };
  r.room = 10;
  r.line.feed("abcdefghijklmnop");
  r.m.service();
  EXPECT_EQ(r.got, "abcdefghij");
  // Room goes 10, 6, 2, 0 as the handler takes 4, 4 and 2 bytes, leaving 6 of the 16 on the line.
  EXPECT_EQ(offers, (std::vector<size_t>{10, 6, 2}));  // never beyond the room
  EXPECT_EQ(r.line.waiting(), 6u);
  r.room = 100;
  r.m.service();
  EXPECT_EQ(r.got, "abcdefghijklmnop");
}

TEST(SerialChips, BytesAlreadyTakenAreKeptWhileRtsIsDown) {
  ChipRig r;
  r.c.irq4 = [&r] {
    r.got.push_back(static_cast<char>(r.c.in(port::kUsartData)));
    // 17h is 37h without bit 5.
    if (r.got.size() == 2) r.c.out(port::kUsartCommand, 0x17);  // RTS off mid-read
  };
  r.line.feed("abcdef");
  r.m.service();
  EXPECT_EQ(r.got, "ab");
  EXPECT_EQ(r.c.in(port::kUsartCommand) & usart::kRxReady, usart::kRxReady);
  r.m.delay_ms(100);
  EXPECT_EQ(r.got, "ab");
  r.c.out(port::kUsartCommand, 0x37);
  r.m.service();
  EXPECT_EQ(r.got, "abcdef");
}

TEST(SerialChips, MaskedInterruptDeliversNothing) {
  ChipRig r;
  r.c.out(port::kPicMask, SerialChips::kIrq4);
  r.line.feed("a");
  r.m.service();
  EXPECT_EQ(r.got, "");
  // While masked there is no descriptor to wait on, so input that cannot be delivered does not
  // wake the host.
  EXPECT_EQ(r.c.poll_fd(), -1);
  r.c.out(port::kPicMask, 0);
  r.m.service();
  EXPECT_EQ(r.got, "a");
}

}  // namespace
}  // namespace tw
