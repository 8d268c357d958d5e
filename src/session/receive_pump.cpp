#include "session/receive_pump.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/program.h"
#include "platform/control_codes.h"

namespace tw {

namespace {
constexpr int kCols = 80;
constexpr int kShiftModePos = 4;  // rsmode: fifth character 'S' makes SO and SI work

constexpr bool is_control(uint8_t x) { return x < 0x20 || x == kDel; }
constexpr bool is_text(uint8_t x) { return static_cast<uint8_t>(x - 0x20) <= 0x7E - 0x20; }

// The receive table leaves 20h-7Eh as they are (unless the user changed
// it): a run is then shown as it came, looked up in no table.
bool text_untranslated(const TranslationTables::Table& t) {
  static constexpr TranslationTables::Table kSame = TranslationTables::identity();
  return std::memcmp(t.data() + 0x20, kSame.data() + 0x20, 0x7F - 0x20) == 0;
}
}  // namespace

Pump::Pump(Program& p) : printer(p), p_(p) {}

uint16_t Pump::rx_line_byte(uint8_t x) {
  const uint16_t ends = p_.settings.rxterm;
  if (x == kLf && !(ends & kEndCr)) pump_byte(kCr);
  const uint16_t r = pump_byte(x);
  if (x == kCr && !(ends & kEndLf)) return pump_byte(kLf);
  return r;
}

uint16_t Pump::pump_byte(uint8_t x) {
  if (p_.settings.rawlog) p_.log.put_byte(x);
  counters.count(x);
  return is_control(x) ? control(x) : graphic(x);
}

size_t Pump::pump_text(std::span<const uint8_t> bytes) {
  // Pieces one after another, as long as each is taken whole: text, the ESC
  // that opens a sequence, the sequence's bytes, text again.
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t k = pump_piece(bytes.subspan(done));
    if (k == 0) break;
    done += k;
  }
  return done;
}

size_t Pump::pump_piece(std::span<const uint8_t> bytes) {
  if (esc_state == 1) return pump_escape(bytes);
  if (esc_state != 0) return 0;
  if (bytes[0] == kEsc) return pump_opening_escape(bytes);
  if (p_.settings.vt102 && p_.vt.modes.insert) return 0;  // each character inserts
  if (!p_.kanji.kanji_passes_ascii() || bytes[0] > 0x7E) return pump_pairs(bytes);
  if (!is_text(bytes[0])) return 0;
  std::array<uint8_t, kCols> shown;  // after rtrans
  const auto& rtrans = p_.trans.rtrans;
  const size_t most = std::min({bytes.size(), shown.size(), quiet_log_room()});
  size_t n = 0;
  const uint8_t* text_bytes = bytes.data();
  if (text_untranslated(rtrans)) {
    while (n < most && is_text(bytes[n])) ++n;
  } else {
    for (; n < most; ++n) {
      const uint8_t x = bytes[n], b = rtrans[x];
      if (!is_text(x) || !is_text(b)) break;
      shown[n] = b;
    }
    text_bytes = shown.data();
  }
  // The byte that completes the auto start's trigger goes by itself, so
  // that it starts with the ring as the byte path leaves it. The watcher
  // sees the text after the receive table, so that is what is matched.
  n = std::min(n, p_.autostart.run_before_start(std::span<const uint8_t>(text_bytes, n)));
  const Settings& s = p_.settings;
  if (s.echo && n > 0) n = p_.con.con_fast_text(std::span<const uint8_t>(text_bytes, n));
  if (n == 0) return 0;
  feed_run(bytes.first(n), std::span<const uint8_t>(text_bytes, n));
  return n;
}

size_t Pump::pump_pairs(std::span<const uint8_t> bytes) {
  // UTF8: a high byte begins a UTF-8 character; a KANJI set in GL still
  // makes pairs of ASCII bytes.
  if (p_.settings.rkanji == kCodeUtf8 && bytes[0] >= 0x80) return pump_utf8(bytes);
  std::array<uint8_t, kCols> shown;  // Shift-JIS
  size_t n = show_pairs(shown, p_.kanji.kanji_decode_pairs(bytes, shown));
  if (n == 0) return 0;
  p_.kanji.kanji_take_pairs(bytes.first(n));
  feed_run(bytes.first(n), std::span<const uint8_t>(shown.data(), n));
  return n;
}

// UTF8: three bytes of the line for each pair shown.
size_t Pump::pump_utf8(std::span<const uint8_t> bytes) {
  std::array<uint8_t, kCols> shown;  // Shift-JIS
  std::array<uint16_t, kCols / 2> ends;
  size_t n = p_.kanji.kanji_decode_utf8(bytes, shown, ends);
  // A raw log with echo off has room for so many of the line's bytes.
  if (p_.settings.rawlog) {
    const size_t room = quiet_log_room();
    while (n > 0 && ends[n / 2 - 1] > room) n -= 2;
  }
  n = show_pairs(shown, n);
  if (n == 0) return 0;
  const size_t taken = ends[n / 2 - 1];
  feed_run(bytes.first(taken), std::span<const uint8_t>(shown.data(), n));
  return taken;
}

