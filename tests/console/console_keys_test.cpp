/*
 * Checks where the console takes its next key from and what it makes of it. Typeahead stuffed by
 * the program is read before the keyboard, and a pushed-back key comes before a typed one.
 * SHIFT+Return from the keyboard reads as 0, whereas a carriage return from typeahead or a
 * function key string stays 0Dh. The last test looks at the held state of keys instead of their
 * codes. Keys are queued on the simulated host before the read that takes them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_rig.h"

namespace tw {
namespace {

// The function key cases leave the bytes empty, because what they yield comes from the key
// definitions and not from the event.
KeyEvent key(uint8_t scan, uint8_t shift, std::string bytes = "") {
  KeyEvent ev;
  ev.scan = scan;
  ev.shift = shift;
  ev.bytes = std::move(bytes);
  return ev;
}

TEST(ConsoleCommandKey, ShiftReturnIsZeroUnlessAFunctionKeyStringEndsInIt) {
  struct Case {
    const char* what;
    KeyEvent ev;
    bool releases;  // a terminal that reports key releases
    std::vector<int> keys;
  };
  const uint8_t shift = shiftbit::kShift, ctrl = shiftbit::kCtrl;
  const Case cases[] = {
      {"plain Return", key(scan::kReturn, 0, "\r"), false, {0x0D}},
      {"SHIFT+Return", key(scan::kReturn, shift, "\r"), false, {0}},
      {"SHIFT+Return, true held state", key(scan::kReturn, shift, "\r"), true, {0}},
      {"CTRL+SHIFT+Return", key(scan::kReturn, shift | ctrl, "\r"), false, {0x0D}},
      {"SHIFT+f.1 string", key(scan::kF1, shift), false, {'d', 'i', 'r', 0x0D}},
      {"SHIFT+f.10 string", key(scan::kF1 + 9, shift), false, {'d', 'i', 'r', 0x0D}},
      {"SHIFT+vf.1 string", key(scan::kVf1, shift), false, {'d', 'i', 'r', 0x0D}},
      {"SHIFT+f.1 string, true held state", key(scan::kF1, shift), true, {'d', 'i', 'r', 0x0D}},
  };
  for (const Case& c : cases) {
    ProgramRig r;
    r.m.keyboard.set_reports_releases(c.releases);
    // Every key with room for 15 bytes gets the string, so the test needs no knowledge of which
    // slot belongs to a shifted f or vf key. The last of its four bytes must read as 0Dh even
    // though SHIFT is down.
    for (int k = 1; k <= KeyDefinitions::kKeys; ++k)
      if (KeyDefinitions::capacity(k) == 15) r.m.keydefs.set(k, "dir\r");
    r.host.key(c.ev);
    std::vector<int> got;
    for (size_t i = 0; i < c.keys.size(); ++i) got.push_back(r.p.con.con_read_command_key());
    EXPECT_EQ(got, c.keys) << c.what;
  }
}

TEST(ConsoleCommandKey, TypeaheadComesFirstAndIsTakenAsItIs) {
  ProgramRig r;
  r.host.key(key(scan::kReturn, shiftbit::kShift, "\r"));
  // The literal is split because "\xFFA" would be read as one hex escape.
  r.p.con.con_stuff_keys("\xFF" "A\r");
  EXPECT_EQ(r.p.con.con_peek_stuffed(), 0xFF);
  EXPECT_EQ(r.p.con.con_read_command_key(), 0xFF);
  EXPECT_EQ(r.p.con.con_read_command_key(), 'A');
  EXPECT_EQ(r.p.con.con_read_command_key(), '\r');
  // From the peek, 0 means that no typeahead is left; from the read below, 0 is the shifted Return
  // that has waited since the start.
  EXPECT_EQ(r.p.con.con_peek_stuffed(), 0);
  EXPECT_EQ(r.p.con.con_read_command_key(), 0);  // then the keyboard
}

TEST(ConsoleCommandKey, TypeaheadHoldsAtMost127BytesAndCanBeEmptied) {
  ProgramRig r;
  // 128 bytes are offered, one more than fit, so the final 'c' is dropped and the bytes already
  // held stay.
  r.p.con.con_stuff_keys(std::string(126, 'a') + "bc");
  std::string got;
  while (r.p.con.con_peek_stuffed() != 0) got += static_cast<char>(r.p.con.con_read_command_key());
  EXPECT_EQ(got, std::string(126, 'a') + "b");
  r.p.con.con_stuff_keys("xyz");
  r.p.con.con_read_command_key();
  r.p.con.con_clear_stuffed();
  EXPECT_EQ(r.p.con.con_peek_stuffed(), 0);
  r.host.type("k");
  EXPECT_EQ(r.p.con.con_read_command_key(), 'k');
}

TEST(ConsoleGetkey, PushedBackKeyComesOnceBeforeTheKeyboard) {
  ProgramRig r;
  r.host.type("q", 3000);
  r.p.con.con_ungetkey(0xB1);
  EXPECT_EQ(r.p.con.con_getkey(), 0xB1);
  EXPECT_EQ(r.p.con.con_getkey(), 'q');
  // The pushed-back key took no time; the second read waited for 'q'. A third has nothing left to
  // wait for, which the simulation reports by throwing.
  EXPECT_EQ(r.m.now_ms(), 3000);
  EXPECT_THROW(r.p.con.con_getkey(), SimStuck);
}

TEST(ConsoleKeyState, GroupBitsAndHeldFunctionKeys) {
  ProgramRig r;
  r.m.keyboard.set_reports_releases(true);
  EXPECT_EQ(r.p.con.kbd_fkey_held(), 0);
  struct Case {
    uint8_t scan;
    int held;
  };
  for (const Case& c : {Case{scan::kF1, 1}, Case{scan::kF1 + 5, 1}, Case{scan::kF1 + 6, 1},
                        Case{scan::kF1 + 9, 1}, Case{scan::kVf1, 1}, Case{scan::kVf1 + 4, 1},
                        Case{scan::kStop, 0}, Case{scan::kNfer, 0}, Case{scan::kReturn, 0}}) {
    r.host.key(key(c.scan, 0, " "));
    r.m.service();
    EXPECT_EQ(r.p.con.kbd_fkey_held(), c.held) << std::hex << int(c.scan);
    EXPECT_NE(r.p.con.kbd_group_state(c.scan >> 3, 0xFF), 0);
    // The scan code shifted right by 3 picks the group and its low 3 bits the bit: 1Ch would be
    // bit 4 of group 3. Masking out that bit must leave 0, so no other key of the group reads as
    // down.
    EXPECT_EQ(r.p.con.kbd_group_state(c.scan >> 3, static_cast<uint8_t>(~(1u << (c.scan & 7)))), 0);
    KeyEvent up = key(c.scan, 0);
    up.release = true;
    // Without the release, a function key would still count as held when the Stop case expects 0.
    // The flush then drops what the press left in the key buffer.
    r.host.key(up);
    r.m.service();
    r.m.keyboard.flush();
  }
}

}  // namespace
}  // namespace tw
