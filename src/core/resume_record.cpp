#include "core/resume_record.h"

#include <algorithm>
#include <array>

#include "core/program.h"
#include "platform/charset.h"

namespace tw {

namespace {

enum Field : size_t {
  kCheck = 0, kCursorX = 2, kCursorY = 4, kLines = 6, kHeight = 8, kTopMargin = 10, kBottomMargin = 12,
  kKeypad = 14, kCursorMode = 16, kBsstop = 18, kSkanji = 20, kRkanji = 22, kGSets = 24, kGl = 32, kGr = 34,
};
constexpr int kScreenWords = Console::kSnapshotWords;
constexpr int kRows = Console::kMaxRows;
constexpr uint16_t kLastCode = kCodeUtf8;

uint16_t get16(std::span<const uint8_t> r, size_t at) { return static_cast<uint16_t>(r[at] | r[at + 1] << 8); }
void put16(std::span<uint8_t> r, size_t at, uint16_t v) {
  r[at] = static_cast<uint8_t>(v);
  r[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A character word the text VRAM can hold: a single-byte code, or either
// half of a kanji whose JIS bytes are in range.
bool sane_character_word(uint16_t w) {
  if (w <= 0xFF) return true;
  const charset::Pair j = charset::vram_jis(w);
  return j.first >= 0x21 && j.first <= 0x7E && j.second >= 0x21 && j.second <= 0x7E;
}

// The user-defined characters do not outlive the run: a cell of one is kept
// as its Shift-JIS stand-in, a one-column one as that pair's left half alone
// (which the PC-9801's own one-cell box row draws, any other as no glyph).
void keep_stand_ins(const Gaiji& gaiji, std::span<uint16_t> chars) {
  for (uint16_t& w : chars) {
    if (w <= 0xFF) continue;
    const charset::Pair j = charset::vram_jis(w);
    const charset::Pair s = charset::to_sjis(j.first, j.second);
    if (gaiji.find(s.first, s.second) == nullptr) continue;
    const uint16_t code = gaiji.stand_in(s.first, s.second);
    const charset::Pair k = charset::to_jis(static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code));
    const bool right = (w & 0x8000) && !Gaiji::is_narrow_lead(s.first);
    w = right ? charset::vram_right(k.first, k.second) : charset::vram_left(k.first, k.second);
  }
}

}  // namespace

// Leaves out the check word itself, the screen and the history. The 34 bytes add up to 8670 at
// most, so the 16-bit sum cannot wrap.
uint16_t ResumeRecord::check_value(std::span<const uint8_t> record) {
  uint16_t sum = 0;
  for (size_t i = kCursorX; i < kFieldsEnd; ++i) sum = static_cast<uint16_t>(sum + record[i]);
  return sum;
}

void ResumeRecord::resume_save() {
  ScrollStore& s = p_.scroll;
  if (s.source() != ScrollStore::Source::Ems || !s.ems_map_pager()) return;
  const std::span<uint8_t> rec = s.pager();
  if (rec.size() >= kBytes) save_into(rec);
  // The pager pages were mapped only for the record; the ring must be back even when the span was
  // too short to use.
  s.ems_map_ring();
}

void ResumeRecord::resume_load() {
  ScrollStore& s = p_.scroll;
  if (s.source() != ScrollStore::Source::Ems || !s.ems_map_pager()) return;
  const std::span<uint8_t> rec = s.pager();
  // SHIFT held at start-up skips it once, and so does -r on any terminal.
  const bool skip = (p_.m.bios.shift & shiftbit::kShift) || p_.state.skip_resume;
  if (!skip && rec.size() >= kBytes) load_from(rec);
  s.ems_map_ring();
}

void ResumeRecord::save_into(std::span<uint8_t> rec) {
  const Settings& st = p_.settings;
  Console& con = p_.con;
  const CodeSet& cs = p_.kanji.cs;
  put16(rec, kCursorX, static_cast<uint16_t>(con.con_where_x()));
  put16(rec, kCursorY, static_cast<uint16_t>(con.con_where_y()));
  put16(rec, kLines, st.lines);
  put16(rec, kHeight, st.height);
  put16(rec, kTopMargin, static_cast<uint16_t>(p_.vt.top_margin));
  put16(rec, kBottomMargin, static_cast<uint16_t>(p_.vt.bottom_margin));
  put16(rec, kKeypad, st.keypad);
  put16(rec, kCursorMode, st.cursor);
  put16(rec, kBsstop, st.bsstop);
  put16(rec, kSkanji, st.skanji);
  put16(rec, kRkanji, st.rkanji);
  for (int i = 0; i < CodeSet::kSets; ++i) put16(rec, kGSets + 2 * i, static_cast<uint16_t>(cs.g[i]));
  put16(rec, kGl, cs.gl);
  put16(rec, kGr, cs.gr);
  std::array<uint16_t, kScreenWords> screen{};
  con.con_copy_rows(1, kRows, screen, 2);
  keep_stand_ins(p_.m.vram.gaiji, std::span(screen).first(kScreenWords / 2));
  for (int i = 0; i < kScreenWords; ++i) put16(rec, kScreenAt + 2 * i, screen[i]);
  InputHistory::Block history{};
  p_.editor.history_keep(history, 0);
  std::copy(history.begin(), history.end(), rec.begin() + kHistoryAt);
  put16(rec, kCheck, check_value(rec));
}

// Every field is checked before any is used: a record that another version
// or a user wrote brings nothing back.
bool ResumeRecord::load_from(std::span<const uint8_t> rec) {
  if (get16(rec, kCheck) != check_value(rec)) return false;
  const auto f = [&](Field at) { return get16(rec, at); };
  const uint16_t lines = f(kLines), height = f(kHeight);
  const int top = f(kTopMargin), bottom = f(kBottomMargin);
  const bool fields_ok = (lines == 20 || lines == 25) && height >= 1 && height <= Console::kMaxRows && f(kCursorX) >= 1 &&
                         f(kCursorX) <= Console::kCols && f(kCursorY) >= 1 && f(kCursorY) <= lines && top >= 1 &&
                         top < bottom && bottom <= lines && f(kKeypad) <= 1 && f(kCursorMode) <= 1 &&
                         f(kBsstop) <= 1 && f(kSkanji) <= kLastCode && f(kRkanji) <= kLastCode &&
                         f(kGl) < CodeSet::kSets && f(kGr) < CodeSet::kSets;
  if (!fields_ok) return false;
  for (int i = 0; i < CodeSet::kSets; ++i)
    if (get16(rec, kGSets + 2 * i) > static_cast<uint16_t>(Charset::Hojo)) return false;
  std::array<uint16_t, kScreenWords> screen{};
  for (int i = 0; i < kScreenWords; ++i) screen[i] = get16(rec, kScreenAt + 2 * i);
  for (int i = 0; i < kScreenWords / 2; ++i)
    if (!sane_character_word(screen[i]) || screen[kScreenWords / 2 + i] > 0xFF) return false;
  // The line the bottom row told of then is gone.
  for (int col : Serial::kIndicatorCols) screen[(lines - 1) * Console::kCols + col - 1] = ' ';

  InputHistory::Block history{};
  std::copy_n(rec.begin() + kHistoryAt, history.size(), history.begin());
  p_.editor.history_keep(history, 1);
  Console& con = p_.con;
  con.con_copy_rows(1, kRows, screen, 1);
  con.con_goto(f(kCursorX), f(kCursorY));
  Settings& st = p_.settings;
  // The screen height follows what the terminal has room for now: 25 rows
  // on a terminal short of them is the 20-row mode, and 20 rows on one too
  // small for that stays as start-up left it.
  const int rows = p_.m.host().terminal_rows();
  if (lines == 25) st.lines = con.con_terminal_short() ? 20 : 25;
  else if (rows > 20 || rows <= 0) st.lines = 20;
  st.height = std::min<uint16_t>(height, static_cast<uint16_t>(st.lines - 1));
  p_.vt.top_margin = top;
  p_.vt.bottom_margin = bottom;
  st.keypad = f(kKeypad);
  st.cursor = f(kCursorMode);
  st.bsstop = f(kBsstop);
  st.skanji = f(kSkanji);
  st.rkanji = f(kRkanji);
  CodeSet& cs = p_.kanji.cs;
  for (int i = 0; i < CodeSet::kSets; ++i) cs.g[i] = static_cast<Charset>(get16(rec, kGSets + 2 * i));
  cs.gl = static_cast<uint8_t>(f(kGl));
  cs.gr = static_cast<uint8_t>(f(kGr));
  con.con_apply_lines();
  p_.serial.redraw_indicators();
  return true;
}

}  // namespace tw