// How many of n decoded bytes of pairs go as one run, shown on the screen.
size_t Pump::show_pairs(std::span<const uint8_t> shown, size_t n) {
  // The pair that completes the auto start's trigger goes by itself: the
  // byte path shows it before the watcher sees it, and stores it after.
  n = std::min(n, p_.autostart.run_before_start(shown.first(n)) & ~size_t{1});
  n = std::min(n, quiet_log_room() & ~size_t{1});
  const Settings& s = p_.settings;
  if (s.echo && n > 0) {
    // show_pair puts a pair from column 80 back on 79-80 (atwrap off) and
    // scrolls the region first for one from column 79 on the bottom margin
    // (atwrap on): the run ends before either, and before the console's wrap.
    Console& con = p_.con;
    const int row_end = s.atwrap && con.con_where_y() == bottom_margin() ? kCols - 1 : kCols;
    n = con.con_fast_pairs(shown.first(n), row_end);
  }
  return n;
}

// The bytes of an open sequence that only carry it on go to the emulator in
// one loop; each is also logged raw, counted and watched, as pump_byte does.
// A byte that may end the sequence goes through pump_byte, unless its
// handler may answer the host; control codes are left to the byte path, and
// the run stops short of the byte that starts the auto start (both the
// answer and the auto start look at the ring, which the caller advances
// past the whole run only after it).
size_t Pump::pump_escape(std::span<const uint8_t> bytes) {
  size_t most = 0;
  while (most < bytes.size() && !is_control(bytes[most])) ++most;
  most = std::min({most, p_.autostart.run_before_start(bytes.first(most)), quiet_log_room()});
  size_t n = 0;
  while (n < most && esc_state == 1) {
    const std::span<const uint8_t> rest = bytes.subspan(n, most - n);
    const size_t k = p_.vt.esc_feed_run(rest);
    if (k > 0) {
      const std::span<const uint8_t> run = rest.first(k);
      if (p_.settings.rawlog) p_.log.put_run(run);
      for (const uint8_t x : run) counters.count(x);
      p_.autostart.feed_run(run);
      n += k;
      continue;
    }
    if (Vt100::may_answer(rest[0])) break;
    pump_byte(rest[0]);
    ++n;
  }
  return n;
}

// ESC, when the receive table leaves it and it does not start the auto
// start, opens a sequence as pump_byte would; the sequence follows in the run.
size_t Pump::pump_opening_escape(std::span<const uint8_t> bytes) {
  const uint8_t esc = kEsc;
  if (p_.trans.rtrans[kEsc] != kEsc || p_.autostart.run_before_start(std::span<const uint8_t>(&esc, 1)) == 0)
    return 0;
  pump_byte(kEsc);
  return esc_state == 1 ? 1 + pump_escape(bytes.subspan(1)) : 1;
}

// Each output gets the run's bytes in the order pump_byte would give them.
// A write that finds the disk full closes the log and turns echo on: with
// echo off a run ends before the byte whose write may come next, so that it
// and what follows are shown as the byte path shows them. The raw log
// writes a byte before it is shown, the cooked log after.
size_t Pump::quiet_log_room() const {
  if (p_.settings.echo) return SIZE_MAX;
  const size_t room = p_.log.room();
  return p_.settings.rawlog ? room - 1 : room;
}

void Pump::feed_run(std::span<const uint8_t> raw, std::span<const uint8_t> shown) {
  const Settings& s = p_.settings;
  if (s.rawlog) p_.log.put_run(raw);
  for (const uint8_t x : raw) counters.count(x);
  p_.scroll.scroll_put_run(shown.data(), shown.size());
  if (s.printer) {
    for (const uint8_t b : shown) printer.put(b);
  }
  if (!s.rawlog) p_.log.put_run(shown);
  p_.autostart.feed_run(shown);
}

int Pump::top_margin() const { return p_.vt.top_margin; }

int Pump::bottom_margin() const { return p_.vt.bottom_margin; }

int Pump::esc_feed(uint8_t c) { return p_.vt.esc_feed(c); }

void Pump::cooked_log(uint8_t b) {
  if (!p_.settings.rawlog) p_.log.put_byte(b);
}

void Pump::store(uint8_t b) { p_.scroll.scroll_put(b); }

void Pump::watch(uint8_t b) { p_.autostart.feed(b); }

void Pump::to_printer(uint8_t b) {
  if (p_.settings.printer) printer.put(b);
}

