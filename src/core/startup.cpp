// Taking the machine over from MS-DOS and giving it back: the user's screen,
// the break flag, the set-up before the main loop, the scroll-back start,
// the graphics bank, the function-key tables, the sleep of -t and shutdown.
#include "core/startup.h"

#include <array>
#include <cstdio>

#include "core/program.h"
#include "platform/encoding.h"
#include "platform/line.h"

namespace tw {

namespace {

// Attribute-plane word of row 25, column 76: a cell of MS-DOS's own label line.
constexpr int kLabelCellWord = 0x0F96 / 2;
// First console key of the plain, SHIFT and CTRL function-key sets.
constexpr int kPlainFirstKey = 1;
constexpr int kShiftFirstKey = 11;
constexpr int kCtrlFirstKey = 42;

// The decimal digits at the start of s, 0 when none.
int digits(std::string_view s) {
  int v = 0;
  for (size_t i = 0; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 10000; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

}  // namespace

void Startup::user_screen_keep() {
  ProgramState& st = p_.state;
  Console& con = p_.con;
  st.kept_x = con.con_where_x();
  st.kept_y = con.con_where_y();
  st.kept_attr = con.con_dos_attr();
  if (!st.kept_screen) st.kept_screen = std::make_unique<Console::Snapshot>();
  con.con_copy_rows(1, Console::kMaxRows, *st.kept_screen, 2);
}

void Startup::user_screen_give_back() {
  ProgramState& st = p_.state;
  Console& con = p_.con;
  con.con_put_attr_raw(st.kept_attr);
  if (st.kept_screen) con.con_copy_rows(1, Console::kMaxRows, *st.kept_screen, 1);
  con.con_goto(st.kept_x, st.kept_y);
}

void Startup::break_check(int give_back) {
  // INT 21h 33h. A raw terminal sends no Ctrl-Break, but the flag is still
  // MS-DOS's to keep: taken here, and given back here.
  if (give_back == 0) {
    p_.state.kept_break_flag = p_.m.dos_break_flag;
    p_.m.dos_break_flag = 0;
  } else {
    p_.m.dos_break_flag = p_.state.kept_break_flag;
  }
}

void Startup::startup_init() {
  ProgramState& st = p_.state;
  Console& con = p_.con;
  Machine& m = p_.m;
  if (st.autopilot_minutes >= 0) p_.dialer.set_dial_time_limit(st.autopilot_minutes);
  // No Ctrl-Break and no critical-error handler to install: the raw terminal
  // sends no break, and a failed disk operation simply reports its error.

  m.host().reclaim_terminal();  // the user's terminal is the screen from here on
  if (con.con_terminal_short()) con.con_set_mode(1);  // as if MS-DOS ran in its 20-row mode
  p_.settings.lines = static_cast<uint16_t>(con.con_sense_lines());
  st.startup_rows = p_.settings.lines;
  con.con_set_mode(p_.settings.lines == 25 ? 0 : 1);
  p_.term.terminal_reset();
  con.con_set_attr(static_cast<uint8_t>(p_.settings.lowvideo));
  p_.sysinfo.show_banner();

  st.dos_label_flag = m.work.fkey_line;
  p_.fkeys.fkey_keep_user(0);
  m.work.fkey_line = 1;
  m.service();  // MS-DOS draws its label line, whose colour is read next
  locate_fkey_tables();
  m.work.fkey_line = 0;
  p_.fkeys.fkey_install_own();
  p_.fkeys.fkey_ctrl_mode(1);

  p_.macros.install_default_key_macros();
  p_.pump.counters.clear();
  p_.trans_cmds.translation_identity();  // rtrans and strans
  p_.kanji.kanji_reset();
  if (!line_note_.empty()) con.con_puts(sjis(line_note_) + "\n");  // noticed while the line was opened
  if (!home_note_.empty()) con.con_puts(home_note_ + "\n");
  p_.serial.rs_setup();
}

void Startup::attach_line() {
  // A line plugged in already (by a test, say) stays.
  if (!dynamic_cast<NullLine*>(&p_.m.serial.line())) return;
  const std::string& dir = p_.state.program_dir;
  std::string message;
  if (p_.serial.attach_line(utf8(p_.state.line_name), dir.empty() ? std::string() : p_.m.files.posix_path(dir),
                            message)) {
    line_note_ = message;
    return;
  }
  print_plain(p_.texts.trf("Tarnwick: the line cannot be opened: %s\n", {sjis(message)}));
  end_program(1);
}

void Startup::locate_fkey_tables() {
  FkeyLabels& fk = p_.fkeys;
  fk.fkey_define(kPlainFirstKey, "\xFE" "Phone\xFF" "A");
  fk.fkey_define(kShiftFirstKey, "\xFE" "Hook \xFF" "O");
  fk.fkey_define(kCtrlFirstKey, "\xFE" "Quit \xFF" "Q");
  const auto a = static_cast<uint8_t>(p_.m.vram.atr[kLabelCellWord]);
  const uint16_t colour = a & 0xE0;
  p_.fkeys.set_fcolor_word(static_cast<uint16_t>(a | colour << 3 | colour << 7));
  // The label tables are the key-definition store's own records (keys 1,
  // 11 and 42 on); a table counts when its first record carries a label.
  auto table_at = [this](int key) { return p_.m.keydefs.record(key)[0] == 0xFE ? key : 0; };
  p_.fkeys.set_tables(table_at(kPlainFirstKey), table_at(kShiftFirstKey), table_at(kCtrlFirstKey));
}

void Startup::scroll_start() {
  ProgramState& st = p_.state;
  if (st.scroll_kind == -1) st.scroll_kind = 1;
  if (st.scroll_size < 0) st.scroll_size = ProgramState::kDefaultScrollKb;
  p_.m.pmem.set_directory(st.program_dir);  // persistent memory lives in the home directory
  if (st.scroll_kind == 0 || st.scroll_kind == 1) {
    gvram_bank_select(st.scroll_kind);
    // This machine has expanded memory: the handle is made at the first start.
    if (st.scroll_size > 0) p_.m.pmem.ems_install(ScrollStore::kEmsName, ScrollStore::ems_pages_for(st.scroll_size));
  }
  steps.scroll_open(st.scroll_kind <= 1 ? ScrollStore::Kind::Persistent : ScrollStore::Kind::Plain, st.scroll_size);
}

void Startup::gvram_bank_select(int bank) {
  PersistentMemory& pm = p_.m.pmem;
  if (bank < 0) {
    pm.bank_port_out(static_cast<uint8_t>(p_.state.startup_gvram_bank));
    return;
  }
  // The machine knows which bank is selected, so graphics memory need not be
  // probed to find out.
  p_.state.startup_gvram_bank = pm.selected_bank();
  pm.bank_port_out(static_cast<uint8_t>(bank));
}

namespace {
// The sleep line blanked on the user's terminal, the cursor at its start:
// what is printed next must not leave a tail of it standing.
std::string blanked(const std::string& line) {
  const size_t n = line.empty() ? 0 : line.size() - 1;  // without its leading CR
  return "\r" + std::string(n, ' ') + "\r";
}
}  // namespace

void Startup::sleep_until(std::string_view hhmm) {
  const size_t sep = hhmm.find_first_of(":/-");
  const int hour = digits(hhmm.substr(0, sep));
  const int minute = sep == std::string_view::npos ? 0 : digits(hhmm.substr(sep + 1));
  Console& con = p_.con;
  Machine& m = p_.m;
  con.con_clear_window();
  con.con_set_cursor_form(0);
  std::string shown;
  for (;;) {
    const LocalTime t = m.local_now();
    std::array<char, 96> line{};
    std::snprintf(line.data(), line.size(), "\rZzz.. I'm sleeping (until %02d:%02d). Now %02d:%02d:%02d. Zzz...",
                  hour, minute, t.hour, t.minute, t.second);
    // The line changes once a second; it is written when it does.
    if (shown != line.data()) {
      shown = line.data();
      print_plain(shown);
    }
    if (p_.kbd.kbd_poll() >= 0) {
      con.con_clear_window();
      print_plain(blanked(shown) + p_.texts.tr("Good bye..\n"));
      con.con_set_cursor_form(1);
      steps.rs_close();  // an -s before -t may have hooked the vectors
      end_program(0);
      return;
    }
    if (t.hour == hour && t.minute == minute) break;
    // Sleep in the idle poll until the wall clock's next second or a key.
    m.wake_at(m.now_ms() + 1000 - m.host().epoch_ms() % 1000);
    m.idle();
  }
  print_plain(blanked(shown));
  con.con_set_cursor_form(con.cursor_form);
}

void Startup::startup_dial() {
  ProgramState& st = p_.state;
  if (st.startup_entry >= 0) {
    steps.dial(MenuChoice{st.startup_entry});
    return;
  }
  if (st.bbs_ids.empty()) return;
  switch (steps.lookup_bbs_ids(st.bbs_ids, PhoneBook::LookupMode::AddAndReport)) {
    case 0:
      steps.dial(MenuChoice{-1});  // the multi-dial list
      st.quit_flag = p_.dialer.quit_when_done();
      break;
    case 1:
      if (const MenuChoice choice = steps.phone_book_menu(); choice.chosen()) steps.dial(choice);
      break;
    default:  // no phone book
      break;
  }
}

void Startup::shutdown() {
  ProgramState& st = p_.state;
  Console& con = p_.con;
  FkeyLabels& fkeys = p_.fkeys;
  fkeys.set_label_set(0);
  p_.m.work.fkey_line = st.dos_label_flag;
  p_.settings.lines = static_cast<uint16_t>(st.startup_rows);
  con.con_apply_lines();
  con.con_set_window(1, st.dos_label_flag ? st.startup_rows - 1 : st.startup_rows);
  fkeys.fkey_keep_user(1);
  fkeys.fkey_ctrl_mode(0);
  p_.scroll.scroll_keep();
  con.con_set_cursor_form(1);
  steps.rs_close();
  gvram_bank_select(-1);
  con.con_puts("\x1B" "1");
}

}  // namespace tw
