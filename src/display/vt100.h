// The VT100 emulator: the recognizer that follows the sequence patterns over
// the bytes after ESC, the handlers of each pattern kind, the
// scroll margins and attribute they work on, the alternate screen and the
// row and cell operations the receive pump shares.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "display/code_set.h"
#include "display/esc_patterns.h"
#include "display/esc_recognizer.h"
#include "display/unrecognised_list.h"
#include "platform/text_vram.h"

namespace tw {

class Program;

class Vt100 {
 public:
  static constexpr size_t kSequenceMax = 32;   // bytes after ESC before giving up
  static constexpr uint8_t kBlankAttr = 0xE0;  // white, not visible: blanked cells
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;
  static constexpr int kAltScreenWords = 2 * kRows * kCols;  // 8000 bytes, both planes

  explicit Vt100(Program& p);
  Vt100(const Vt100&) = delete;
  Vt100& operator=(const Vt100&) = delete;

  // Where the emulator's answers to the host go: sent whole through the
  // senders, set by the program when it is put together; an empty hook drops them.
  std::function<void(std::string_view)> send_sequence;

  // Scroll region, rows counted from 1; the terminal reset sets it again.
  // Until then the region of the 25-row screen every program starts on.
  int top_margin = 1;
  int bottom_margin = kRows - 1;
  uint8_t attr = TextVram::kPlainAttr;  // what SGR works on
  // With vt102 on, what a VT102 renders beyond the attribute byte: bold and
  // the colours as the host named them; written with each character as an
  // entry of the screen's table of such renditions.
  using Colour = ExtColour;
  using Rendition = ExtRendition;
  Rendition rendition;
  struct Saved {
    int x = 1, y = 1;
    uint8_t attr = TextVram::kPlainAttr;
    // vt102: the rest a VT102 keeps with the cursor.
    bool pending_wrap = false, origin = false;
    Rendition rendition;
    std::array<Charset, CodeSet::kSets> g{Charset::Roman, Charset::Kana, Charset::Kana, Charset::Kanji};
    uint8_t gl = 0, gr = 1;
  } saved;

  static constexpr std::array<bool, kCols> every_8_columns() {
    std::array<bool, kCols> stops{};
    for (int x = 9; x <= kCols; x += 8) stops[x - 1] = true;
    return stops;
  }
  // vt102: the modes a VT102 keeps of its own and its tab stops.
  struct Modes {
    bool insert = false;           // IRM: text moves the rest of the row right
    bool newline = false;          // LNM: LF, VT, FF return the carriage too
    bool origin = false;           // DECOM: rows counted from the top margin
    bool bracketed_paste = false;  // ?2004: a paste reaches the host bracketed
    std::array<bool, kCols> tab_stop = every_8_columns();  // [x - 1]: a stop at column x
  } modes;
  // Modes and tab stops as a VT102 has them at power-up (a stop every 8
  // columns); the terminal reset calls it.
  void vt102_reset();
  // vt102: the column a VT102 has the cursor in: the console stands on a
  // column 81 of its own after writing column 80, which is column 80 with a
  // wrap pending.
  int cursor_column() const;
  bool wrap_pending() const;
  // vt102: the next tab stop right of column x, or column 80.
  int next_tab_stop(int x) const;

  // One byte after ESC: 1 while the sequence goes on, 0 when it has ended.
  // ESC itself ends an open sequence as unrecognised and returns 1.
  int esc_feed(uint8_t c);
  // The leading bytes of a run that esc_feed would take one by one only to
  // carry the open sequence on (no pattern ends, nothing is shown or run):
  // taken in one loop; returns how many. 0 where the next byte must go
  // through esc_feed (it may end the sequence; a quiet sequence or string).
  size_t esc_feed_run(std::span<const uint8_t> bytes);
  void esc_reset();
  // Whether c may end a sequence the emulator answers (device attributes,
  // status and cursor reports, DECREQTPARM, DECID): the receive pump gives
  // such a byte the byte path, so that the answer goes out with the ring
  // read past it (a sender held by the line shows what the host sends).
  static constexpr bool may_answer(uint8_t c) { return c == 'c' || c == 'n' || c == 'x' || c == 'Z'; }
  // The pesc listing: "cnt=%d,'%s'\n" for each entry, newest first.
  void esc_list_unrecognised();
  const UnrecognisedList& unrecognised() const { return unrecognised_; }
  // Where the bytes since ESC stand among the patterns.
  esc::Recognizer recognizer;

  // quietesc: the bytes of an OSC or DCS string are the emulator's. A
  // control code inside one is taken by string_control; true when it ended
  // the string (BEL, CAN, SUB).
  bool in_string() const { return quiet_ == Quiet::kString || quiet_ == Quiet::kStringEsc; }
  bool string_control(uint8_t c);

