// A program with the simulated line plugged in and the port set up, for the
// serial driver's tests.
#pragma once
#include <string>

#include "platform/sim/sim_line.h"
#include "support/program_rig.h"

namespace tw {

struct SerialRig : ProgramRig {
  SimLine& line = attach_sim_line(m);
  Serial& s = p.serial;

  explicit SerialRig(std::string rsmode = "N81RN") {
    m.work.fkey_line = 0;  // the bottom row is the program's, as with sw1 ON
    p.settings.rsmode = std::move(rsmode);
    s.rs_setup();
  }
  // The character at a 1-based column of the bottom row.
  uint16_t bottom(int col) const { return m.vram.ch(0, p.settings.lines - 1, col - 1); }
  // Every byte waiting in the ring, taken.
  std::string take_all() {
    std::string out;
    while (!s.ring().empty()) out.push_back(static_cast<char>(s.rs_get()));
    return out;
  }
  // Services the machine until the line stops moving.
  void settle() {
    while (m.service()) {
    }
  }
};

// count bytes of a pattern that shows any loss, duplication or reordering.
inline std::string pattern(size_t count, size_t from = 0) {
  std::string s(count, '\0');
  for (size_t i = 0; i < count; ++i) s[i] = static_cast<char>((from + i) % 251);
  return s;
}

}  // namespace tw
