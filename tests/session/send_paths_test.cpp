// A text sent with the machine serviced every few bytes puts on the line
// exactly what byte-by-byte sending puts there, and leaves the same screen,
// flags and indicators, for every setting that changes the bytes or their
// holds: each code of the kanji encoder (with its paced sequences), local
// echo, the send table, line ends, sw2, selfloop, XON/XOFF and CTS holds,
// ESC between bytes, keys typed meanwhile and the host's bytes shown; and a
// paste the terminal loop sends key by key.
#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "send_paths.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

using Kind = SendEvent::Kind;

std::string long_text() {
  std::string t;
  for (int i = 0; i < 40; ++i) t += "line " + std::to_string(i) + sjis(" 漢字とｶﾅ ") + "\r\n";
  return t;
}

TEST(SendPaths, EveryStrideSendsWhatByteByByteSends) {
  test::TempDir dir;
  const std::string kanji = sjis("日本語のテキスト、ｶﾀｶﾅ混じり。") + "abc";
  struct Named {
    std::string name;
    SendCase c;
  };
  std::vector<Named> cases;
  auto add = [&](std::string name, std::string text, auto&& set) {
    SendCase c;
    c.text = std::move(text);
    set(c);
    cases.push_back({std::move(name), std::move(c)});
  };
  add("plain", "ATZ hello world\r", [](SendCase&) {});
  for (const uint16_t code : {kCodeNone, kCodeSjis, kCodeJis, kCodeEuc, kCodeAcos, kCodeUtf8}) {
    add("send code " + std::to_string(code), kanji, [&](SendCase& c) {
      c.skanji = code;
      c.localecho = true;
      c.keys = "x\r";
    });
  }
  add("send table and CR LF", kanji, [](SendCase& c) {
    c.txterm = kEndCrLf;
    c.strans = {{'a', 'b'}, {'\r', '\n'}, {0x82, 0x20}};
    c.keys = "a\r";
  });
  add("LF only, echoed", "ls\r", [](SendCase& c) {
    c.localecho = true;
    c.txterm = kEndLf;
    c.keys = "\r";
  });
  add("sw2 with the host and ESC between bytes", "abcdefghij", [](SendCase& c) {
    c.sw2 = true;
    c.events = {{Kind::kHostSends, 25, "echo"}, {Kind::kEsc, 65, ""}};
  });
  add("selfloop", kanji, [](SendCase& c) {
    c.localecho = true;
    c.selfloop = true;
  });
  add("XOFF then XON", long_text(), [](SendCase& c) {
    c.rsmode = "N81XN";
    c.events = {{Kind::kHostSends, 0, "\x13"}, {Kind::kHostSends, 30, "\x11ok"}};
  });
  add("XOFF the user overrides with ESC", "abc", [](SendCase& c) {
    c.rsmode = "N81XN";
    c.events = {{Kind::kHostSends, 0, "\x13"}, {Kind::kEsc, 50, ""}};
  });
  add("CTS held, then up", long_text(), [](SendCase& c) {
    c.events = {{Kind::kCts, 0, "", false}, {Kind::kCts, 40, "", true}};
  });
  add("CTS held until ESC", "abc", [](SendCase& c) {
    c.keys = "d";
    c.events = {{Kind::kCts, 0, "", false}, {Kind::kEsc, 20, ""}};
  });
  add("the host's text shown meanwhile", long_text(), [](SendCase& c) {
    c.skanji = kCodeJis;
    c.localecho = true;
    c.events = {{Kind::kHostSends, 0, std::string(300, 'h') + "\r\n"}};
  });
  add("keys typed meanwhile stay queued", long_text(),
      [](SendCase& c) { c.events = {{Kind::kKeys, 0, "typed"}}; });
  add("a line that takes nothing", std::string(5000, 's'), [](SendCase& c) { c.tx_stuck = true; });
  add("a paste into the terminal, echoed, with the host's text", "", [&](SendCase& c) {
    c.skanji = kCodeJis;
    c.localecho = true;
    c.pasted = long_text();
    c.events = {{Kind::kHostSends, 0, std::string(500, 'e') + "\r\n"}};
  });
  add("a paste held by XOFF", "", [](SendCase& c) {
    c.rsmode = "N81XN";
    c.pasted = long_text();
    c.events = {{Kind::kHostSends, 0, "\x13"}, {Kind::kHostSends, 30, "\x11"}};
  });
  add("ESC already typed", "abc", [](SendCase& c) { c.events = {{Kind::kKeys, 0, "q"}, {Kind::kEsc, 0, ""}}; });
  for (const Named& n : cases) {
    for (const int stride : {2, 7, 64}) {
      EXPECT_EQ(send_paths_differ(n.c, stride, dir.path()), "") << n.name << ", stride " << stride;
    }
  }
}

// The comparison itself tells a difference on the line apart.
TEST(SendPaths, ADifferenceOnTheLineIsFound) {
  SendCase c;
  c.text = "abc";
  test::TempDir dir;
  SendRig a(c, 1, dir.path()), b(c, 1, dir.path());
  SendOutcome x = a.run(c), y = b.run(c);
  EXPECT_EQ(send_difference(x, y), "");
  y.sent += "d";
  EXPECT_NE(send_difference(x, y), "");
}

}  // namespace
}  // namespace tw