  void vt_free_alt_screen();
  bool has_alt_screen() const { return alt_ != nullptr; }
  // Whole rows first..last of page 0 (both planes) copied to start at row to.
  void vt_move_rows(int first, int last, int to);
  // Within one row: to > from inserts blanks at from, to < from deletes at to.
  void vt_shift_cells(int from, int row, int to);
  // n cells from column x, row y, running on across rows: spaces of attr.
  void vt_fill_cells(uint8_t attr, int x, int y, int n);

 private:
  using Values = esc::Values;
  bool run_handler(esc::Kind kind, const Values& v);
  void show_unrecognised();
  enum class Shape : uint8_t { kNone, kParameters, kTail, kWhole };
  Shape quiet_csi_shape() const;
  int quiet_feed(uint8_t c);
  void quiet_end();
  void alternate_screen(bool on);

  // vt102: the sequences a VT102 takes otherwise than the handlers below
  // or beyond them. kNotMine leaves the sequence to those handlers.
  enum class Vt102 : uint8_t { kNotMine, kAccepted, kDeclined };
  Vt102 vt102_handler(esc::Kind kind, const Values& v);
  Vt102 vt102_esc_char(uint8_t c);
  Vt102 vt102_esc_two(uint8_t c1, uint8_t c2);
  Vt102 vt102_csi_one(int n, uint8_t final);
  Vt102 vt102_cursor(int n, uint8_t final);
  Vt102 vt102_csi_two(int p1, int p2, uint8_t final);
  Vt102 vt102_private(int n, uint8_t letter);
  void vt102_home();
  void vt102_goto(int x, int y);
  void vt102_erase_display(int n);
  void vt102_reply_attributes();
  void vt102_reply_parameters(int n);
  void vt102_save_cursor();
  void vt102_restore_cursor();
  void vt102_alignment();
  void vt102_full_reset();
  // SGR over the parameter text of seq_ (';' and ':' both separate), with
  // bold, the ends of each rendition and the extended colours.
  void vt102_sgr_text();
  static constexpr size_t kSgrValues = 40;  // numbers of one SGR taken; the rest are ignored
  size_t parameter_values(std::array<int, kSgrValues>& v, std::array<bool, kSgrValues>& sub) const;
  void vt102_params_final();
  size_t vt102_colour(const std::array<int, kSgrValues>& v, size_t end, size_t i, Colour& out);
  void vt102_sgr(int n);
  uint8_t vt102_attr_byte() const;
  // The entry of the screen's rendition table for the rendition (0 for the
  // plain one, or when the table is full of renditions still on the screen).
  uint8_t rendition_entry();
  void collect_renditions();
  void vt102_set_pen();
  // A CSI of parameters only (digits ; :, after a '?' or not) so far.
  bool plain_parameters() const;

  // Handlers: true when the sequence is accepted.
  bool esc_char(uint8_t c);
  bool csi_numbers(const Values& v);
  bool csi_two(int p1, int p2, uint8_t final);
  bool csi_one(int n, uint8_t final);
  bool csi_bare(uint8_t final);
  bool private_mode(int n, uint8_t letter);
  bool console_mode(int n, uint8_t letter);
  bool esc_two(uint8_t c1, uint8_t c2);
  bool esc_dollar(uint8_t c1, uint8_t c2);
  bool announcer(uint8_t c2);
  bool designate(int g, uint8_t c2);
  bool designate_multibyte(int g, uint8_t c2);

  // Effects shared by handlers.
  void sgr(int n);
  void save_cursor();
  void restore_cursor();
  void index_down();
  void reverse_index();
  void erase_display(int n);
  void erase_line(int n);
  void insert_lines(int n);
  void delete_lines(int n);
  void reply(std::string_view text);
  void send_pending_reply();
  void blank_rows(int first, int last);
  int lines() const;

  Program& p_;
  std::string seq_;
  UnrecognisedList unrecognised_;
  // A reply goes out once the sequence that asked for it is finished.
  std::string pending_reply_;
  using AltScreen = std::array<uint16_t, kAltScreenWords>;
  std::unique_ptr<AltScreen> alt_;
  // quietesc: a CSI sequence no VT100 knows, that the patterns gave up on,
  // going on to its final byte (past its parameters: in its intermediates);
  // an OSC or DCS string, and the ESC that may end it.
  // vt102: kParams, a CSI with sub-parameters (':') or more numbers than the
  // patterns hold, going on to its final byte.
  enum class Quiet : uint8_t { kNone, kCsi, kCsiTail, kString, kStringEsc, kParams };
  static constexpr size_t kQuietMax = 4096;
  static constexpr size_t kParamsMax = 128;  // vt102: bytes of one parameter list kept  // bytes taken before giving up on one
  Quiet quiet_ = Quiet::kNone;
  size_t quiet_len_ = 0;
};

}  // namespace tw
