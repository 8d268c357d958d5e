// A program on the simulated machine with a directory of its own (the
// program directory, where batch files are written as Shift-JIS) and the
// simulated line plugged in, for the batch interpreter's tests.
#pragma once
#include <string>
#include <string_view>

#include "platform/encoding.h"
#include "platform/sim/sim_line.h"
#include "support/program_rig.h"
#include "support/temp_dir.h"

namespace tw {

struct BatchRig : ProgramRig {
  test::TempDir dir;
  SimLine& line = attach_sim_line(m);

  BatchRig() {
    m.files.set_root(dir.path());
    m.files.set_current_dir(dir.path());
    m.work.fkey_line = 0;
    p.settings.verbose = 0;  // no status line unless a test asks for it
    p.serial.rs_setup();
  }
  // A file of the program directory; text is UTF-8 and stored as Shift-JIS.
  void file(const std::string& name, std::string_view text) const { dir.file(name, sjis(text)); }
  // QX.BCH with one section.
  void section(const std::string& name, std::string_view lines) const {
    file("QX.BCH", "#" + name + "\n" + std::string(lines) + "\n");
  }
  // Calls a batch as the call command does.
  void call(std::string_view text) { p.batch.call_batch(sjis(text), true); }
  std::string screen() const { return screen_text(m.vram); }
  std::string row(int n) const { return screen_row(m.vram, n - 1); }  // 1-based
  int32_t errorlevel() const { return p.settings.ERRORLEVEL; }
  std::string var(std::string_view name) const {
    const std::string* v = p.batch.vars.lookup_variable(sjis(name));
    return v ? utf8(*v) : std::string("<none>");
  }
};

}  // namespace tw
