// A program with a directory of its own (root and current directory, where
// logs, QX.REC and the tables go), the simulated line plugged in and the
// label line the program's, at a chosen local time, for the log tests.
#pragma once
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/encoding.h"
#include "platform/sim/sim_line.h"
#include "platform/sim/sim_screen.h"
#include "support/program_rig.h"
#include "support/temp_dir.h"

namespace tw {

struct LogRig : ProgramRig {
  test::TempDir dir;
  SimLine& line = attach_sim_line(m);

  LogRig() {
    m.files.set_root(dir.path());
    m.files.set_current_dir(dir.path());
    m.work.fkey_line = 0;
    p.settings.verbose = 0;
    p.con.con_set_window(1, 24);
    p.serial.rs_setup();
  }
  // The local (Japan) clock set to a time.
  void at(int y, int mo, int d, int h, int mi, int s = 0) {
    LocalTime t;
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
    host.set_epoch_ms(m.zone.to_epoch(t) * 1000);
  }
  void pass(int64_t seconds) { host.advance(seconds * 1000); }
  // A file of the directory as its bytes ("<none>" when it is missing).
  std::string file(const std::string& name) const {
    std::ifstream f(dir / name, std::ios::binary);
    if (!f) return "<none>";
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  // Bytes from the line as one turn of the terminal loop takes them: through
  // the received-byte entry, then the turn's write of the log.
  void receive(std::string_view bytes) {
    for (char c : bytes) p.pump.rx_line_byte(static_cast<uint8_t>(c));
    p.log.write_out();
  }
  // The carrier as the serial driver's watch sees it at its next look.
  void carrier(bool on) {
    line.set_carrier(on);
    p.serial.rs_available();
  }
  std::string screen() const { return screen_text(m.vram); }
  std::string bottom_row() const { return screen_row(m.vram, p.settings.lines - 1); }
};

}  // namespace tw
