// A program with a program directory of its own, the simulated line as the
// modem and the keys of the dialogue pieces, for the dialer's tests. The
// phone book is written as Shift-JIS from UTF-8 text with LF lines.
#pragma once
#include <string>
#include <string_view>

#include "console/ui_rig.h"
#include "platform/encoding.h"
#include "platform/sim/sim_line.h"
#include "support/temp_dir.h"

namespace tw::test {

struct DialRig : UiRig {
  TempDir dir;
  SimLine& line = attach_sim_line(m);

  DialRig() {
    m.files.set_root(dir.path());
    m.files.set_current_dir(dir.path());
    p.settings.verbose = 0;  // no batch status line
    p.settings.initcmd = "Z";
    p.serial.rs_setup();
  }
  void book(std::string_view utf8_text) const { dir.file("QXV.DAT", sjis(utf8_text)); }
  std::string screen() const { return screen_text(m.vram); }
  // How often text was sent to the line.
  int sent_count(std::string_view text) const {
    int n = 0;
    for (size_t at = line.sent().find(text); at != std::string::npos; at = line.sent().find(text, at + 1)) ++n;
    return n;
  }
};

}  // namespace tw::test
