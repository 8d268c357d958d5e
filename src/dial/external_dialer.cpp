#include "dial/external_dialer.h"

#include <cstdio>

#include "core/program.h"
#include "platform/encoding.h"

namespace tw {

namespace {
// The form of QXDIAL's parameters: speed, modem set-up, dial command, four
// numbers (empty ones too), then what to run once connected.
std::string dial_parameters(unsigned speed, std::string_view modem, std::string_view dialcmd,
                            const std::array<std::string, kEntryNumbers>& numbers) {
  std::string t = "b" + std::to_string(speed) + " i" + std::string(modem) + " d" + std::string(dialcmd);
  for (const std::string& n : numbers) t += " p" + n;
  return t;
}
std::string restart_command(int entry) { return " eQX.EXE -l" + std::to_string(entry); }
}  // namespace

std::string ExternalDialer::single_entry_text(int entry) const {
  const Settings& s = p_.settings;
  const std::string modem = s.modemcmd + (p_.book.reliable_link ? s.relccmd : s.unrelcmd);
  return dial_parameters(s.speed, modem, s.dialcmd, p_.book.entry_numbers) + " w" + std::to_string(s.busywait) +
         restart_command(entry);
}

// A record is one line of the file: a line end inside a field (a modem
// command set with "\r", a number with a stray CR) would split it into a
// second record that the dialer dials as a host of its own, so it is left out.
std::string ExternalDialer::list_line(const DialRecord& r) {
  std::string t = dial_parameters(r.speed, r.modem_command, r.dial_command, r.numbers) + restart_command(r.index);
  std::erase_if(t, [](char c) { return c == '\r' || c == '\n'; });
  return t + "\r\n";
}

std::string ExternalDialer::write_list_file() {
  const std::string dos = p_.state.program_dir + kListFile;
  FilePtr f = p_.m.files.open(dos, "wb");
  if (!f) return {};
  bool written = true;
  for (const DialRecord* r : p_.book_menu.list.in_order()) {
    const std::string line = list_line(*r);
    written = written && std::fwrite(line.data(), 1, line.size(), f.get()) == line.size();
  }
  if (std::fclose(f.release()) != 0 || !written) return {};
  // The dialer is a program of this machine: it gets the file's own path.
  return "@" + sjis(p_.m.files.posix_path(dos));
}

void ExternalDialer::shut_down() {
  Console& con = p_.con;
  con.con_set_window(1, p_.settings.lines - 1);
  con.con_normal_attr();
  con.con_clear_window();
  while (p_.serial.rs_available()) p_.serial.rs_get();
  p_.startup.shutdown();
  p_.startup.user_screen_give_back();
  p_.m.present_now();
  p_.state.stage = ProgramState::Stage::kHandedOver;
  // The line goes to the dialer with DTR up (the device is closed by the
  // exec without a hang-up), and the program started again opens the same line.
  if (p_.state.line_name != "modem") p_.m.env.set("QXLINE", utf8(p_.state.line_name));
  p_.m.serial.line().give_up_for_exec();
  p_.m.host().release_terminal();
  p_.m.host().print_plain("\n");
}

void ExternalDialer::hand_over(int entry, bool no_at_mode) {
  PhoneBook& book = p_.book;
  PhoneBookMenu& menu = p_.book_menu;
  // The dialer takes over a serial device; the built-in modem, a connection
  // or a program as the host ends with this process, and the program with it.
  if (p_.m.serial.line().device_path().empty()) {
    p_.ui.ui_bell();
    return;
  }
  if (!no_at_mode) p_.sender.send_string_paced("AT");
  p_.sender.send_string_paced(p_.settings.initcmd);
  p_.sender.send_string_paced("\r");
  p_.m.delay_ms(kAfterCommandMs);
  std::string text;
  if (menu.list.empty()) {
    const bool loaded = !p_.serial.rs_carrier() && book.open() && book.skip_to_entries() == PhoneBook::kLoaded &&
                        book.load_entry(entry) == PhoneBook::kLoaded;
    book.close();
    if (!loaded) {
      p_.ui.ui_bell();
      return;
    }
    text = single_entry_text(entry);
  } else {
    if (menu.fill_list() != 0) return;  // it has beeped
    text = write_list_file();
    if (text.empty()) {
      p_.ui.ui_bell();
      return;
    }
  }
  shut_down();
  p_.m.processes().replace_process(kDialer, {text}, p_.m.files.posix_path(p_.state.program_dir));
  p_.m.host().print_plain(p_.texts.trf("%s が見つかりません.\a\n", {kDialer}));
  // The program ends without a second shutdown.
  p_.state.exit_code = entry;
  p_.state.quit_flag = 1;
}

}  // namespace tw
