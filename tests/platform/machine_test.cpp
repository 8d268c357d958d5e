#include "platform/machine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sim/sim_host.h"
#include "platform/sim/sim_screen.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

struct Rig {
  SimHost host;
  Machine m{host};
};

TEST(Machine, DelayOfTwentySecondsRunsOnVirtualTime) {
  Rig r;
  const int64_t t0 = r.m.now_ms();
  r.m.delay_ms(20000);
  EXPECT_EQ(r.m.now_ms() - t0, 20000);
}

TEST(Machine, KeyWaitWithNothingScheduledFailsInsteadOfHanging) {
  Rig r;
  EXPECT_THROW(r.m.dos_key_wait(), SimStuck);
}

TEST(Machine, KeyTypedLaterWakesTheWait) {
  Rig r;
  r.host.type("x", 5000);
  EXPECT_EQ(r.m.dos_key_wait(), 'x');
  EXPECT_EQ(r.m.now_ms(), 5000);
}

TEST(Machine, FunctionKeyExpandsItsDefinitionWithoutLabel) {
  Rig r;
  // FE and the label are dropped, but the closing FF is delivered ahead of the text. The literal
  // is split before "A" because A would otherwise be read as another hex digit.
  r.m.keydefs.set(1, "\xFE" "Phone\xFF" "A");
  KeyEvent f1;
  f1.scan = scan::kF1;
  r.host.key(f1);
  EXPECT_EQ(r.m.dos_key_nowait(), 0xFF);
  EXPECT_EQ(r.m.dos_key_nowait(), 'A');
  EXPECT_EQ(r.m.dos_key_nowait(), -1);
}

TEST(Machine, ModifiersAreHeldWhileTheKeyIsHandled) {
  Rig r;
  KeyEvent ev;
  ev.scan = scan::kReturn;
  ev.shift = shiftbit::kShift;
  ev.bytes = "\r";
  r.host.key(ev);
  EXPECT_EQ(r.m.dos_key_nowait(), '\r');
  EXPECT_TRUE(r.m.bios.shift & shiftbit::kShift);
  // Shift drops only at the next read, which marks the key before it as handled.
  EXPECT_EQ(r.m.dos_key_nowait(), -1);
  EXPECT_FALSE(r.m.bios.shift & shiftbit::kShift);
}

// Only program entry hands the machine the real outside: a machine built
// without it, as every test builds one, can start no process, print to no
// file and offer a child no port, whatever the environment names.
TEST(Machine, GivenNoOutsideItStartsNothingPrintsNothingAndOffersNoPort) {
  test::TempDir t;
  Rig r;
  r.m.env.set("PATH", "/usr/bin:/bin");
  r.m.env.set("SHELL", "/bin/sh");
  r.m.env.set("QXPRN", t / "prn");
  const std::string made = t / "made";
  Processes& procs = r.m.processes();
  EXPECT_EQ(procs.run_shell("touch " + made), Processes::kCannotStart);
  EXPECT_EQ(procs.run_program("touch", {made}), Processes::kCannotStart);
  EXPECT_EQ(procs.replace_process("touch", {made}, {}), Processes::kCannotStart);
  EXPECT_FALSE(procs.capture_output([](uint8_t) {}, true));
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_EQ(r.host.released, 0);
  for (const char c : std::string("page\f")) EXPECT_EQ(r.m.printer().put(static_cast<uint8_t>(c)), PrinterDevice::Put::Taken);
  r.m.printer().close();
  EXPECT_FALSE(std::filesystem::exists(t / "prn"));
  EXPECT_EQ(r.m.printer().trouble(), "");
  const ChildPaths port = r.m.child_port();
  EXPECT_EQ(port.tty + port.in + port.out, "");
}

TEST(DosConsole, KanjiSplitAcrossCallsBecomesOneJisCellPair) {
  Rig r;
  r.m.int29(0x88);  // 亜 = 88 9F
  r.m.int29(0x9F);
  EXPECT_EQ(screen_row(r.m.vram, 0), "亜");
  EXPECT_EQ(r.m.work.cursor_col, 2);
}

TEST(DosConsole, LineFeedScrollsOnlyTheScrollRange) {
  Rig r;
  r.m.work.scroll_top = 1;
  r.m.work.scroll_bottom = 2;
  for (const char* s : {"top", "a", "b"}) {
    r.m.console.locate(s[0] == 't' ? 0 : (s[0] == 'a' ? 1 : 2), 0);
    for (const char* p = s; *p; ++p) r.m.int29(static_cast<uint8_t>(*p));
  }
  // The cursor is on row 2, the bottom of the range, so "b" moves up over "a" and row 0 is left
  // out.
  r.m.int29('\n');
  EXPECT_EQ(screen_row(r.m.vram, 0), "top");
  EXPECT_EQ(screen_row(r.m.vram, 1), "b");
  EXPECT_EQ(screen_row(r.m.vram, 2), "");
}

}  // namespace
}  // namespace tw