// Rows below the top margin move up one, the bottom margin is blanked and
// the cursor stands on the row above it, in its column: the console itself
// would scroll its whole window, and the rows outside the margins must stay.
void Pump::region_scroll() {
  const int top = top_margin(), bottom = bottom_margin();
  p_.vt.vt_move_rows(top + 1, bottom, top);
  p_.vt.vt_fill_cells(kBlankAttr, 1, bottom, kCols);
  p_.con.con_goto(p_.con.con_where_x(), bottom - 1);
}

uint16_t Pump::control(uint8_t x) {
  // Inside an OSC or DCS string (quietesc) a control code is the string's.
  if (esc_state == 1 && x != kEsc && p_.vt.in_string()) {
    if (p_.vt.string_control(x)) esc_state = 0;
    return 0;
  }
  // A UTF-8 character cut short by a control code is shown broken first.
  if (p_.kanji.utf8_partial()) {
    const DecodedChar g = p_.kanji.kanji_utf8_break();
    show_pair(g.first, g.second);
  }
  if (x != 0) watch(x);
  const uint8_t c = p_.trans.rtrans[x];
  // (A loop: a call of memchr for the few bytes was a noticeable share of a
  // received escape sequence's cost.)
  const std::string& clr = p_.settings.clrchar;
  if (c != 0 && std::any_of(clr.begin(), clr.end(), [c](char k) { return static_cast<uint8_t>(k) == c; })) {
    clear_screen();
    return c;
  }
  const Settings& s = p_.settings;
  switch (c) {
    case kBel:
      if (s.echo) {
        if (s.audible || s.visible) {
          p_.ui.ui_bell();
        } else {
          p_.con.con_fast_putc(kBel);
        }
      }
      break;
    case kBs:
      backspace();
      break;
    case kHt:
      tab();
      break;
    case kFf:
      if (!s.vt100) to_printer(kFf);
      line_feed();
      break;
    case kLf:
    case kVt:
      line_feed();
      break;
    case kCr:
      carriage_return();
      break;
    case kSo:
    case kSi:
      if (s.rsmode.size() > kShiftModePos && s.rsmode[kShiftModePos] == 'S')
        p_.kanji.cs.gl = c == kSo ? 1 : 0;
      break;
    case kSub:
      esc_state = 2;
      break;
    case kEsc:
      if (esc_state != 0) esc_feed(kEsc);  // ends the open sequence
      esc_state = 1;
      break;
    default:
      // A translation to a graphic byte (or DEL) is shown as it is.
      if (c >= 0x20) show_byte(c);
      break;
  }
  return c;
}

void Pump::clear_screen() {
  if (p_.settings.echo) p_.con.con_clear_window();
  to_printer(kFf);
  cooked_log(kLf);
}

void Pump::backspace() {
  // vt102: the console's column 81 is column 80 with a wrap pending.
  if (p_.settings.vt102 && p_.vt.wrap_pending()) {
    if (p_.settings.echo) p_.con.con_goto(kCols - 1, p_.con.con_where_y());
    to_printer(kBs);
  } else if (p_.con.con_where_x() > 1) {
    if (p_.settings.echo) p_.con.con_fast_putc(kBs);
    to_printer(kBs);
  }
  store(kBs);
  cooked_log(kBs);
}

// vt102: to the next tab stop, or the last column, within the row.
void Pump::vt102_tab() {
  const int x = p_.vt.cursor_column();
  const int to = p_.vt.next_tab_stop(x);
  for (int i = x; i < to; ++i) store(' ');
  to_printer(kHt);
  cooked_log(kHt);
  if (p_.settings.echo) p_.con.con_goto(to, p_.con.con_where_y());
}

void Pump::tab() {
  if (p_.settings.vt102) {
    vt102_tab();
    return;
  }
  const int x = p_.con.con_where_x();
  const int n = 8 - ((x - 1) % 8);
  for (int i = 0; i < n; ++i) store(' ');
  to_printer(kHt);
  cooked_log(kHt);
  if (!p_.settings.echo) return;
  // The cursor moves over what the row holds, as on a VT100; from column 73
  // on the next stop is column 1 of the next row.
  if (x <= kTabScrollColumn) {
    p_.con.con_goto(x + n, p_.con.con_where_y());
    return;
  }
  if (p_.con.con_where_y() == bottom_margin()) region_scroll();
  p_.con.con_fast_putc(kCr);
  p_.m.int29(kLf);
}

void Pump::line_feed() {
  p_.kanji.kanji_reset_pair();  // a half-received pair is dropped
  if (p_.log.is_open()) {
    // Reopening every 512 lines makes what was written reach the disk.
    const uint16_t lines = p_.log.count_line();
    if ((lines & kLogFlushMask) == kLogFlushMask) p_.log.reopen();
  }
  store(kLf);
  p_.access.update_live_display();
  to_printer(kCr);
  to_printer(kLf);
  cooked_log(kLf);
  if (!p_.settings.echo) return;
  if (p_.con.con_where_y() == bottom_margin()) region_scroll();
  p_.m.int29(kLf);  // a line feed alone: the fast path would add a CR
  if (p_.settings.vt102 && p_.vt.modes.newline) carriage_return();
}

