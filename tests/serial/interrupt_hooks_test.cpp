/*
 * Checks the TEE command, the lock indicators drawn from the idle call and the guard on the disk
 * vector. TEE is set up with tee_command; the first tee_switch then starts the capture, and the
 * second ends it and adds the marker. Captured characters go into the same ring as bytes received
 * from the line, so take_all shows their order and the two compete for room. The hooks sit in the
 * machine's vectors, which the tests call directly or check for being empty.
 */
#include "serial/interrupt_hooks.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_processes.h"
#include "serial/serial_rig.h"

namespace tw {
namespace {

TEST(Tee, WithoutArgumentPrintsUsageModeAndMarker) {
  SerialRig r;
  r.s.tee_command("");
  EXPECT_EQ(screen_row(r.m.vram, 0), "TEE [-|{+|*}]. Now '-': Return of the Q.X.");
  r.s.tee_command("*");
  // A single character sets the mode and a longer text replaces the marker, so these two calls
  // leave * and Bye now for the usage line.
  r.s.tee_command("Bye now");
  r.m.console.locate(5, 0);
  r.s.tee_command("");
  EXPECT_EQ(screen_row(r.m.vram, 5), "TEE [-|{+|*}]. Now '*': Bye now");
  EXPECT_EQ(r.m.work.cursor_row, 6);  // the usage is a line of its own
  EXPECT_EQ(r.m.work.cursor_col, 0);
}

TEST(Tee, SingleCharacterChoosesTheMode) {
  struct Case {
    const char* arg;
    char mode;
  };
  for (const Case& c : {Case{"+", '+'}, Case{"*", '*'}, Case{"x", '-'}, Case{"-", '-'}}) {
    SerialRig r;
    r.s.tee_command("+");  // from capturing, so that switching off shows
    r.s.tee_command(c.arg);
    // x is no mode of its own: it switches capture off like - does, and it is not taken as a
    // marker.
    EXPECT_EQ(r.s.interrupt_hooks().tee_mode(), c.mode) << c.arg;
    EXPECT_EQ(r.s.interrupt_hooks().tee_marker(), InterruptHooks::kDefaultMarker) << c.arg;
  }
}

TEST(Tee, MarkerIsCutTo31BytesAndFollowsTheCapture) {
  SerialRig r;
  const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
  r.s.tee_command(forty);
  EXPECT_EQ(r.s.interrupt_hooks().tee_marker(), forty.substr(0, 31));
  r.s.tee_command("*");
  r.s.tee_switch();
  EXPECT_TRUE(r.s.interrupt_hooks().capture_installed());
  r.s.tee_switch();
  EXPECT_FALSE(r.s.interrupt_hooks().capture_installed());
  // Nothing was printed between the two switches, so the ring holds the marker alone.
  EXPECT_EQ(r.take_all(), forty.substr(0, 31));
}

// A shell-out's command on the simulated program execution.
void run_child(SerialRig& r, SimProcesses& procs, const char* writes) {
  // The reply is queued for the next program start, so it has to be in place before run_shell. The
  // simulated child writes the given text whatever the command says.
  procs.then([&procs, writes](const SimProcesses::Request&) {
    procs.output(writes);
    return 0;
  });
  r.m.processes().run_shell("dir");
}

TEST(Tee, ConsoleOutputAndTheChildsBetweenTheSwitchesAreCaptured) {
  struct Case {
    // With + the characters reach both the screen and the ring, with * the ring alone.
    char mode;
    const char* on_screen;
  };
  for (const Case& c : {Case{'+', "pause"}, Case{'*', ""}}) {
    SerialRig r;
    SimProcesses procs{r.host};
    r.m.use_processes(procs);
    r.s.tee_command(std::string(1, c.mode));
    r.s.tee_command("END");
    r.s.tee_switch();
    for (char ch : std::string("pause")) r.m.int29(static_cast<uint8_t>(ch));
    run_child(r, procs, "child\r\n");
    r.s.tee_switch();
    EXPECT_FALSE(procs.capturing()) << c.mode;
    EXPECT_EQ(r.take_all(), "pausechild\r\nEND") << c.mode;
    EXPECT_EQ(screen_row(r.m.vram, 0), c.on_screen) << c.mode;
    r.m.int29('x');  // the vector is back
    EXPECT_TRUE(r.s.ring().empty());
  }
}

TEST(Tee, TheMarkerFollowsWhateverPartOfALargeOutputFitted) {
  for (bool line_too : {false, true}) {
    SerialRig r("N81NN");
    r.s.tee_command("*");
    r.s.tee_switch();
    const std::string output = pattern(RxRing::kSize + 100);
    if (line_too) {
      r.line.feed(pattern(RxRing::kSize));  // the host goes on sending meanwhile
      r.settle();
    }
    for (char ch : output) r.m.int29(static_cast<uint8_t>(ch));
    r.s.tee_switch();
    const std::string got = r.take_all();
    // The line's bytes arrive after the capture has started, so they too have to leave the marker
    // its room. When the line has filled the ring before the switch, as in
    // AFullRingKeepsWaitingBytesAndDropsTheNewest, the marker is cut instead.
    EXPECT_EQ(got.size(), RxRing::kSize - 1) << line_too;
    EXPECT_TRUE(got.ends_with(InterruptHooks::kDefaultMarker)) << line_too;
  }
}

TEST(Tee, SwitchingWithCaptureOffDoesNothing) {
  SerialRig r;
  SimProcesses procs{r.host};
  r.m.use_processes(procs);
  r.s.tee_switch();
  EXPECT_FALSE(r.s.interrupt_hooks().capture_installed());
  run_child(r, procs, "child\r\n");
  r.s.tee_switch();
  EXPECT_TRUE(r.s.ring().empty());
}

TEST(Tee, AFullRingKeepsWaitingBytesAndDropsTheNewest) {
  SerialRig r("N81NN");
  // Leaves 5 free places of the kSize - 1 that the ring can hold, so just the first five letters
  // of the default marker fit.
  const std::string waiting = pattern(RxRing::kSize - 1 - 5);
  r.line.feed(waiting);
  r.settle();
  r.s.tee_command("*");
  r.s.tee_switch();
  r.s.tee_switch();
  const std::string got = r.take_all();
  EXPECT_EQ(got.size(), RxRing::kSize - 1);
  EXPECT_TRUE(got.substr(0, waiting.size()) == waiting);
  EXPECT_EQ(got.substr(waiting.size()), "Retur");
}

struct LockCase {
  uint16_t sw1;
  uint8_t shift;
  uint16_t col2, col3;
};

class LockIndicatorTest : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockIndicatorTest, IdleCallShowsCapsAndKana) {
  const LockCase c = GetParam();
  SerialRig r;
  r.p.settings.sw1 = c.sw1;
  const int row = r.p.settings.lines - 1;
  // Indexes 1 and 2 are columns 2 and 3 of bottom(), which counts from 1. The old contents show
  // what the call wrote: with sw1 at 0 they must stay.
  r.m.vram.ch(0, row, 1) = 'x';
  r.m.vram.ch(0, row, 2) = 'y';
  r.m.vram.at(0, row, 1) = 0x04;
  r.m.bios.shift = c.shift;
  ASSERT_TRUE(static_cast<bool>(r.m.vectors.dos_idle));
  r.m.vectors.dos_idle();
  EXPECT_EQ(r.bottom(2), c.col2);
  EXPECT_EQ(r.bottom(3), c.col3);
  EXPECT_EQ(r.m.vram.at(0, row, 1), c.sw1 ? 0xE5 : 0x04);
}

INSTANTIATE_TEST_SUITE_P(
    Locks, LockIndicatorTest,
    ::testing::Values(LockCase{1, shiftbit::kCaps | shiftbit::kKana, 'C', 0xB6},
                      LockCase{1, shiftbit::kCaps, 'C', ' '}, LockCase{1, shiftbit::kKana, ' ', 0xB6},
                      LockCase{1, 0, ' ', ' '},
                      LockCase{0, shiftbit::kCaps | shiftbit::kKana, 'x', 'y'}));

TEST(IdleHook, OffDuringAShellOutAndBackAfter) {
  SerialRig r;
  r.s.idle_hook(false);
  EXPECT_FALSE(static_cast<bool>(r.m.vectors.dos_idle));
  r.s.idle_hook(true);
  // sw1 keeps its default here, which has to be on for the C to appear.
  r.m.bios.shift = shiftbit::kCaps;
  r.m.vectors.dos_idle();
  EXPECT_EQ(r.bottom(2), 'C');
}

TEST(DiskGuard, TakesAndGivesBackTheVector) {
  SerialRig r;
  EXPECT_FALSE(static_cast<bool>(r.m.vectors.disk_bios));
  r.s.diskbios_guard(true);
  ASSERT_TRUE(static_cast<bool>(r.m.vectors.disk_bios));
  r.m.vectors.disk_bios();  // no disk BIOS to guard here: a call does nothing
  EXPECT_TRUE(r.m.serial.rts());
  r.s.diskbios_guard(false);
  EXPECT_FALSE(static_cast<bool>(r.m.vectors.disk_bios));
}

}  // namespace
}  // namespace tw
