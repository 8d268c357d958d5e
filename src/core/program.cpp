// Program entry: start-up in its order, the main loop, and the way out.
#include "core/program.h"

#include <algorithm>
#include <utility>

#include "platform/control_codes.h"
#include "platform/encoding.h"

namespace tw {

// Every member exists here, so each callback can be joined to its peer.
Program::Program(Machine& machine) : m(machine), serial(*this, machine) {
  // The serial driver's reports and questions.
  serial.hooks.pump_byte = [this](uint8_t b) { pump.pump_byte(b); };  // no line-end completion
  serial.hooks.rx_line_byte = [this](uint8_t b) { pump.rx_line_byte(b); };
  serial.hooks.carrier_rose = [this] { access.carrier_rose(); };
  serial.hooks.carrier_fell = [this] { access.carrier_fell(); };
  serial.hooks.kbd_poll = [this] { return kbd.kbd_poll(); };
  serial.hooks.kbd_poll_while_sending = [this] { return kbd.kbd_poll_while_sending(); };
  serial.hooks.is_hot = [this](int key) { return kbd.is_hot(key); };
  serial.hooks.bg_redial_active = [this] { return bg_redial.active(); };
  serial.hooks.batch_abort = [this] { return batch.batch_abort; };
  serial.hooks.set_batch_abort = [this] { batch.batch_abort = true; };
  serial.hooks.line_message = [this](const std::string& text) { ui.ui_message(text); };

  // What the file services tell: a file not read, and ESC while one is read.
  m.files.hooks.note = [this](const std::string& text) { ui.ui_message(text); };
  m.files.hooks.go_on = [this] {
    if (m.bios_key_sense() != kEsc) return true;
    m.dos_key_nowait();
    return false;
  };

  // The console's: the label line, the emulator's margins (clamped when the
  // screen height changes), the message box.
  con.hooks.redraw_fkey_line = [this] { fkeys.fkey_draw_labels(); };
  con.hooks.scroll_margins = [this] { return std::pair{vt.top_margin, vt.bottom_margin}; };
  con.hooks.set_scroll_margins = [this](int top, int bottom) {
    vt.top_margin = top;
    vt.bottom_margin = bottom;
  };
  con.hooks.message_box = [this](std::string_view text) { ui.ui_message(text); };

  // The kanji encoder's way to the line.
  kanji.hooks.rs_put = [this](uint8_t b) { serial.rs_put(b); };
  kanji.hooks.send_string_paced = [this](std::string_view s) { sender.send_string_paced(s); };
  vt.send_sequence = [this](std::string_view s) { sender.send_sequence(s); };

  editor.links.home_dir = [this] { return state.program_dir; };
  editor.links.batch_status_row = [this] { return batch.batch_running && settings.verbose; };
  editor.links.rx_waiting = [this] { return serial.rs_available() != 0; };
  editor.links.rx_take = [this] { pump.rx_line_byte(static_cast<uint8_t>(serial.rs_get())); };
  editor.links.poll_key = [this] { return kbd.kbd_poll(); };
  editor.links.log_path_now = [this] { return log.log_path(); };
  editor.links.log_path_previous = [this] { return log.previous_log_path(); };
  help.links.home_dir = [this] { return state.program_dir; };
  help.links.last_command_key = [this] { return menu.last_command_key(); };

  connect_startup_steps();

  // A signal that asks the program to end takes the same way out as quitting.
  m.on_end_asked = [this] {
    if (state.stage == ProgramState::Stage::kLeft) return false;
    way_out();
    return true;
  };
}

// The start-up steps a test may watch, each bound to the module that does it.
void Program::connect_startup_steps() {
  StartupSteps& s = startup.steps;
  s.rs_close = [this] { serial.rs_close(); };
  s.lookup_bbs_ids = [this](const std::vector<std::string>& ids, PhoneBook::LookupMode mode) {
    return book.lookup_bbs_ids(ids, mode);
  };
  s.scroll_open = [this](ScrollStore::Kind kind, int32_t kilobytes) { scroll.scroll_open(kind, kilobytes); };
  s.dial = [this](const MenuChoice& choice) { return dialer.dial(choice); };
  s.phone_book_menu = [this] { return book_menu.menu(); };
}

int Program::main(int argc, char** argv) {
  // The command line comes in the locale's encoding; the program's text is Shift-JIS.
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(sjis(argv[i]));
  return main(std::move(args));
}

int Program::main(std::vector<std::string> args) {
  texts.set_language(Texts::choose_language(m.env));
  state.fep_type = fep.fepctl_start();
  startup.user_screen_keep();
  m.zone = TimeZone::from_tz(m.env.get("TZ"), m.host().local_zone_file());
  if (const auto line = m.env.get("QXLINE"); line && !line->empty()) state.line_name = sjis(*line);
  if (const auto files = m.env.get("QXFILES"))
    state.utf8_files = *files == "UTF8" || *files == "utf8" || *files == "UTF-8" || *files == "utf-8";
  if (const auto home = m.env.get("QXHOME"); home && !home->empty()) startup.set_home_dir(sjis(*home));
  else startup.take_user_home();
  if (state.exit_code >= 0) return state.exit_code;
  const int nids = startup.parse_command_line(args);
  if (state.exit_code >= 0) return state.exit_code;
  startup.make_user_home();
  if (state.exit_code >= 0) return state.exit_code;
  state.bbs_ids.assign(args.begin(), args.begin() + nids);
  startup.attach_line();
  if (state.exit_code >= 0) return state.exit_code;

  startup.break_check(0);
  startup.startup_init();
  state.stage = ProgramState::Stage::kSetUp;
  book.read_at_startup();
  startup.scroll_start();
  resume.resume_load();
  state.stage = ProgramState::Stage::kRunning;
  con.con_normal_attr();
  fkeys.set_label_set(1);
  fkeys.fkey_draw_labels();
  startup.startup_dial();

  while (state.quit_flag == 0) menu.command_menu(term.terminal_loop());
  way_out();
  return std::max(state.exit_code, 0);
}

void Program::way_out() {
  using Stage = ProgramState::Stage;
  const Stage stage = std::exchange(state.stage, Stage::kLeft);
  const bool taken = stage == Stage::kRunning || stage == Stage::kSetUp;
  if (taken) access.program_ends();
  if (stage == Stage::kRunning) resume.resume_save();
  if (taken) {
    startup.shutdown();
    startup.user_screen_give_back();
    m.present_now();
    m.host().release_terminal();
  }
  if (stage == Stage::kStarting || stage == Stage::kLeft) return;
  fep.fepctl_finish();
  startup.break_check(1);
}

}  // namespace tw
