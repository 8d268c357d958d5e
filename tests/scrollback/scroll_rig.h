// A program with a directory of its own for the scroll-back tests: the
// persistent memory's files go there; helpers feed text and read the ring.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/encoding.h"
#include "platform/sim/sim_screen.h"
#include "support/program_rig.h"
#include "support/temp_dir.h"

namespace tw {

// The home directory outlives each program in it, as between two runs.
struct ScrollHome {
  test::TempDir dir;
  std::string path(const std::string& name) const { return dir / name; }
};

struct ScrollRig : ProgramRig {
  explicit ScrollRig(const ScrollHome& home) {
    m.files.set_root(home.dir.path());
    m.files.set_current_dir(home.dir.path());
    m.pmem.set_directory("");
    p.con.con_set_mode(0);
    p.con.con_set_window(1, 24);
  }
  // Characters as the pump hands them to the store.
  void put(std::string_view text) {
    for (char c : text) p.scroll.scroll_put(static_cast<uint8_t>(c));
  }
  // Bytes from the line, through the receive pump.
  void receive(std::string_view bytes) {
    for (char c : bytes) p.pump.rx_line_byte(static_cast<uint8_t>(c));
  }
  // "line 1\r\n" to "line n\r\n" through the pump.
  void numbered_lines(int first, int last) {
    for (int i = first; i <= last; ++i) receive("line " + std::to_string(i) + "\r\n");
  }
  // The kept text from the oldest byte to the newest.
  std::string kept() const {
    const ScrollStore& s = p.scroll;
    std::string out;
    if (!s.has_buffer()) return out;
    const uint32_t from = s.wrapped() ? s.next(s.write_pos()) : 0;
    for (uint32_t q = from; q != s.write_pos(); q = s.next(q)) out += static_cast<char>(s.at(q));
    return out;
  }
  // Row r (1-based) of the viewer's page.
  std::string view_row(int r) const { return screen_row(m.vram, r - 1, 1); }
  void viewer_key(int k, bool shift = false) {
    m.bios.shift = shift ? shiftbit::kShift : 0;
    p.viewer.viewer_key(k);
    m.bios.shift = 0;
  }
  void open_viewer(int k = 0x7F, bool shift = false) {
    m.bios.shift = shift ? shiftbit::kShift : 0;
    p.viewer.viewer_open_key(k);
    m.bios.shift = 0;
  }
};

}  // namespace tw
