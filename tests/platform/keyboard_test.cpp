#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/gaiji.h"
#include "platform/key_definitions.h"

namespace tw {
namespace {

struct Rig {
  BiosData bios;
  KeyDefinitions defs;
  Gaiji gaiji;
  Keyboard kbd{bios, defs, gaiji};
  Rig() { kbd.set_reports_releases(true); }
  // Eight keys share a group byte: 0x1D is group 3, bit 5.
  bool down(uint8_t scan) const { return bios.key_group(scan >> 3) & (1u << (scan & 7)); }
};

KeyEvent ev(uint8_t scan, std::string bytes, uint8_t shift = 0, bool release = false) {
  KeyEvent e;
  e.scan = scan;
  e.bytes = std::move(bytes);
  e.shift = shift;
  e.release = release;
  return e;
}

TEST(KeyboardWithReleases, ModifiersShowAtOnceWhileNoKeyIsWaiting) {
  Rig r;
  r.kbd.key(ev(scan::kShift, "", shiftbit::kShift));
  EXPECT_TRUE(r.bios.shift & shiftbit::kShift);
  EXPECT_TRUE(r.down(scan::kShift));
  r.kbd.key(ev(scan::kShift, "", 0, true));
  EXPECT_FALSE(r.bios.shift & shiftbit::kShift);
  EXPECT_FALSE(r.down(scan::kShift));
}

// All six events arrive before the first read. Reading '5' must bring back keypad key and Shift as
// held, although both are up by then; reading 'a' replaces that state with its own.
TEST(KeyboardWithReleases, AKeyReleasedBeforeItIsReadStillShowsDownWhileHandled) {
  Rig r;
  const uint8_t kp5 = scan::kKeypadFirst + 7;
  r.kbd.key(ev(scan::kShift, "", shiftbit::kShift));
  r.kbd.key(ev(kp5, "5", shiftbit::kShift));
  r.kbd.key(ev(kp5, "", shiftbit::kShift, true));
  r.kbd.key(ev(scan::kShift, "", 0, true));
  r.kbd.key(ev(0x1D, "a"));
  r.kbd.key(ev(0x1D, "", 0, true));
  EXPECT_EQ(r.kbd.read_nowait(), '5');
  EXPECT_TRUE(r.down(kp5));
  EXPECT_TRUE(r.bios.shift & shiftbit::kShift);
  EXPECT_EQ(r.kbd.read_nowait(), 'a');
  EXPECT_FALSE(r.down(kp5));
  EXPECT_TRUE(r.down(0x1D));
  EXPECT_FALSE(r.bios.shift & shiftbit::kShift);
  EXPECT_EQ(r.kbd.read_nowait(), -1);
  EXPECT_FALSE(r.down(0x1D));  // released meanwhile: the live state is back
}

// One key press yields several reads. The label "Phone" is skipped, and F1 stays down until the
// definition is used up, not just for its first byte.
TEST(KeyboardWithReleases, FunctionKeyHeldWhileItsDefinitionIsRead) {
  Rig r;
  r.defs.set(1, "\xFE" "Phone\xFF" "A");
  r.kbd.key(ev(scan::kF1, ""));
  r.kbd.key(ev(scan::kF1, "", 0, true));
  EXPECT_EQ(r.kbd.read_nowait(), 0xFF);
  EXPECT_TRUE(r.down(scan::kF1));
  EXPECT_EQ(r.kbd.read_nowait(), 'A');
  EXPECT_TRUE(r.down(scan::kF1));
  EXPECT_EQ(r.kbd.read_nowait(), -1);
  EXPECT_FALSE(r.down(scan::kF1));
}

// The events carry no Caps bit, so the lock must be merged in both when a queued state is shown
// and when the live one returns.
TEST(KeyboardWithReleases, LocksSurviveEveryStateChange) {
  Rig r;
  r.kbd.set_locks(true, false);
  r.kbd.key(ev(scan::kShift, "", shiftbit::kShift));
  r.kbd.key(ev(0x1D, "A", shiftbit::kShift));
  EXPECT_EQ(r.kbd.read_nowait(), 'A');
  EXPECT_TRUE(r.bios.shift & shiftbit::kCaps);
  EXPECT_EQ(r.kbd.read_nowait(), -1);
  EXPECT_TRUE(r.bios.shift & shiftbit::kCaps);
}

}  // namespace
}  // namespace tw
