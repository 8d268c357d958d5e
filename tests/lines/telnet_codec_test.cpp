// The telnet codec as bytes in and bytes out: negotiation answers, the
// terminal type, the window report, escaping and CR NUL.
#include "platform/linux/lines/telnet_codec.h"

#include <gtest/gtest.h>

#include <vector>

namespace tw {
namespace {

constexpr char kIac = '\xFF', kDo = '\xFD', kDont = '\xFE', kWill = '\xFB', kWont = '\xFC';
constexpr char kSb = '\xFA', kSe = '\xF0';
constexpr char kBinary = 0, kEcho = 1, kSga = 3, kTtype = 24, kNaws = 31;

// The braced return builds a string of exactly three bytes, so option 0 (kBinary) stays in as a
// real byte instead of ending the text.
std::string neg(char cmd, char opt) { return {kIac, cmd, opt}; }

struct Fed {
  std::string data;
  std::string reply;
};

// The codec keeps its state between calls, so a test can feed one conversation in pieces. The
// buffer is one byte larger than the input, which keeps it non-empty for empty input, and data is
// cut to the count that decode returns.
Fed feed(TelnetCodec& c, const std::string& in) {
  std::vector<uint8_t> out(in.size() + 1);
  Fed f;
  const size_t n = c.decode(std::span(reinterpret_cast<const uint8_t*>(in.data()), in.size()), out.data(), f.reply);
  f.data.assign(reinterpret_cast<char*>(out.data()), n);
  return f;
}

// Width and height go high byte first: 80 by 20 becomes 0, 80, 0, 20. A size byte of 255 is not
// doubled here, so use sizes without one.
std::string naws(int cols, int rows) {
  return std::string{kIac, kSb, kNaws, static_cast<char>(cols >> 8), static_cast<char>(cols & 0xFF),
                     static_cast<char>(rows >> 8), static_cast<char>(rows & 0xFF), kIac, kSe};
}

TEST(TelnetCodec, AnswersARequestOnlyAsTheRulesSay) {
  struct Case {
    std::string name;
    std::string in;
    std::string reply;
  };
  const Case cases[] = {
      {"an unknown option is refused", neg(kDo, 42), neg(kWont, 42)},
      {"the host may echo", neg(kWill, kEcho), neg(kDo, kEcho)},
      {"an unknown host option is refused", neg(kWill, 42), neg(kDont, 42)},
      {"a DONT of what is off needs no answer", neg(kDont, 42), ""},
      {"a WONT of what is off needs no answer", neg(kWont, 42), ""},
      {"the answer to our own offer is no new request", neg(kDo, kBinary) + neg(kDo, kSga), ""},
      {"a repeated WILL is no change", neg(kWill, kEcho) + neg(kWill, kEcho), neg(kDo, kEcho)},
      {"switching off what is on is acknowledged", neg(kWill, kEcho) + neg(kWont, kEcho),
       neg(kDo, kEcho) + neg(kDont, kEcho)},
  };
  for (const Case& k : cases) {
    // Option state lasts as long as the codec, so each row needs a fresh one: an echo already
    // agreed would leave the next WILL unanswered.
    TelnetCodec c(true);
    // The offers returned here are dropped, so reply holds only answers to the row's input. The
    // row about our own offer depends on this call having been made.
    c.start();
    const Fed f = feed(c, k.in);
    EXPECT_EQ(f.reply, k.reply) << k.name;
    EXPECT_EQ(f.data, "") << k.name;
  }
}

TEST(TelnetCodec, TerminalTypeAndWindowSize) {
  TelnetCodec c(true);
  c.set_window(80, 20);
  const std::string offers = c.start();
  EXPECT_NE(offers.find(neg(kWill, kTtype)), std::string::npos);
  EXPECT_NE(offers.find(neg(kWill, kNaws)), std::string::npos);
  EXPECT_EQ(feed(c, neg(kDo, kTtype)).reply, "");
  // After the option byte, 1 asks for the terminal type and 0 introduces the answer.
  const std::string send_ttype{kIac, kSb, kTtype, 1, kIac, kSe};
  const std::string is = std::string{kIac, kSb, kTtype, 0} + "VT100" + std::string{kIac, kSe};
  EXPECT_EQ(feed(c, send_ttype).reply, is);
  EXPECT_FALSE(c.naws_on());
  EXPECT_EQ(feed(c, neg(kDo, kNaws)).reply, naws(80, 20));  // reported as soon as asked
  EXPECT_EQ(c.set_window(80, 25), naws(80, 25));             // and on every change
  EXPECT_EQ(c.set_window(80, 25), "");
  // Unlike a DONT for something already off, this one changes the state and so is acknowledged.
  EXPECT_EQ(feed(c, neg(kDont, kNaws)).reply, neg(kWont, kNaws));
  EXPECT_EQ(c.set_window(80, 20), "");  // the host no longer wants it
}

TEST(TelnetCodec, EscapingAndLineEnds) {
  TelnetCodec c(true);
  c.start();
  std::string wire;
  for (uint8_t b : {0xFF, 0x0D, 0x41}) c.encode(b, wire);
  EXPECT_EQ(wire, std::string("\xFF\xFF\r\0A", 5));  // IAC doubled, CR NUL outside binary
  // CR NUL comes out as a bare CR, while CR LF keeps both bytes. The explicit length carries the
  // text past its NUL.
  EXPECT_EQ(feed(c, std::string("a\xFF\xFF\r\0b\r\n", 8)).data, std::string("a\xFF\rb\r\n"));
  // A sequence cut between two reads is put together.
  EXPECT_EQ(feed(c, std::string("x\xFF")).data, "x");
  // The IAC held from the previous call pairs with this first byte, giving one 0xFF before the y.
  EXPECT_EQ(feed(c, std::string("\xFFy")).data, "\xFFy");
  // In binary mode both ways CR goes alone.
  feed(c, neg(kDo, kBinary) + neg(kWill, kBinary));
  wire.clear();
  c.encode(0x0D, wire);
  EXPECT_EQ(wire, "\r");
  // The host's WILL governs this direction, as its DO governs encode: the NUL after CR is now
  // data.
  EXPECT_EQ(feed(c, std::string("\r\0", 2)).data, std::string("\r\0", 2));
  EXPECT_EQ(c.brk(), "\xFF\xF3");

  // A codec built without the flag passes bytes through unchanged both ways and has nothing to
  // negotiate.
  TelnetCodec off;
  wire.clear();
  for (uint8_t b : {0xFF, 0x0D}) off.encode(b, wire);
  EXPECT_EQ(wire, "\xFF\r");
  EXPECT_EQ(feed(off, std::string("\xFF\xFF\r\0", 4)).data, std::string("\xFF\xFF\r\0", 4));
  EXPECT_EQ(off.start() + off.brk() + off.set_window(80, 20), "");
}

TEST(TelnetCodec, AFloodOfRequestsGetsAtMostItsOwnSizeInAnswers) {
  TelnetCodec c(true);
  c.start();
  std::string flood;
  // Switching the window option off and on makes each request a real change, since repeats get no
  // answer. A report can be longer than the three-byte request, hence the bound per input byte.
  for (int i = 0; i < 10000; ++i) flood += neg(kDo, static_cast<char>(40 + i % 50)) + neg(kDont, kNaws) + neg(kDo, kNaws);
  const Fed f = feed(c, flood);
  EXPECT_EQ(f.data, "");
  EXPECT_LE(f.reply.size(), flood.size() * TelnetCodec::kReplyPerByte);
}

// What a host sends after starting a compressed stream (MCCP, option 86)
// that was never agreed: deflate of 4000 'A's.
const std::string kCompressStart{kIac, kSb, '\x56', kIac, kSe};
// The length is given because the data contains NULs; without it the string would stop after six
// bytes.
const std::string kDeflated(
    "\x78\x9C\xED\xC1\x31\x01\x00\x00\x00\xC2\xA0\x6C\xEB\x5F\xCA\x18\x3E\x40\x01\x00\x00\x00\x6F\x03\x6E"
    "\x8E\xF7\xCE",
    28);

TEST(TelnetCodec, ACompressedStreamThatWasNotAgreedEndsTheData) {
  TelnetCodec c(true);
  c.start();
  const Fed f = feed(c, "before" + kCompressStart + kDeflated);  // 4000 bytes would not fit the 40 given
  EXPECT_EQ(f.data, "before");
  EXPECT_NE(c.failure().find("compressed"), std::string::npos) << c.failure();
  // The failure lasts: even plain text in a later call yields no data.
  EXPECT_EQ(feed(c, "after").data, "");
}

}  // namespace
}  // namespace tw
