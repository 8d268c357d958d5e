/*
 * Drives the keyboard poll through a simulated terminal: bytes or scan-coded keys are queued on
 * the rig, and the result of each poll is compared. A key acted on at once, such as the log
 * toggle, still uses up one poll and gives kNone. The last test reads the keypad's key state
 * instead of poll results.
 */
#include "session/keyboard_poll.h"

#include <gtest/gtest.h>

#include <vector>

#include "terminal_rig.h"

namespace tw {
namespace {

TEST(KbdPoll, LogKeyTogglesTheLogAndGivesNothing) {
  TerminalRig r;
  r.p.log.close();  // the rig's own; the toggle opens one in the same directory
  // The literal is split because 'a' is a hex digit and would otherwise be read as part of the
  // \xFE escape.
  r.host.type("\xFE" "a\xFE");
  EXPECT_EQ(r.p.kbd.kbd_poll(), KeyboardPoll::kNone);
  EXPECT_TRUE(r.p.log.is_open());  // the log's toggle ran
  EXPECT_EQ(r.p.kbd.kbd_poll(), 'a');
  EXPECT_EQ(r.p.kbd.kbd_poll(), KeyboardPoll::kNone);
  EXPECT_FALSE(r.p.log.is_open());
}

TEST(KbdPoll, RollKeysGoToTheViewerAndGiveNothing) {
  // Without a store the viewer does not open, so the keys after a roll key are plain keys.
  TerminalRig r;
  r.p.scroll.scroll_open(ScrollStore::Kind::Plain, 0);
  r.host.type("\x7F" "x\xFD" "y");
  EXPECT_EQ(r.p.kbd.kbd_poll(), KeyboardPoll::kNone);
  EXPECT_EQ(r.p.kbd.kbd_poll(), 'x');
  EXPECT_EQ(r.p.kbd.kbd_poll(), KeyboardPoll::kNone);
  EXPECT_EQ(r.p.kbd.kbd_poll(), 'y');
  EXPECT_FALSE(r.p.viewer.is_open());
}

// The back quote needs the caret's scan code, Shift and emultbkq together; the first four rows
// drop one condition at a time and get '^' back.
TEST(KbdPoll, CaretAndSpaceTranslations) {
  const struct {
    uint8_t scan;
    const char* bytes;
    uint8_t shift;
    uint16_t emultbkq;
    int result;
  } cases[] = {
      {scan::kCaret, "^", shiftbit::kShift, 1, '`'},
      {scan::kCaret, "^", shiftbit::kShift, 0, '^'},
      {scan::kCaret, "^", 0, 1, '^'},
      {scan::kNone, "^", shiftbit::kShift, 1, '^'},  // not from the '^' key
      {scan::kSpace, " ", shiftbit::kCtrl, 0, 0},
      {scan::kSpace, " ", 0, 0, ' '},
  };
  for (const auto& c : cases) {
    TerminalRig r;
    r.p.settings.emultbkq = c.emultbkq;
    r.key(c.scan, c.bytes, c.shift);
    EXPECT_EQ(r.p.kbd.kbd_poll(), c.result) << c.bytes << " " << int(c.shift);
  }
}

TEST(KbdPoll, CtrlSpaceSendsNulFromTheTerminal) {
  TerminalRig r;
  r.key(scan::kSpace, " ", shiftbit::kCtrl);
  r.run_until_menu();
  // Built by length, since a plain "\0" literal would convert to an empty string.
  EXPECT_EQ(r.line.sent(), std::string(1, '\0'));
}

TEST(KbdPoll, KeypadKeyDownFollowsTheKeyStateGroups) {
  TerminalRig r;
  r.m.keyboard.set_reports_releases(true);
  // Indexes on both sides of 8 and 16, where a slip between groups of eight would show.
  const int indexes[] = {0, 7, 8, 15, 16};
  for (int i : indexes) {
    r.key(static_cast<uint8_t>(scan::kKeypadFirst + i), "");
    r.m.service();
    for (int j = 0; j < KeyboardPoll::kKeypadKeys; ++j)
      EXPECT_EQ(r.p.kbd.keypad_key_down(j), j == i ? 1 : 0) << i << " " << j;
    // Without this release, key 0 would still be down when the round for 7 expects it up.
    KeyEvent up;
    up.scan = static_cast<uint8_t>(scan::kKeypadFirst + i);
    up.release = true;
    r.host.key(up);
    r.m.service();
  }
}

}  // namespace
}  // namespace tw
