#include "core/system_info.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_screen.h"
#include "support/program_rig.h"

namespace tw {
namespace {

std::string info_line(size_t n, size_t min, uint64_t f) {
  return "coreleft = " + std::to_string(n) + "byte(" + std::to_string(min) + "min), farcoreleft = " +
         std::to_string(f) + "byte.";
}

TEST(SystemInfo, MemoryLineAndFeatureLineWithTheLowestFreeSizeThatNeverRises) {
  ProgramRig r;
  r.host.free_bytes = 5'000'000'000;  // beyond 32 bits: shown whole
  BatchHeap& heap = r.p.batch.heap;
  ASSERT_TRUE(heap.take_raw(1000));
  r.p.sysinfo.show_system_info();
  heap.give_raw(1000);
  r.p.sysinfo.show_system_info();
  EXPECT_EQ(screen_row(r.m.vram, 0), info_line(64535, 64535, 5'000'000'000));
  EXPECT_EQ(screen_row(r.m.vram, 1), "ASM QXVDBG VT100 SCRL RESUME DIAL EMS");
  // Room given back shows in the first figure; the lowest stays where it was.
  EXPECT_EQ(screen_row(r.m.vram, 2), info_line(65535, 64535, 5'000'000'000));
  EXPECT_EQ(r.p.batch.lowest_free_memory, 64535u);
}

TEST(SystemInfo, ShowsTheLowestABatchLeftBelowTheFreeSizeNow) {
  ProgramRig r;
  r.p.batch.lowest_free_memory = 40000;  // as a batch that used much memory leaves it
  r.p.sysinfo.show_system_info();
  EXPECT_EQ(screen_row(r.m.vram, 0), info_line(65535, 40000, SimHost{}.free_bytes));
}

}  // namespace
}  // namespace tw
