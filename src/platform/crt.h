// CRT state of the virtual PC-9801: 20/25-row mode, the display areas (the
// split screen), the text cursor as the display controller holds it, and the
// graphics plane switch. The renderer draws from this and TextVram.
#pragma once
#include <array>
#include <cstdint>

namespace tw {

struct DisplayArea {
  uint16_t start_byte = 0;  // byte address in the text planes (0x1000 = page 1)
  uint8_t rows = 25;
  bool operator==(const DisplayArea&) const = default;
};

struct Crt {
  bool rows20 = false;  // INT 18h AH=0Ah AL bit 0
  bool cols40 = false;  // AL bit 1
  bool text_on = true;
  bool graphics_on = false;  // INT 18h AH=40h / 41h
  bool reverse_screen = false;  // ours: the whole picture in reverse video (DECSCNM)

  // INT 18h AH=0Fh: up to four display areas stacked from the top.
  std::array<DisplayArea, 4> areas{};
  int area_count = 1;

  // Cursor position in cells, absolute and 0-based (row, column of page 0).
  int cursor_row = 0;
  int cursor_col = 0;

  // Cursor form as programmed through the display controller (command 0x4B).
  bool cursor_shown = true;
  bool cursor_steady = false;
  uint8_t cursor_top = 8;      // first raster line of the block
  uint8_t cursor_bottom = 15;  // last raster line (15 in 25-row mode, 19 in 20-row mode)
  uint8_t cursor_rate = 12;

  int rows() const { return rows20 ? 20 : 25; }
  int raster_lines() const { return rows20 ? 20 : 16; }

  // INT 18h AH=0Ah: sets the mode and resets the display to one area.
  void set_mode(uint8_t al) {
    rows20 = al & 1;
    cols40 = al & 2;
    areas[0] = DisplayArea{0, static_cast<uint8_t>(rows())};
    area_count = 1;
  }
  uint8_t mode() const { return static_cast<uint8_t>((rows20 ? 1 : 0) | (cols40 ? 2 : 0)); }

  // Text display controller ports: 0x62 command, 0x60 parameters.
  void gdc_command(uint8_t cmd) {
    gdc_cmd_ = cmd;
    gdc_nparam_ = 0;
  }
  void gdc_param(uint8_t p) {
    if (gdc_cmd_ != 0x4B) return;  // only the cursor form command is modelled
    if (gdc_nparam_ < 3) gdc_params_[gdc_nparam_++] = p;
    if (gdc_nparam_ == 3) apply_cursor_form();
  }

  // Bumped by changes made behind the fields' back (the cursor form).
  uint32_t generation = 0;

  bool operator==(const Crt&) const = default;

 private:
  void apply_cursor_form() {
    // P1: bit 7 display cursor, bits 0-4 lines per row - 1.
    // P2: bits 0-4 cursor top, bit 5 steady (blink off), bits 6-7 rate low.
    // P3: bits 0-2 rate high, bits 3-7 cursor bottom.
    cursor_shown = gdc_params_[0] & 0x80;
    cursor_top = gdc_params_[1] & 0x1F;
    cursor_steady = gdc_params_[1] & 0x20;
    cursor_rate = static_cast<uint8_t>(((gdc_params_[1] >> 6) & 3) | ((gdc_params_[2] & 7) << 2));
    cursor_bottom = gdc_params_[2] >> 3;
    ++generation;
  }
  uint8_t gdc_cmd_ = 0;
  int gdc_nparam_ = 0;
  std::array<uint8_t, 3> gdc_params_{};
};

}  // namespace tw