void Pump::carriage_return() {
  if (p_.settings.glreset && p_.settings.rkanji == kCodeJis) p_.kanji.cs.gl = 0;
  if (p_.settings.echo) p_.con.con_fast_putc(kCr);
  store(kCr);
}

uint16_t Pump::graphic(uint8_t x) {
  if (esc_state == 2) {
    p_.kanji.kanji_acos_switch(x);
    esc_state = 0;
    return 0;
  }
  if (esc_state == 1) {
    esc_state = esc_feed(x);
    watch(x);
    return 0;
  }
  DecodedChar d = p_.kanji.kanji_decode_byte(x);
  if (d.kind == DecodedChar::kRetry) {
    show_pair(d.first, d.second);
    d = p_.kanji.kanji_decode_byte(x);
  }
  switch (d.kind) {
    case DecodedChar::kByte:
      return show_byte(d.first);
    case DecodedChar::kPair:
      return show_pair(d.first, d.second);
    case DecodedChar::kGraph:
      return show_graph(d.first);
    case DecodedChar::kEscape:
      open_escape(d.first);
      return 0;
    case DecodedChar::kNothing:
    case DecodedChar::kRetry:  // never twice in a row
      break;
  }
  return 0;
}

void Pump::open_escape(uint8_t second) {
  esc_state = 1;
  esc_state = esc_feed(second);
}

// vt102 in insert mode: the rest of the row moves right to make room.
void Pump::make_room(int cells) {
  if (!p_.settings.vt102 || !p_.vt.modes.insert) return;
  const int x = p_.con.con_where_x();
  if (x <= kCols) p_.vt.vt_shift_cells(x, p_.con.con_where_y(), x + cells);
}

// Where a one-column character goes when the cursor stands past column 80.
void Pump::before_one_column() {
  Console& con = p_.con;
  if (con.con_where_x() != kCols + 1) return;
  if (!p_.settings.atwrap) {
    con.con_fast_putc(kBs);  // the character overwrites column 80
  } else if (con.con_where_y() == bottom_margin()) {
    region_scroll();
    con.con_goto(1, bottom_margin());
  }
}

uint16_t Pump::show_byte(uint8_t b) {
  if (p_.settings.echo) {
    make_room(1);
    before_one_column();
    p_.con.con_fast_putc(b);
  }
  store(b);
  to_printer(b);
  cooked_log(b);
  watch(b);
  return b;
}

// A user-defined character (a UTF-8 host's) is shown and stored as itself;
// the printer, the log's buffer and the watchers get its Shift-JIS stand-in
// (the log writes it out as UTF-8 where its files are).
uint16_t Pump::show_pair(uint8_t s1, uint8_t s2) {
  if (p_.settings.echo) {
    Console& con = p_.con;
    const int x = con.con_where_x();
    if (p_.m.vram.gaiji.columns(s1, s2) == 1) {
      make_room(1);
      before_one_column();
    } else {
      if (!p_.settings.atwrap && x >= kCols) {
        con.con_goto(kCols - 1, con.con_where_y());  // the pair takes columns 79-80
      } else if (p_.settings.atwrap && x >= kCols - 1 && con.con_where_y() == bottom_margin()) {
        region_scroll();
      }
      make_room(2);
    }
    con.con_fast_putc(s1);
    con.con_fast_putc(s2);
  }
  const uint16_t shown = Gaiji::is_gaiji_lead(s1) ? p_.m.vram.gaiji.stand_in(s1, s2) : static_cast<uint16_t>(s1 << 8 | s2);
  const auto t1 = static_cast<uint8_t>(shown >> 8), t2 = static_cast<uint8_t>(shown);
  watch(t1);
  watch(t2);
  store(s1);
  store(s2);
  to_printer(t1);
  to_printer(t2);
  cooked_log(s1);
  cooked_log(s2);
  return shown;
}

// The console would take a graph code for a control code: a space sets the
// cell's attribute and moves the cursor, then the code goes into that cell.
uint16_t Pump::show_graph(uint8_t g) {
  if (p_.settings.echo) {
    p_.con.con_fast_putc(' ');
    const DosWorkArea& w = p_.m.work;
    const int row = w.cursor_row, col = w.cursor_col - 1;
    // The cell the space went to; a space the console did not write (a
    // translated byte) leaves no cell to draw into.
    if (col >= 0 && col < TextVram::kCols && row < TextVram::kRows) p_.m.vram.ch(0, row, col) = g;
  }
  store(' ');
  to_printer(' ');
  cooked_log(' ');
  return g;
}

}  // namespace tw
