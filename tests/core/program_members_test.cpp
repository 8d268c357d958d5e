// The Program's members are built in the order they are declared, so a
// member's constructor must read nothing of the Program: a member declared
// above the one it read would find it not built yet. Here the members whose
// constructors take more than the Program's address are built on storage
// that holds no Program at all, only a pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "core/program.h"
#include "platform/machine.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/sim_line.h"

namespace tw {
namespace {

constexpr unsigned char kPattern = 0xA5;

TEST(ProgramMembers, AreBuiltWithoutReadingTheProgram) {
  alignas(Program) static std::array<unsigned char, sizeof(Program)> storage;
  storage.fill(kPattern);
  Program& unbuilt = *reinterpret_cast<Program*>(storage.data());
  SimHost host;
  Machine m{host};
  {
    // Its scroll region is that of the 25-row screen, whatever the settings hold.
    const Vt100 vt(unbuilt);
    EXPECT_EQ(vt.top_margin, 1);
    EXPECT_EQ(vt.bottom_margin, Vt100::kRows - 1);
  }
  {
    // The driver talks to the machine it was given.
    Serial serial(unbuilt, m);
    attach_sim_line(m).set_carrier(true);
    EXPECT_EQ(serial.rs_carrier(), 1);
  }
  // Nothing was written into the Program either.
  EXPECT_TRUE(std::all_of(storage.begin(), storage.end(), [](unsigned char b) { return b == kPattern; }));
}

}  // namespace
}  // namespace tw
