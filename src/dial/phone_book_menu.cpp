#include "dial/phone_book_menu.h"

#include <algorithm>

#include "batch/batch_file.h"
#include "console/key_codes.h"
#include "core/program.h"
#include "dial/phone_book_file.h"
#include "platform/control_codes.h"
#include "platform/encoding.h"
#include "platform/key_event.h"

namespace tw {

namespace {

using keycode::kRight, keycode::kLeft, keycode::kUp, keycode::kDown, keycode::kDelete, keycode::kPrefix;
constexpr int kTab = 9, kReturn = '\r';
constexpr uint8_t kBandAttr = 0xE5;
constexpr uint8_t kHorizontalLine = 0x95;  // graph code of the ruled frame
constexpr int kTitleColumn = 9;
constexpr int kHelpColumn = 18;
constexpr int kNonStopColumn = 66;
constexpr std::string_view kNonStop = "[NonStop]";
constexpr int kFrameWidth = 80;
constexpr int kTitleMax = 70;  // what fits between the title column and the frame's edge
constexpr int kPromptX = 21, kPromptY = 17, kPromptWidth = 42;
constexpr int kRowBytes = 80;


}  // namespace

int PhoneBookMenu::columns() const { return p_.settings.comment ? 2 : 4; }
int PhoneBookMenu::cell_x(int k) const { return 2 + (kFrameWidth / columns()) * (k % columns()); }
int PhoneBookMenu::cell_y(int k) const { return 2 + k / columns(); }
// The rows between the frame's edges, whatever the screen's height.
int PhoneBookMenu::most_entries() const { return std::max(p_.settings.lines - 2, 1) * columns(); }

MenuChoice PhoneBookMenu::menu() {
  Console& con = p_.con;
  if (p_.bg_redial.active()) {
    p_.bg_redial.stop();
    const int host = p_.bg_redial.connected_host();
    if (p_.serial.rs_carrier()) {
      list.remove(host);
      return {host, MenuChoice::Then::kBackground, no_at_mode_};
    }
    p_.ui.ui_message(p_.texts.tr("バックグラウンド・リダイアリングを解除しました"));
    p_.sender.send_string_paced("\r");
    return nothing();
  }
  if (!p_.book.open()) return nothing();
  const int x = con.con_where_x();
  const int y = con.con_where_y();
  const int top = con.con_window_top();
  con.con_snapshot(0);
  con.con_attr_stack(0);
  p_.fep.fepctl_suspend();
  con.con_set_window(1, p_.settings.lines);
  con.con_set_cursor_form(0);
  const auto& rec = p_.m.keydefs.record(kInsKey);
  const std::string ins_saved(reinterpret_cast<const char*>(rec.data()),
                              std::find(rec.begin(), rec.end(), 0) - rec.begin());
  p_.fkeys.fkey_define(kInsKey, std::string(1, static_cast<char>(kInsCode)));

  count_ = draw_menu();
  p_.book.close();
  blink_marks(count_);
  MenuChoice chosen = key_loop(count_ - 1);

  con.con_set_window(1, p_.settings.lines - 1);
  con.con_attr_stack(1);
  con.con_snapshot(1);
  con.con_goto(x, y + top - 1);
  p_.fep.fepctl_resume();
  con.con_set_cursor_form(con.cursor_form);
  p_.fkeys.fkey_define(kInsKey, ins_saved);
  if (chosen.chosen() && chosen.then == MenuChoice::Then::kEdit)
    chosen.entry = line_table_[static_cast<size_t>(chosen.entry)];
  return chosen;
}

void PhoneBookMenu::draw_frame(int count) {
  Console& con = p_.con;
  const int frame = p_.book.menu_frame;
  const int height = (std::max(count, 1) - 1) / columns() + 3;
  if (frame >= 2) con.con_set_attr(kBandAttr);
  p_.prompts.ui_draw_box(1, 1, kFrameWidth, height, frame);
  con.con_goto(kTitleColumn, 1);
  con.con_cputs(cell_text(title_, kTitleMax).substr(0, std::min(title_.size(), static_cast<size_t>(kTitleMax))));
  con.con_goto(kHelpColumn, height);
  con.con_cputs(p_.texts.tr(" ←→↑↓ INS,DEL,CLR,SPACE,D,X,I,L,E,N,T,P,HELP,ESC,RETURN "));
  con.con_set_attr(static_cast<uint8_t>(p_.settings.lowvideo));
}

int PhoneBookMenu::draw_menu() {
  Console& con = p_.con;
  const uint8_t low = static_cast<uint8_t>(p_.settings.lowvideo);
  con.con_set_attr(low);
  const int cols = columns();
  if (!p_.book.changed_since_read() && cache_rows_ > 0) {
    con.con_fill_attr_rows(1, cache_rows_, low);
    con.con_copy_rows(2, cache_rows_ + 1, cache_, 1 + 4);
    draw_frame(cache_count_);
    view_ = View::kComments;  // the kept rows show the comments
    return cache_count_;
  }
  std::FILE* f = p_.book.file();
  TextLine line;
  int line_no = 0;
  title_.clear();
  if (read_text_line(f, line, p_.state.utf8_files)) {
    ++line_no;
    title_ = parse_book_header(line.text).title;
    while (read_text_line(f, line, p_.state.utf8_files)) {
      ++line_no;
      if (is_empty_line(line.text)) break;
    }
  }
  const int most = most_entries();
  line_table_.clear();
  int count = 0;
  bool more = !std::feof(f);
  while (more && count < most && read_text_line(f, line, p_.state.utf8_files)) {
    ++line_no;
    if (line.text[0] == '!') break;
    if (ends_section(line.text)) continue;
    line_table_.push_back(line_no);
    if (count % cols == 0) {
      con.con_goto(1, cell_y(count));
      con.con_clear_eol();
    }
    con.con_goto(cell_x(count), cell_y(count));
    con.con_cputs(cell_text(parse_entry_header(line.text).name, kNameWidth));
    bool first = true;
    std::optional<std::string> comment;
    more = false;
    while (read_text_line(f, line, p_.state.utf8_files)) {
      ++line_no;
      if (is_empty_line(line.text)) {
        more = true;
        break;
      }
      if (first) comment = comment_of(line.text);
      first = false;
    }
    if (cols == 2) con.con_cputs(comment ? cell_text(*comment, kNameWidth) + " " : std::string(kNameWidth + 1, ' '));
    ++count;
  }
  draw_frame(count);
  // The drawn rows are kept (characters only) for the next time.
  cache_rows_ = count > 0 ? (count - 1) / cols + 1 : 0;
  cache_.assign(static_cast<size_t>(std::max(cache_rows_, 1)) * kRowBytes, 0);
  if (cache_rows_ > 0) con.con_copy_rows(2, cache_rows_ + 1, cache_, 2 + 4);
  cache_count_ = count;
  view_ = View::kComments;
  return count;
}

void PhoneBookMenu::bar(int k) {
  if (k >= 0 && k < count_) p_.con.vram_toggle_reverse(cell_x(k), cell_y(k), kNameWidth);
}

void PhoneBookMenu::mark(int k, bool on) {
  if (k >= 0 && k < count_) p_.con.vram_set_blink(cell_x(k), cell_y(k), kNameWidth, on ? 1 : 0);
}

void PhoneBookMenu::blink_marks(int count) {
  for (int k = 0; k < count; ++k) mark(k, list.contains(k));
}

void PhoneBookMenu::nonstop_marker() {
  Console& con = p_.con;
  con.con_goto(kNonStopColumn, 1);
  if (p_.book.menu_frame >= 2) con.con_set_attr(kBandAttr);
  // With the setting off, the marker is overwritten with what the frame has there: nine blanks on
  // a band, nine line graphics otherwise.
  if (p_.settings.nostop) {
    con.con_cputs(kNonStop);
  } else if (p_.book.menu_frame >= 2) {
    con.con_set_reverse(4);
    con.con_cputs(std::string(kNonStop.size(), ' '));
  } else {
    con.con_char_mode(3);
    for (size_t i = 0; i < kNonStop.size(); ++i) con.con_putc(kHorizontalLine);
    con.con_char_mode(0);
  }
  con.con_set_attr(static_cast<uint8_t>(p_.settings.lowvideo));
}

void PhoneBookMenu::show_view(View v) {
  view_ = v;
  FilePtr f = p_.book.open_read();
  if (!f) return;
  TextLine line;
  const bool utf8 = p_.state.utf8_files;
  if (!read_text_line(f.get(), line, utf8) || !skip_past_empty_line(f.get(), utf8)) return;
  Console& con = p_.con;
  int k = 0;
  while (k < count_ && read_text_line(f.get(), line, p_.state.utf8_files)) {
    if (line.text[0] == '!') break;
    if (ends_section(line.text)) continue;
    const std::string header = line.text;
    std::optional<std::string> shown;
    bool ended = !read_text_line(f.get(), line, p_.state.utf8_files);
    if (v == View::kNumbers) shown = numbers_of(header);
    else if (!ended && !is_empty_line(line.text)) shown = v == View::kStamps ? stamp_of(line.text) : comment_of(line.text);
    con.con_goto(cell_x(k) + kNameWidth, cell_y(k));
    con.con_cputs(shown ? cell_text(*shown, kNameWidth) + " " : std::string(kNameWidth + 1, ' '));
    ++k;
    if (ended || (!is_empty_line(line.text) && !skip_past_empty_line(f.get(), p_.state.utf8_files))) break;
  }
}

int PhoneBookMenu::bbs_id_prompt(std::string_view mode_word) {
  const auto answer = p_.prompts.ui_prompt(kPromptX, kPromptY, "BBS-ID", std::string(mode_word), kPromptWidth);
  p_.con.con_set_cursor_form(0);
  // 3 lies outside the lookup's own results of 0 to 2; the key loop only tells 0 from the rest.
  if (!answer) return 3;
  std::vector<std::string> ids;
  size_t i = 0;
  while (i < answer->size() && ids.size() < kMaxIds) {
    const size_t start = answer->find_first_not_of(" ,", i);
    if (start == std::string::npos) break;
    const size_t end = std::min(answer->find_first_of(" ,", start), answer->size());
    ids.push_back(answer->substr(start, end - start));
    i = end;
  }
  if (ids.empty()) return 3;
  return p_.book.lookup_bbs_ids(ids, PhoneBook::LookupMode::AddQuietly);
}

int PhoneBookMenu::fill_list() {
  Settings& s = p_.settings;
  PhoneBook& book = p_.book;
  // A failed fill leaves things as they were: the loads before it changed the
  // settings and the current entry, and the caller does not go on with them.
  const Settings saved_settings = s;
  const PhoneBook::Entry saved_entry = book.entry();
  for (DialRecord* r : list.in_order()) {
    if (r->speed != 0) continue;
    const bool opened = book.open();
    if (!opened || book.skip_to_entries() != PhoneBook::kLoaded || book.load_entry(r->index) != PhoneBook::kLoaded) {
      book.close();
      s = saved_settings;
      book.set_entry(saved_entry);
      if (opened) p_.ui.ui_message(p_.texts.trf("電話帳にエントリ %s がありません", {std::to_string(r->index)}));
      p_.ui.ui_bell();
      return 1;
    }
    book.close();
    r->speed = s.speed;
    r->rsmode = s.rsmode.substr(0, MultiDialList::kRsmodeMax);
    r->modem_command = ((book.reliable_link ? s.relccmd : s.unrelcmd) + s.modemcmd).substr(0, MultiDialList::kModemCommandMax);
    r->dial_command = s.dialcmd.substr(0, MultiDialList::kDialCommandMax);
    r->numbers = book.entry_numbers;
  }
  return 0;
}

namespace {
constexpr std::optional<MenuChoice> kStay;  // what a key's action gives when the menu goes on
using Shift = keycode::ShiftState;
using Then = MenuChoice::Then;
}  // namespace

// What every key does (the bar moves, the marks, the views, a choice); a
// digit is INS with that step, TAB and I the BBS-ID prompt before this table.
const PhoneBookMenu::KeyAction PhoneBookMenu::kKeys[] = {
    {keycode::kRight, Shift::kEither, [](PhoneBookMenu& m, int last) { m.cursor = m.cursor >= last ? 0 : m.cursor + 1; return kStay; }},
    {keycode::kLeft, Shift::kEither, [](PhoneBookMenu& m, int last) { m.cursor = m.cursor <= 0 ? last : m.cursor - 1; return kStay; }},
    {keycode::kUp, Shift::kEither, [](PhoneBookMenu& m, int last) { m.bar_up(last); return kStay; }},
    {keycode::kDown, Shift::kEither, [](PhoneBookMenu& m, int last) { m.bar_down(last); return kStay; }},
    {kInsCode, Shift::kOff, [](PhoneBookMenu& m, int last) { m.insert(last, true); return kStay; }},
    {kInsCode, Shift::kHeld, [](PhoneBookMenu& m, int last) { m.insert(last, false); return kStay; }},
    {keycode::kDelete, Shift::kEither, [](PhoneBookMenu& m, int) { m.list.remove(m.cursor); m.mark(m.cursor, false); return kStay; }},
    {keycode::kHomeClr, Shift::kEither, [](PhoneBookMenu& m, int) { m.list.clear(); m.blink_marks(m.count_); return kStay; }},
    {' ', Shift::kEither, [](PhoneBookMenu& m, int last) { m.next_in_list(last); return kStay; }},
    {'D', Shift::kEither, [](PhoneBookMenu& m, int) { return m.background(); }},
    {'X', Shift::kEither, [](PhoneBookMenu& m, int) {
       m.p_.ext_dialer.hand_over(m.cursor, m.no_at_mode_);
       // The dialer could not be started: the program ends.
       return m.p_.state.quit_flag ? std::optional(m.nothing()) : kStay;
     }},
    {'E', Shift::kEither, [](PhoneBookMenu& m, int) { return std::optional(m.chosen(Then::kEdit)); }},
    {'L', Shift::kEither, [](PhoneBookMenu& m, int) { return std::optional(m.chosen(Then::kLogView)); }},
    {'N', Shift::kEither, [](PhoneBookMenu& m, int) { m.toggle_nonstop(); return kStay; }},
    {'T', Shift::kEither, [](PhoneBookMenu& m, int) { m.toggle_view(View::kStamps); return kStay; }},
    {'P', Shift::kEither, [](PhoneBookMenu& m, int) { m.toggle_view(View::kNumbers); return kStay; }},
    {'H', Shift::kEither, [](PhoneBookMenu& m, int) { m.show_help(); return kStay; }},
    {'?', Shift::kEither, [](PhoneBookMenu& m, int) { m.show_help(); return kStay; }},
    {kEsc, Shift::kEither, [](PhoneBookMenu& m, int) { return std::optional(m.nothing()); }},
    {kReturn, Shift::kEither, [](PhoneBookMenu& m, int) { return std::optional(m.chosen(Then::kDial)); }},
};

void PhoneBookMenu::bar_up(int last) {
  const int cols = columns();
  if (cursor >= cols) {
    cursor -= cols;
  } else {
    cursor += (last / cols) * cols;
    if (cursor > last) cursor -= cols;
  }
}

void PhoneBookMenu::bar_down(int last) {
  cursor += columns();
  if (cursor > last) cursor %= columns();
}

void PhoneBookMenu::insert(int last, bool step_on) {
  if (!list.add(cursor)) p_.ui.ui_bell();
  blink_marks(count_);
  if (step_on) {
    cursor += step;
    if (cursor > last) cursor = 0;
  }
}

void PhoneBookMenu::next_in_list(int last) {
  if (list.empty()) return;
  list.advance();
  if (list.head().index > last) {
    p_.ui.ui_bell();
  } else {
    cursor = list.head().index;
  }
}

std::optional<MenuChoice> PhoneBookMenu::background() {
  if (!list.empty()) cursor = list.head().index;
  if (fill_list() != 0) return kStay;  // said and rung; the menu stays
  return chosen(Then::kBackground);
}

void PhoneBookMenu::toggle_nonstop() {
  p_.settings.nostop = !p_.settings.nostop;
  nonstop_marker();
}

void PhoneBookMenu::toggle_view(View v) {
  if (p_.settings.comment) show_view(view_ == v ? View::kComments : v);
}

void PhoneBookMenu::show_help() {
  p_.help.help_show('A');
  p_.con.con_set_cursor_form(0);
}

// TAB or I: the BBS-ID prompt in its mode (CTRL no dial, SHIFT background);
// what follows it: RETURN the choice, I the menu again, D background dialing.
int PhoneBookMenu::bbs_id_step(uint8_t shift) {
  const char* word = "MultiDial";
  int then = kReturn;
  if (shift & shiftbit::kCtrl) {
    word = "NoDial";
    then = 'I';
  } else if (shift & shiftbit::kShift) {
    word = "BackGround";
    then = 'D';
  }
  if (bbs_id_prompt(word) != 0) then = 'I';
  blink_marks(count_);
  return then;
}

MenuChoice PhoneBookMenu::key_loop(int last) {
  Console& con = p_.con;
  if (!list.empty()) cursor = list.head().index;
  if (cursor > last || cursor < 0) cursor = 0;
  bar(cursor);
  nonstop_marker();
  no_at_mode_ = p_.settings.initcmd == "SET";
  for (;;) {
    int key = con.con_read_command_key();
    if (key == kPrefix) continue;
    key = ascii_upper(key);
    if (last < 0 && key != kEsc && key != 'N' && key != 'H' && key != '?') {
      if (key == kReturn) return nothing();  // nothing to choose
      continue;
    }
    const uint8_t shift = p_.m.bios.shift;
    const int old = cursor;
    if (key >= '0' && key <= '9') {
      step = key - '0';
      key = kInsCode;
    }
    if (key == kTab || key == 'I') {
      key = bbs_id_step(shift);
      if (key == kReturn) return chosen(Then::kDial);
      if (key == 'I') continue;
    }
    for (const KeyAction& a : kKeys) {
      if (a.key != key || !keycode::shift_fits(a.shift, (shift & shiftbit::kShift) != 0)) continue;
      if (const std::optional<MenuChoice> c = a.act(*this, last)) return *c;
      break;
    }
    if (cursor != old) {
      bar(old);
      bar(cursor);
    }
  }
}

void PhoneBookMenu::free_cache() {
  cache_.clear();
  cache_.shrink_to_fit();
  // Zero rows make draw_menu read the file again next time, even when it is unchanged.
  cache_rows_ = 0;
  cache_count_ = 0;
}

}  // namespace tw
