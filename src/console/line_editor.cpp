#include "console/line_editor.h"

#include <cctype>
#include <cstdlib>

#include "console/key_codes.h"
#include "core/program.h"
#include "platform/control_codes.h"

namespace tw {
namespace {

namespace key {
constexpr int kShiftReturn = 0x00;
constexpr int kWordLeft = 0x01;     // CTRL+A
constexpr int kRight = keycode::kRight;
constexpr int kRecallBack = keycode::kUp;
constexpr int kWordRight = 0x06;    // CTRL+F
constexpr int kDeleteAt = keycode::kDelete;
constexpr int kBackspace = 0x08;    // CTRL+H
constexpr int kCodeOrHome = 0x0B;   // CTRL+K
constexpr int kLogPath = 0x0C;      // CTRL+L
constexpr int kReturn = 0x0D;
constexpr int kPrevLogPath = 0x0F;  // CTRL+O
constexpr int kQuick = 0x11;        // CTRL+Q
constexpr int kLeft = keycode::kLeft;
constexpr int kDeleteWord = 0x14;   // CTRL+T
constexpr int kCancelU = 0x15;      // CTRL+U
constexpr int kVerbatim = 0x16;     // CTRL+V
constexpr int kRecallFwd = keycode::kDown;
constexpr int kClear = keycode::kHomeClr;
constexpr int kRollUp = keycode::kRollUp;
constexpr int kPrefix = keycode::kPrefix;
}  // namespace key

constexpr uint8_t kCaretKeyGroup = 1;
constexpr uint8_t kCaretKeyMask = 0x10;
constexpr int kCodeCount = 5;  // NONE, SJIS, JIS, EUC, ACOS


}  // namespace

LineEditor::LineEditor(Program& p) : p_(p) {}

std::string LineEditor::line_mode_ruler(int skanji, int rkanji) {
  auto letter = [](int code) {
    const std::string_view name = kanji_code_name(code);
    return name.empty() ? ' ' : name[0];
  };
  // These 77 characters, the two code letters and the closing bracket make 80, one whole screen
  // row.
  std::string r =
      "----+----1----+----2----+----3----+----4----+----5----+----6----+----7----+-[";
  r += letter(skanji);
  r += letter(rkanji);
  r += ']';
  return r;
}

void LineEditor::history_add(std::string_view text, int bell) {
  if (history_.add(text) && bell) p_.ui.ui_bell();
}

void LineEditor::history_from_screen(int row) { history_add(p_.con.vram_read_row(row), 1); }

void LineEditor::history_keep(InputHistory::Block& block, int restore) {
  history_.keep(block, restore != 0);
}

void LineEditor::show_cursor() { p_.con.con_set_cursor_form(p_.con.cursor_form); }

int LineEditor::read_key() { return line_mode_ ? line_mode_key() : p_.con.con_read_command_key(); }

// Waits for a key, emptying the receive side before each poll. Received text gets its own window,
// so window, cursor and attribute have to be set back to the field before the next key is edited.
int LineEditor::line_mode_key() {
  Console& con = p_.con;
  const int lines = p_.settings.lines;
  while (true) {
    if (links.rx_waiting && links.rx_take && links.rx_waiting()) {
      con.con_set_cursor_form(0);
      const bool status = links.batch_status_row && links.batch_status_row();
      // With 25 lines the received text has rows 1 to 22, or 2 to 22 under a batch status row; the
      // ruler is on row 23 and the field on row 24.
      con.con_set_window(status ? 2 : 1, lines - 3);
      con.con_attr_stack(1);
      con.con_cursor_stack(1);
      while (links.rx_waiting()) links.rx_take();
      con.con_attr_stack(0);
      con.con_cursor_stack(0);
      con.con_set_window(lines - 1, lines - 1);
      // The column comes from the text cursor alone, which fits a field that starts in column 1
      // and has not scrolled.
      con.con_goto(static_cast<int>(text_.cursor()) + 1, 1);
      con.con_set_attr(static_cast<uint8_t>(p_.settings.lowvideo));
      show_cursor();
    }
    p_.m.work.fkey_line = 0;
    const int k = links.poll_key ? links.poll_key() : p_.m.dos_key_nowait();
    if (k >= 0) return k;
    p_.m.idle();  // received data ends the wait as well as a key
  }
}

std::optional<std::string> LineEditor::line_edit(int width) {
  Console& con = p_.con;
  line_mode_ = width < 0;
  width_ = std::max(1, std::abs(width));
  text_.clear();
  history_.reset_browse();
  field_x_ = con.con_where_x();
  field_y_ = con.con_where_y();
  new_search_ = true;
  while (true) {
    show_cursor();
    int k = read_key();
    const bool shift = p_.m.bios.shift & shiftbit::kShift;
    if (k == '^' && p_.settings.emultbkq && shift &&
        con.kbd_group_state(kCaretKeyGroup, kCaretKeyMask))
      k = '`';
    con.con_set_cursor_form(0);
    if (k == key::kPrefix) {
      const int next = ascii_lower(read_key());
      if (next == 'h') {
        p_.help.help_show('I');
        k = -1;
      } else if (next == '1') {
        history_add(text_.text(), 1);
        k = -1;
      } else {
        k = next;
      }
    }
    const Outcome o = k < 0 ? Outcome::Redraw : handle(k, shift);
    if (k != key::kRecallBack && k != key::kRecallFwd) new_search_ = true;
    switch (o) {
      case Outcome::Done:
        history_add(text_.text(), 0);
        p_.m.work.fkey_line = 0;
        show_cursor();
        return text_.text();
      case Outcome::Cancel:
        p_.m.work.fkey_line = 0;
        show_cursor();
        return std::nullopt;
      case Outcome::Redraw: redraw(false); break;
      case Outcome::RedrawInserted: redraw(true); break;
      case Outcome::CursorOnly: place_cursor(); break;
      case Outcome::Keep: break;
    }
  }
}

LineEditor::Outcome LineEditor::handle(int k, bool shift) {
  switch (k) {
    case key::kLeft: {
      if (!text_.left(shift)) return Outcome::Keep;
      // At the left edge of the view the field is redrawn, because visible() may then scroll to
      // show what lies before the cursor.
      return text_.cursor() > text_.offset() ? Outcome::CursorOnly : Outcome::Redraw;
    }
    case key::kRight: {
      if (!text_.right(shift)) return Outcome::Keep;
      // The cursor may stand on the last column: in a field of 10 an offset of 9 is inside, and 10
      // needs a scroll.
      const bool inside = static_cast<int>(text_.cursor() - text_.offset()) <= width_ - 1;
      return inside ? Outcome::CursorOnly : Outcome::Redraw;
    }
    case key::kWordLeft: text_.word_left(); return Outcome::Redraw;
    case key::kWordRight: text_.word_right(); return Outcome::Redraw;
    case key::kBackspace: text_.delete_before(shift); return Outcome::Redraw;
    case key::kDeleteAt: text_.delete_at(shift); return Outcome::Redraw;
    case key::kDeleteWord: text_.delete_word(shift); return Outcome::Redraw;
    case key::kClear: text_.clear(); return Outcome::Redraw;
    case key::kQuick: return ctrl_q();
    case key::kRecallBack:
    case key::kRecallFwd:
      // The recalled line replaces the whole text and leaves the cursor at its end.
      text_.assign(history_.recall(k == key::kRecallBack, new_search_, text_.text()));
      new_search_ = false;
      return Outcome::Redraw;
    // The next code goes in as it is, which is how a control code gets into the text.
    case key::kVerbatim: {
      const int next = read_key();
      return next < 0 ? Outcome::Redraw : insert(static_cast<uint8_t>(next));
    }
    // Tab needs its own case, since the test for control codes below would drop it.
    case kHt: return insert(kHt);
    case key::kCodeOrHome:
      if (line_mode_) return step_code(shift);
      return insert_string((links.home_dir ? links.home_dir() : std::string()) + "QX");
    case key::kLogPath:
      return insert_string(links.log_path_now ? links.log_path_now() : std::string());
    case key::kPrevLogPath:
      return insert_string(links.log_path_previous ? links.log_path_previous() : std::string());
    case key::kShiftReturn: return shifted_return();
    case key::kRollUp: return Outcome::Keep;
    case key::kReturn: return Outcome::Done;
    case kEsc:
    case key::kCancelU: return Outcome::Cancel;
    default: break;
  }
  if (k < 0x20 || k == 0x7F) return Outcome::Redraw;  // other control codes
  return insert(static_cast<uint8_t>(k));
}

// Redraws even when the byte was refused, because a full text may have lost the first half of a
// kanji.
LineEditor::Outcome LineEditor::insert(uint8_t b) {
  if (!text_.insert(b)) p_.ui.ui_bell();
  return Outcome::RedrawInserted;
}

// Stops at the first byte that has no room; what went in before it stays.
LineEditor::Outcome LineEditor::insert_string(std::string_view s) {
  for (const char c : s) {
    if (!text_.insert(static_cast<uint8_t>(c))) break;
  }
  return Outcome::RedrawInserted;
}

LineEditor::Outcome LineEditor::ctrl_q() {
  Console& con = p_.con;
  con.con_goto(field_x_, field_y_);
  con.vram_echo_puts("[^Q]");
  const int next = ascii_lower(read_key());
  if (next == key::kQuick || next == 'q') {
    if (text_.cursor() == 0) text_.end();
    else text_.home();
  } else if (next == key::kRight || next == 'd') {
    text_.end();
  } else if (next == key::kLeft || next == 's') {
    text_.home();
  } else if (next == key::kClear || next == 'y') {
    text_.cut_at_cursor();
  }
  return Outcome::Redraw;
}

LineEditor::Outcome LineEditor::step_code(bool shift) {
  Settings& s = p_.settings;
  uint16_t& code = shift ? s.rkanji : s.skanji;
  // Changes the setting itself, so the new code outlasts the edit. The last code, 4, steps round
  // to 0.
  code = static_cast<uint16_t>((code + 1) % kCodeCount);
  const int ruler_row = s.lines - 3;  // 0-based: the row above the field
  p_.con.vram_write_string(ruler_row * 160, line_mode_ruler(s.skanji, s.rkanji),
                           static_cast<uint8_t>(s.lowvideo));
  return Outcome::Redraw;
}

LineEditor::Outcome LineEditor::shifted_return() {
  const std::optional<std::string> chosen = p_.selector.file_select(text_.text());
  // A cancelled selection returns Keep, so nothing is drawn and the text stays as it was.
  if (!chosen) return Outcome::Keep;
  text_.assign(*chosen);
  return Outcome::Redraw;
}

void LineEditor::redraw(bool inserted) {
  Console& con = p_.con;
  // visible() has to come first: it may move the scroll offset, from which place_cursor works out
  // the column.
  const std::string_view shown = text_.visible(width_);
  con.con_goto(field_x_, field_y_);
  con.vram_echo_puts(shown);
  const int used = static_cast<int>(shown.size());
  if (inserted) {
    con.vram_echo_putc(used < width_ ? ' ' : 0);
  } else {
    // A deletion or a recalled line can leave any number of old characters behind, so the rest of
    // the field is blanked.
    for (int i = used; i < width_; ++i) con.vram_echo_putc(' ');
  }
  place_cursor();
}

void LineEditor::place_cursor() {
  p_.con.con_goto(field_x_ + static_cast<int>(text_.cursor() - text_.offset()), field_y_);
}

}  // namespace tw
