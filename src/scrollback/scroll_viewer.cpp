#include "scrollback/scroll_viewer.h"

#include <algorithm>
#include <cstdio>

#include "console/key_codes.h"
#include "console/key_codes.h"
#include "core/program.h"
#include "platform/charset.h"
#include "platform/control_codes.h"
#include "platform/encoding.h"
#include "scrollback/scroll_search.h"

namespace tw {

namespace {
constexpr int kCols = 80;
constexpr int kStatusTextCol = 5;    // 1-based columns of the status line
constexpr int kMarkZeroCol = 2;
constexpr int kLogNoteCol = 9;
constexpr int kMarkNoteCol = 73;
constexpr int kFindX = 41, kFindY = 22, kFindWidth = 32;
constexpr int kPageBytes = 0x1000;  // page 1 of the text planes
constexpr int kRowBytes = 160;
constexpr uint8_t kSoftBreak = 0x00;
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kShownBackslash = 0xFC, kShownBackslashNobkq = 0xEF, kShownBackquote = 0xDE;

// Both bytes of an EUC pair lie in this range; without their top bit they are the JIS pair.
constexpr bool euc_byte(uint8_t b) { return b >= 0xA1 && b <= 0xFE; }
// The key the shifted digit characters '!' to ')' stand for, else -1.
int shifted_digit(int k) {
  constexpr std::string_view kShifted = "!\"#$%&'()";
  const size_t i = kShifted.find(static_cast<char>(k));
  // '!' is found at index 0 and gives 1, ')' at 8 gives 9. The range test keeps codes above 0x7F
  // from matching once they are narrowed to char.
  return k > 0 && k < 0x80 && i != std::string_view::npos ? static_cast<int>(i) + 1 : -1;
}
}  // namespace

int ScrollViewer::height() const { return p_.settings.height; }
int ScrollViewer::lines() const { return p_.settings.lines; }
bool ScrollViewer::shift_held() const { return p_.m.bios.shift & shiftbit::kShift; }
void ScrollViewer::redraw() { viewer_draw(p_.scroll.view_pos); }

// Rows and columns count from 1 here and from 0 in the text memory. Cells outside the page are
// dropped, so callers need not clip.
void ScrollViewer::cell(int row, int col, uint16_t chr, uint8_t attr) {
  if (row < 1 || row > TextVram::kRows || col < 1 || col > kCols) return;
  p_.m.vram.ch(1, row - 1, col - 1) = chr;
  p_.m.vram.at(1, row - 1, col - 1) = attr;
}

// An exclusive-or: a second flip undoes the first, as long as the attribute was not rewritten in
// between.
void ScrollViewer::flip_reverse(int row, int col) {
  if (row < 1 || row > TextVram::kRows || col < 1 || col > kCols) return;
  p_.m.vram.at(1, row - 1, col - 1) ^= attr::kReverse;
}

// Shift-JIS text on the status line from a 1-based column.
void ScrollViewer::status_text(int col, std::string_view text) {
  const int row = height() + 1;
  for (size_t i = 0; i < text.size() && col <= kCols; ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    // A pair needs its second byte and two free cells; otherwise the lead byte is shown alone in
    // one cell.
    if (charset::is_lead(b) && i + 1 < text.size() && col < kCols) {
      const charset::Pair j = charset::to_jis(b, static_cast<uint8_t>(text[++i]));
      cell(row, col++, charset::vram_left(j.first, j.second), attr_);
      cell(row, col++, charset::vram_right(j.first, j.second), attr_);
    } else {
      cell(row, col++, b, attr_);
    }
  }
}

void ScrollViewer::split() {
  // With a height of 10 on 25 lines, page 1 supplies 11 rows (text and status line) and page 0 the
  // other 14, from byte 11 * 160 = 1760, so the terminal's lower rows stay where they were.
  const int h = height(), n = lines();
  std::array<DisplayArea, 2> areas{DisplayArea{kPageBytes, static_cast<uint8_t>(h + 1)},
                                   DisplayArea{static_cast<uint16_t>((h + 1) * kRowBytes),
                                               static_cast<uint8_t>(std::max(0, n - h - 1))}};
  const int count = n - h - 1 > 0 ? 2 : 1;
  const Crt& crt = p_.m.crt;
  // This runs at each viewer key, so the display is left alone when it is already split this way.
  if (crt.area_count == count && std::equal(areas.begin(), areas.begin() + count, crt.areas.begin())) return;
  p_.m.crt_set_areas(std::span<const DisplayArea>(areas.data(), count));
}

void ScrollViewer::unsplit() {
  const DisplayArea whole{0, static_cast<uint8_t>(lines())};
  p_.m.crt_set_areas(std::span<const DisplayArea>(&whole, 1));
}

// While the Find box is open its rows must show: the window gives way to
// the terminal page from the row above the box.
void ScrollViewer::areas_for_prompt(int box_row) {
  const int n = lines();
  // Rows the viewer may keep above the box. For box row 22, a height of 24 is cut to 21 rows,
  // while a height of 10 keeps its 11.
  const int top_rows = std::clamp(box_row - 1, 0, height() + 1);
  if (top_rows == height() + 1 && n - top_rows > 0) return;  // the box is below the window already
  std::array<DisplayArea, 2> areas{DisplayArea{kPageBytes, static_cast<uint8_t>(top_rows)},
                                   DisplayArea{static_cast<uint16_t>(top_rows * kRowBytes),
                                               static_cast<uint8_t>(n - top_rows)}};
  if (top_rows == 0)
    p_.m.crt_set_areas(std::span<const DisplayArea>(&areas[1], 1));
  else
    p_.m.crt_set_areas(areas);
}

int ScrollViewer::viewer_open_key(int key) {
  if (key != 0xFD && key != 0x7F) return open_ ? 1 : 0;
  ScrollStore& s = p_.scroll;
  if (!s.has_buffer()) return 0;
  // Paired with the resume in close(); it comes after the buffer test so that a refused opening
  // leaves the front end running.
  p_.fep.fepctl_suspend();
  s.refresh_view_bounds();
  uint32_t end = s.viewer_end;
  if (shift_held()) {
    // The page that was shown when the viewer was left: its last line is the
    // one before the position kept then (unless that is the newest text).
    end = s.saved_view_pos;
    if (end != s.viewer_end && ScrollStore::is_line_end(s.at(s.prev(end)))) end = s.prev(end);
  }
  Settings& st = p_.settings;
  // The status line needs row height + 1, so the window may take lines - 1 rows at most. The lower
  // limit is applied last and wins on a screen of one line.
  if (st.height > st.lines - 1) st.height = static_cast<uint16_t>(st.lines - 1);
  if (st.height < 1) st.height = 1;
  cursor_row_ = std::clamp(cursor_row_, 1, height());
  attr_ = static_cast<uint8_t>(st.scrlvideo);
  prefix_ = false;
  open_ = true;
  // Going back height - 1 lines puts the line holding end on the last row.
  s.view_pos = s.scroll_back_lines(height() - 1, end);
  // Page 1 is filled before the split makes it visible.
  redraw();
  split();
  return 1;
}

// Lays the text out from pos and stores the row positions. It does not set view_pos: callers
// assign that themselves, and the store's bounds must be fresh.
void ScrollViewer::viewer_draw(uint32_t pos) {
  ScrollStore& s = p_.scroll;
  const Settings& st = p_.settings;
  p_.m.keyboard.flush();  // keys piled up meanwhile would run past the place
  const int h = height();
  // The byte budget: at most 80 characters and a line end for each row, and never past viewer_end.
  uint32_t left = std::min<uint32_t>(static_cast<uint32_t>(h * kMaxLineBytes), s.distance(pos, s.viewer_end));
  uint32_t p = pos;
  // The rows are about to be rewritten, which wipes the old cursor mark. Without this reset
  // draw_status would take an unchanged cursor row as already marked.
  marked_row_ = 0;
  for (int row = 1; row <= h; ++row) {
    // Rows below the end of the text all get the position where drawing stopped. Entries run to h
    // + 1, so the array's 26 places allow a height of 24.
    row_start_[row] = p;
    if (row == cursor_row_) cursor_pos_ = p;
    for (int c = 1; c <= kCols; ++c) cell(row, c, kBlank, attr_);
    // col is where the next character goes, end_col the furthest column reached. With crkline set,
    // "hello", CR, "ab", LF shows "abllo" and the line-end mark still goes to column 6.
    int col = 1, end_col = 1;
    while (left > 0) {
      const uint8_t b = s.at(p);
      // Tested before the full-row check, so that a line end right after 80 characters is used up
      // here and does not make an empty row below.
      if (ScrollStore::is_line_end(b)) {
        p = s.next(p);
        --left;
        if (b == kLf && end_col <= kCols) cell(row, end_col, kLineEndMark, kLineEndAttr);
        break;
      }
      if (col > kCols) break;  // the row is full: the line goes on in the next
      if (b == kCr) {
        p = s.next(p);
        --left;
        if (st.crkline) col = 1;
        continue;
      }
      col = draw_byte(row, col, p, left);
      end_col = std::max(end_col, col);
    }
  }
  row_start_[h + 1] = p;
  // The first byte not shown; it equals viewer_end when the newest text is in the window.
  bottom_pos_ = p;
  draw_status();
}

// One byte or pair at col; the column after it.
int ScrollViewer::draw_byte(int row, int col, uint32_t& p, uint32_t& left) {
  ScrollStore& s = p_.scroll;
  const Settings& st = p_.settings;
  const uint8_t b = s.at(p);
  const uint8_t b2 = left >= 2 ? s.at(s.next(p)) : 0;
  std::optional<charset::Pair> jis;
  if (euc_view_) {
    if (euc_byte(b) && euc_byte(b2)) jis = charset::Pair{static_cast<uint8_t>(b & 0x7F), static_cast<uint8_t>(b2 & 0x7F)};
  } else if (charset::is_lead(b) && left >= 2 && charset::is_trail(b2)) {
    jis = charset::to_jis(b, b2);
  }
  if (jis) {
    // A one-column user-defined character is a left half alone.
    const bool one = !euc_view_ && p_.m.vram.gaiji.columns(b, b2) == 1;
    if (col >= kCols && !one) return kCols + 1;  // no room for both halves: on the next row
    cell(row, col, charset::vram_left(jis->first, jis->second), attr_);
    p = s.next(s.next(p));
    left -= 2;
    if (one) return col + 1;
    cell(row, col + 1, charset::vram_right(jis->first, jis->second), attr_);
    return col + 2;
  }
  uint16_t shown = b;
  if (b == '\\' && st.bksla) shown = st.nobkq ? kShownBackslashNobkq : kShownBackslash;
  if (b == '`' && st.nobkq) shown = kShownBackquote;
  cell(row, col, shown, attr_);
  p = s.next(p);
  --left;
  return col + 1;
}

void ScrollViewer::mark_cursor_cell() {
  if (marked_row_ != 0) {
    flip_reverse(marked_row_, 1);
    const uint16_t w = p_.m.vram.ch(1, marked_row_ - 1, 0);
    if (w > 0xFF && !(w & 0x8000) && p_.m.vram.ch(1, marked_row_ - 1, 1) == (w | 0x8000)) flip_reverse(marked_row_, 2);
  }
}

void ScrollViewer::draw_status() {
  ScrollStore& s = p_.scroll;
  const Settings& st = p_.settings;
  const int row = height() + 1;
  if (marked_row_ != cursor_row_) {  // the mark moves to the cursor line
    mark_cursor_cell();
    marked_row_ = cursor_row_;
    mark_cursor_cell();
  }
  // The cursor's place in the text on a scale of 0 to 80: 5000 bytes into 10000 gives 40, and
  // column 41 is flipped below. An empty buffer keeps 0 and avoids dividing by zero.
  uint32_t b = 0;
  if (s.wrapped()) {
    b = static_cast<uint32_t>(uint64_t{s.distance(s.oldest_pos, cursor_pos_)} * kCols / s.size());
  } else if (s.viewer_end != s.oldest_pos) {
    b = static_cast<uint32_t>(uint64_t{s.distance(s.oldest_pos, cursor_pos_)} * kCols /
                              s.distance(s.oldest_pos, s.viewer_end));
  }
  for (int c = 1; c <= kCols; ++c) cell(row, c, kStatusFill, attr_);
  std::string text;
  // One note at most, the first that applies. Text short enough to fit the window reads BOTTOM,
  // not TOP, and a view in between shows the plain line.
  if (!find_text_.empty()) {
    text = find_text_;
  } else if (euc_view_) {
    text = "[ EUC ]";
  } else if (st.bsstop) {
    text = "[ SUSPENDED ]";
  } else if (bottom_pos_ == s.viewer_end) {
    const uint32_t fill = s.wrapped() ? 100 : static_cast<uint32_t>(uint64_t{s.write_pos()} * 100 / s.size());
    text = "[ BOTTOM " + std::to_string(fill) + "% ]";
  } else if (s.view_pos == s.oldest_pos) {
    text = "[ TOP ]";
  }
  status_text(kStatusTextCol, text);
  if (s.mark(0) != ScrollStore::kNoMark) status_text(kMarkZeroCol, "#0");
  // Done last, since the fill and the notes write their own attributes; the end of the text would
  // give 81 and is held to column 80.
  flip_reverse(row, static_cast<int>(std::min<uint32_t>(b + 1, kCols)));
}

// Moves without redrawing the text, from the row starts of the last draw; row must lie between 1
// and the height.
void ScrollViewer::move_cursor_row(int row) {
  cursor_row_ = row;
  cursor_pos_ = row_start_[row];
  draw_status();
}

int ScrollViewer::viewer_key(int k) {
  if (!open_) return 0;
  p_.scroll.refresh_view_bounds();  // what came meanwhile is reachable now
  // The screen height may have changed meanwhile (the terminal was resized).
  if (height() > lines() - 1) {
    p_.settings.height = static_cast<uint16_t>(std::max(1, lines() - 1));
    cursor_row_ = std::min(cursor_row_, height());
    redraw();
  }
  split();
  if (k == keycode::kPrefix && !prefix_) {
    prefix_ = true;
    const int next = p_.m.dos_key_nowait();
    if (next < 0) return 1;
    k = next;
  }
  if (prefix_) {
    prefix_ = false;
    if (k == keycode::kInsert) {  // INS: the cursor row into the line editor's history
      p_.editor.history_from_screen(TextVram::kRows + cursor_row_ - 1);
      return 1;
    }
  }
  key(k, shift_held());
  return open_ ? 1 : 0;
}

namespace {
// Up to three keys that do the same; kNoKey fills the rest.
constexpr int kNoKey = -1;
constexpr std::array<int, 3> keys(int a, int b = kNoKey, int c = kNoKey) { return {a, b, c}; }
using Shift = keycode::ShiftState;
}  // namespace

// What every key does, by the SHIFT key's state; the first row that fits acts.
const ScrollViewer::KeyAction ScrollViewer::kKeys[] = {
    {keys(keycode::kRollUp, ' ', 'U'), Shift::kOff, [](ScrollViewer& v) { v.page_down(); }},
    {keys(keycode::kRollUp, ' ', 'U'), Shift::kHeld, [](ScrollViewer& v) { v.lines_down(1); }},
    {keys(kPageDownKey), Shift::kOff, [](ScrollViewer& v) { v.finding() ? v.find(true) : v.page_down(); }},
    {keys(kPageDownKey), Shift::kHeld, [](ScrollViewer& v) { v.finding() ? v.find(true) : v.lines_down(1); }},
    {keys(keycode::kRollDown, 'D'), Shift::kOff, [](ScrollViewer& v) { v.page_up(); }},
    {keys(keycode::kRollDown, 'D'), Shift::kHeld, [](ScrollViewer& v) { v.lines_up(1); }},
    {keys(kPageUpKey), Shift::kOff, [](ScrollViewer& v) { v.finding() ? v.find(false) : v.page_up(); }},
    {keys(kPageUpKey), Shift::kHeld, [](ScrollViewer& v) { v.finding() ? v.find(false) : v.lines_up(1); }},
    {keys(keycode::kDown, kCr, 'J'), Shift::kOff, [](ScrollViewer& v) { v.cursor_down(); }},
    {keys(keycode::kDown, kCr, 'J'), Shift::kHeld, [](ScrollViewer& v) { v.finding() ? v.find(true) : v.lines_down(2); }},
    {keys(keycode::kUp, 'K'), Shift::kOff, [](ScrollViewer& v) { v.cursor_up(); }},
    {keys(keycode::kUp, 'K'), Shift::kHeld, [](ScrollViewer& v) { v.finding() ? v.find(false) : v.lines_up(2); }},
    {keys(keycode::kHomeClr, 'B'), Shift::kEither, [](ScrollViewer& v) { v.to_newest_page(); }},
    {keys(keycode::kShiftHomeClr, 'T'), Shift::kEither, [](ScrollViewer& v) { v.to_oldest(); }},
    {keys(kFindForwardKey), Shift::kEither, [](ScrollViewer& v) { if (v.prompt_find()) v.find(true); }},
    {keys(kFindBackKey), Shift::kEither, [](ScrollViewer& v) { if (v.prompt_find()) v.find(false); }},
    {keys('F'), Shift::kEither, [](ScrollViewer& v) { v.prompt_find(); }},
    {keys(keycode::kRight), Shift::kEither, [](ScrollViewer& v) { v.grow(); }},
    {keys(keycode::kLeft), Shift::kEither, [](ScrollViewer& v) { v.shrink(); }},
    {keys(kEucKey), Shift::kEither, [](ScrollViewer& v) { v.toggle_euc(); }},
    {keys('C'), Shift::kEither, [](ScrollViewer& v) { v.toggle_crkline(); }},
    {keys('S'), Shift::kEither, [](ScrollViewer& v) { v.toggle_bsstop(); }},
    {keys('W'), Shift::kEither, [](ScrollViewer& v) { v.write_to_log(); }},
    {keys('H'), Shift::kEither, [](ScrollViewer& v) { v.show_help(); }},
    {keys(keycode::kDelete), Shift::kOff, [](ScrollViewer& v) { v.close(true); }},
    {keys(keycode::kDelete), Shift::kHeld, [](ScrollViewer& v) { v.split(); }},  // repair
    {keys('Q'), Shift::kEither, [](ScrollViewer& v) { v.close(true); }},
    {keys(kEsc, 'R'), Shift::kEither, [](ScrollViewer& v) { v.close(false); }},
};

void ScrollViewer::key(int k, bool shift) {
  k = ascii_upper(k);
  if (k >= '0' && k <= '9') {
    shift ? set_mark(k - '0') : go_to_mark(k - '0');
    return;
  }
  if (const int d = shifted_digit(k); d > 0) {
    set_mark(d);
    return;
  }
  for (const KeyAction& a : kKeys) {
    if (shift_fits(a.shift, shift) && std::find(a.keys.begin(), a.keys.end(), k) != a.keys.end()) {
      a.act(*this);
      return;
    }
  }
}

void ScrollViewer::to_newest_page() {
  viewer_draw(p_.scroll.view_pos = p_.scroll.scroll_back_lines(height() - 1, p_.scroll.viewer_end));
}

void ScrollViewer::to_oldest() { viewer_draw(p_.scroll.view_pos = p_.scroll.oldest_pos); }

void ScrollViewer::grow() {
  if (height() < lines() - 1) ++p_.settings.height;
  split();
  redraw();
}

void ScrollViewer::shrink() {
  if (height() > 1) {
    for (int c = 1; c <= kCols; ++c) cell(height() + 1, c, kBlank, 0);
    --p_.settings.height;
    cursor_row_ = std::min(cursor_row_, height());
  }
  split();
  redraw();
}

void ScrollViewer::toggle_euc() {
  euc_view_ = !euc_view_;
  redraw();
}

void ScrollViewer::toggle_crkline() {
  p_.settings.crkline = p_.settings.crkline ? 0 : 1;
  redraw();
}

void ScrollViewer::toggle_bsstop() {
  p_.settings.bsstop = p_.settings.bsstop ? 0 : 1;
  draw_status();
}

void ScrollViewer::show_help() {
  unsplit();
  p_.help.help_show('S');
  split();
  redraw();
}

void ScrollViewer::page_down() {
  ScrollStore& s = p_.scroll;
  if (bottom_pos_ == s.viewer_end) return;
  viewer_draw(s.view_pos = s.scroll_back_lines(1, bottom_pos_));
}

void ScrollViewer::page_up() {
  ScrollStore& s = p_.scroll;
  if (s.view_pos == s.oldest_pos) return;
  viewer_draw(s.view_pos = s.scroll_back_lines(height() - 1, s.view_pos));
}

void ScrollViewer::lines_down(int n) {
  ScrollStore& s = p_.scroll;
  if (bottom_pos_ == s.viewer_end) return;  // the newest line is shown already
  viewer_draw(s.view_pos = s.scroll_forward_lines(n, s.view_pos));
}

void ScrollViewer::lines_up(int n) {
  ScrollStore& s = p_.scroll;
  if (s.view_pos == s.oldest_pos) return;
  viewer_draw(s.view_pos = s.scroll_back_lines(n, s.view_pos));
}

void ScrollViewer::cursor_down() {
  if (cursor_row_ < height()) {
    move_cursor_row(cursor_row_ + 1);
  } else {
    lines_down(1);
  }
}

void ScrollViewer::cursor_up() {
  if (cursor_row_ > 1) {
    move_cursor_row(cursor_row_ - 1);
  } else {
    lines_up(1);
  }
}

void ScrollViewer::go_to_mark(int n) {
  ScrollStore& s = p_.scroll;
  if (s.mark(n) == ScrollStore::kNoMark) return;
  // One line of context is kept, so the marked line appears on the second row.
  viewer_draw(s.view_pos = s.scroll_back_lines(1, s.mark(n)));
}

void ScrollViewer::set_mark(int n) {
  ScrollStore& s = p_.scroll;
  // Mark 0 takes the cursor's line, where write_to_log starts; the others take the top of the
  // window.
  s.set_mark_at(n, n == 0 ? cursor_pos_ : s.view_pos);
  draw_status();
  // Written after draw_status, which would wipe it.
  status_text(kMarkNoteCol, "Mark #" + std::to_string(n));
  p_.ui.ui_bell();
}

bool ScrollViewer::prompt_find() {
  const int y = std::min(kFindY, lines() - 3);
  areas_for_prompt(y);
  p_.fep.fepctl_resume();
  const std::optional<std::string> text = p_.prompts.ui_prompt(kFindX, y, "Find", p_.texts.tr("SHIFT+↑↓"), kFindWidth);
  p_.fep.fepctl_suspend();
  split();
  if (!text || text->empty()) {
    draw_status();
    return false;
  }
  find_text_ = *text;
  draw_status();
  return true;
}

void ScrollViewer::find(bool forward) {
  ScrollStore& s = p_.scroll;
  const std::optional<uint32_t> at =
      forward ? scroll_find_forward(s, p_.m.vram.gaiji, find_text_, s.scroll_forward_lines(1, cursor_pos_), s.viewer_end)
              : scroll_find_backward(s, p_.m.vram.gaiji, find_text_, cursor_pos_, s.oldest_pos, s.viewer_end);
  if (!at) {
    draw_status();
    status_text(kStatusTextCol, p_.texts.tr("見つかりません. "));
    return;
  }
  // The match's line on the cursor row; near the oldest text the cursor
  // row moves up instead.
  uint32_t top = s.scroll_back_lines(0, *at);
  int row = 1;
  while (row < cursor_row_ && top != s.oldest_pos) {
    top = s.scroll_back_lines(1, top);
    ++row;
  }
  cursor_row_ = row;
  viewer_draw(s.view_pos = top);
}

void ScrollViewer::write_to_log() {
  ScrollStore& s = p_.scroll;
  const uint32_t from = s.mark(0) != ScrollStore::kNoMark ? s.mark(0) : s.view_pos;
  const uint32_t to = s.scroll_forward_lines(1, cursor_pos_);
  s.clear_mark(0);
  draw_status();
  if (s.distance(s.oldest_pos, from) > s.distance(s.oldest_pos, to)) {
    p_.ui.ui_bell();
    status_text(kLogNoteCol, p_.texts.tr("マークの前後関係が逆です"));
    return;
  }
  status_text(kLogNoteCol, p_.texts.tr("ログファイルに書き込み中．．．"));
  p_.m.present_now();
  SessionLog& log = p_.log;
  const bool was_open = log.is_open();
  if (!was_open && !log.open(true, false)) return;
  if (p_.settings.redundancy) log.put_text("\n    ++ scrlbuf start ++\n");
  for (uint32_t p = from; p != to; p = s.next(p))
    if (s.at(p) != kSoftBreak) log.put_byte(s.at(p));  // a soft break is no part of the text
  if (p_.settings.redundancy) log.put_text("\n    ++ scrlbuf end ++\n");
  if (!was_open) log.close();
  draw_status();
}

void ScrollViewer::copy_to_terminal() {
  const int first = p_.con.con_window_top(), h = height();
  TextVram& v = p_.m.vram;
  for (int row = first; row <= h; ++row)
    for (int c = 0; c < kCols; ++c) {
      v.ch(0, row - 1, c) = v.ch(1, row - 1, c);
      v.at(0, row - 1, c) = v.at(1, row - 1, c);
    }
  const int cursor = p_.m.work.cursor_row + 1;  // absolute, 1-based
  // The cursor moves only if the copied rows covered it, to the row below them, counted from the
  // console window's top: first 3 and height 10 give row 9.
  if (cursor >= first && cursor <= h) p_.con.con_goto(1, h + 1 - (first - 1));
}

void ScrollViewer::close(bool copy) {
  // The cursor mark is removed first so that it is not copied to the terminal, and the copy comes
  // before page 1 is blanked.
  mark_cursor_cell();
  marked_row_ = 0;
  if (copy) copy_to_terminal();
  unsplit();
  for (int row = 1; row <= height(); ++row)
    for (int c = 1; c <= kCols; ++c) cell(row, c, kBlank, 0);
  // The first position below the window, from which a shifted opening finds this page again.
  p_.scroll.saved_view_pos = bottom_pos_;
  open_ = false;
  p_.fep.fepctl_resume();
}

}  // namespace tw
