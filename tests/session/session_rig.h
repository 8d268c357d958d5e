// A program on the simulated machine set up as the terminal runs it (window
// rows 1-24), with a scroll-back store in main memory and a binary session
// log (every byte it is given is kept) open in a directory of its own.
#pragma once
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "support/program_rig.h"
#include "support/stored_text.h"
#include "support/temp_dir.h"

namespace tw {

struct SessionRig : ProgramRig {
  test::TempDir dir;

  SessionRig() {
    p.con.con_set_window(1, 24);
    p.settings.logdir = dir.path() + "/";
    p.settings.binlog = 1;
    p.log.open(true, false);
    p.scroll.scroll_open(ScrollStore::Kind::Plain, kStoreKilobytes);
  }
  static constexpr int32_t kStoreKilobytes = 256;
  // What the scroll-back store keeps.
  std::string stored() const { return stored_text(p.scroll); }
  // What the session log wrote; closes the log, so it comes last.
  std::string logged() {
    p.log.close();
    std::ifstream in(p.m.files.posix_path(p.log.last_path()), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Bytes from the line, through the received-byte entry.
  void receive(std::string_view bytes) {
    for (char c : bytes) p.pump.rx_line_byte(static_cast<uint8_t>(c));
  }
  std::string row(int n) const { return screen_row(m.vram, n - 1); }  // 1-based
  int x() const { return p.con.con_where_x(); }
  int y() const { return p.con.con_where_y(); }
  // Text at row n from column 1 and the cursor after it.
  void put_at(int n, std::string_view text) {
    p.con.con_goto(1, n);
    for (char c : text) p.con.con_fast_putc(static_cast<uint8_t>(c));
  }
};

// A scratch file for a printer target; removed at the end of the test.
struct ScratchFile {
  std::filesystem::path path;
  explicit ScratchFile(std::string_view name)
      : path(std::filesystem::temp_directory_path() /
             (std::string(name) + "." + std::to_string(::getpid()))) {
    std::filesystem::remove(path);
  }
  ~ScratchFile() { std::filesystem::remove(path); }
  std::string text() const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

}  // namespace tw
