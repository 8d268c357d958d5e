// MS-DOS's console for the PC-9801, as far as the program uses it: INT 29h
// (fast output, with escape sequences) and INT DCh CL=10h (character output,
// attribute, cursor, erase, insert/delete line, graph/kanji mode), writing into
// text VRAM inside the scroll range kept in the DOS work area.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/crt.h"
#include "platform/text_vram.h"
#include "platform/work_area.h"

namespace tw {

class KeyDefinitions;

class DosConsole {
 public:
  DosConsole(TextVram& vram, Crt& crt, DosWorkArea& work) : vram_(vram), crt_(crt), work_(work) {}

  std::function<void()> on_bell;  // BEL reaches the machine's bell

  void fast_putc(uint8_t ch);       // INT 29h
  // INT 29h for bytes 20h-7Eh, as many as fit before the end of the row
  // (none while an escape sequence or a kanji pair is open, or the cursor
  // stands past the last column): what fast_putc would do for each. Returns
  // how many were written.
  size_t put_text(std::span<const uint8_t> text);
  // INT 29h for Shift-JIS pairs (lead, trail), two cells each (a one-column
  // user-defined character one): the whole
  // pairs that fit before column row_end of the row, in kanji mode only, up
  // to the first two bytes that are not a pair. Returns the bytes written.
  size_t put_pairs(std::span<const uint8_t> pairs, int row_end);
  void putc(uint8_t ch);            // INT DCh CL=10h AH=00h
  void set_attr(uint8_t a);         // AH=02h
  void locate(int row, int col);    // AH=03h, absolute 0-based
  void clear_eol();                 // AH=0Bh DL=0
  void insert_lines(int n);         // AH=0Ch
  void delete_lines(int n);         // AH=0Dh
  void char_mode(int m);            // AH=0Eh: 3 graph, 0 kanji
  bool graph_mode() const { return graph_; }

  // Scrolls rows top..bottom (0-based, absolute) of page 0 up by one.
  void scroll_up(int top, int bottom);
  // MS-DOS draws its own function-key line while 0060:0111 is 1.
  void draw_dos_fkey_line(const KeyDefinitions& defs, bool shift);

 private:
  // The attribute word written with a character: display_attr and ours.
  uint16_t pen() const;
  void write(uint8_t ch, bool escapes);
  void control(uint8_t ch);
  void glyph(uint16_t word);
  void kanji(uint8_t s1, uint8_t s2);
  // Writes a pair at row, col; returns the cells it took.
  int kanji_cells(int row, int col, uint8_t s1, uint8_t s2);
  void wrap_if_past_end(int width);
  void line_feed();
  void escape(uint8_t ch);
  void csi_final(uint8_t ch);
  void clear_cells(int row, int col_from, int col_to);
  void sync_cursor();
  int screen_rows() const { return crt_.rows(); }

  TextVram& vram_;
  Crt& crt_;
  DosWorkArea& work_;
  bool graph_ = false;
  int lead_ = -1;  // pending Shift-JIS lead byte
  enum class Esc { None, Start, Paren, Csi, Locate1, Locate2 } esc_ = Esc::None;
  std::array<int, 8> params_{};
  int nparams_ = 0;
  bool private_ = false;  // '>' after CSI
  int locate_row_ = 0;
  int saved_row_ = 0, saved_col_ = 0;
};

}  // namespace tw
