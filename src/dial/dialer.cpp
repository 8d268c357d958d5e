#include "dial/dialer.h"

#include <climits>

#include "batch/seconds_timer.h"
#include "commands/comm_commands.h"
#include "console/key_codes.h"
#include "core/program.h"
#include "dial/result_words.h"
#include "platform/control_codes.h"
#include "platform/encoding.h"

namespace tw {

namespace {
constexpr int kAfterCommandMs = 10;
constexpr int kTurnMs = 1000;
}  // namespace

void Dialer::send_modem(std::string_view text) { p_.sender.send_string_paced(text); }

int Dialer::modem_step(std::string_view command, bool command_word) {
  Settings& s = p_.settings;
  for (int tries = 1;; ++tries) {
    p_.sender.wait_ms_receiving(s.atwait);
    if (!no_at_mode) send_modem("AT");
    send_modem(command);
    send_modem("\r");
    p_.m.delay_ms(kAfterCommandMs);
    // A repeated command word goes out whatever the batch did meanwhile.
    if ((tries == 1 || !command_word) && p_.batch.batch_abort) return kCancelled;
    const int r = p_.waits.wait_for_text(no_at_mode ? "VAL" : "OK", kOkWaitS, 0);
    if (r == LineWaits::kFound) return -1;
    if (r == LineWaits::kAborted || r == LineWaits::kEscaped) return r;
    if (tries == kCommandTries) {
      p_.ui.ui_message(p_.texts.tr("モデムが初期化できません"));
      return kFailed;
    }
    if (command_word) {
      s.atwait = kSlowAtwaitMs;
      p_.ui.ui_message(p_.texts.tr("Set ATWAIT = 1000"));
    }
  }
}

void Dialer::connected_mark() {
  if (p_.settings.automark) p_.scroll.scroll_set_mark(-1);
}

int Dialer::dial_one_entry(const MenuChoice& c) {
  no_at_mode = c.no_at_mode;
  return dial_one_entry(c.entry, c.then);
}

int Dialer::dial_one_entry(int n, Then then) {
  Settings& s = p_.settings;
  PhoneBook& book = p_.book;
  PhoneBookMenu& menu = p_.book_menu;
  Console& con = p_.con;
  // The command menu's E (the editor) on the phone book, typed ahead as a
  // batch's macro command would; the path goes as it is, quotes and all.
  if (then == Then::kEdit) {
    std::string keys = "E" + p_.state.program_dir + p_.state.phone_book_name;
    if (!s.jump.empty()) keys += s.jump + std::to_string(n);
    p_.macros.run_keys(keys, 1);
    return kCancelled;
  }
  if (n < 0 || !book.open() || book.skip_to_entries() != PhoneBook::kLoaded ||
      book.load_entry(n) != PhoneBook::kLoaded)
    return kFailed;
  if (then == Then::kLogView) {
    p_.macros.run_keys("E\f", 1);  // CTRL-L: the line editor puts the log's path there
    return kCancelled;
  }
  con.con_set_attr(static_cast<uint8_t>(s.highvideo));
  p_.serial.rs_set_speed(s.speed);
  if (s.sw3 && p_.serial.rs_carrier()) {
    con.con_printf("\n  Login : '%s', %u bps  \n", book.entry_name.c_str(), unsigned{s.speed});
    con.con_normal_attr();
    connected_mark();
    book.run_login_part();
    return kConnected;
  }
  if (book.current_number_text() == "TNC") {
    con.con_printf("\n  Call to '%s', %u bps  \n", book.entry_name.c_str(), unsigned{s.speed});
    con.con_normal_attr();
    book.run_login_part();
    return kConnected;
  }
  con.con_printf("\n  Dial to '%s', %u bps  \n", book.entry_name.c_str(), unsigned{s.speed});
  con.con_normal_attr();
  if (const int r = modem_step(s.initcmd, false); r >= 0) return r;
  if (then == Then::kBackground && !menu.list.empty()) {
    if (menu.fill_list() != 0) return kFailed;
    if (s.verbose) p_.ui.ui_message(p_.texts.tr("バックグラウンド・リダイアリング開始"));
    p_.sender.wait_ms_receiving(s.atwait);
    p_.bg_redial.start(true);
    return kConnected;
  }
  std::string text = (book.reliable_link ? s.relccmd : s.unrelcmd) + s.modemcmd;
  text.resize(std::min(text.size(), MultiDialList::kModemCommandMax));
  for (size_t i = 0; i < text.size();) {
    const size_t start = text.find_first_not_of(' ', i);
    if (start == std::string::npos) break;
    const size_t end = std::min(text.find(' ', start), text.size());
    if (const int r = modem_step(std::string_view(text).substr(start, end - start), true); r >= 0) return r;
    i = end;
  }
  if (then == Then::kBackground) {
    if (s.verbose) p_.ui.ui_message(p_.texts.tr("バックグラウンド・リダイアリング開始"));
    p_.sender.wait_ms_receiving(s.atwait);
    p_.bg_redial.start(false);
    return kConnected;
  }
  const int r = wait_for_call();
  if (r == kConnected) {
    connected_mark();
    book.run_login_part();
  }
  if (r == kCancelled || p_.serial.rs_carrier()) quit_when_done_ = 0;
  return r;
}

// Each pass of the outer loop is one dial; the inner loop reads lines until one decides the call,
// passing over ringing and lines without a result word. An empty string can only be the timeout,
// since a blank modem line still holds its line end. Both the timeout and ESC send a CR and give
// kFailed.
int Dialer::wait_for_call() {
  Settings& s = p_.settings;
  PhoneBook& book = p_.book;
  int number_index = 0;
  for (;;) {
    p_.sender.wait_ms_receiving(s.atwait);
    if (!no_at_mode) send_modem("AT");
    send_modem(s.dialcmd);
    send_modem(book.current_number_text());
    send_modem("\r");
    p_.m.delay_ms(kAfterCommandMs);
    if (p_.batch.batch_abort) {
      send_modem("\r");
      return kCancelled;
    }
    for (;;) {
      const auto line = read_modem_line();
      if (!line || line->empty()) {
        send_modem("\r");
        return kFailed;
      }
      const int code = lookup_result_word(*line);
      last_result = static_cast<int16_t>(code);
      if (code == result_code::kConnect) return kConnected;
      if (code == result_code::kError) return kFailed;
      if (code == result_code::kRinging || code == result_code::kNone) continue;
      if (code == result_code::kNoCarrier || code == result_code::kBusy || code == result_code::kVoice) {
        if (const int r = busy_reaction(code, number_index); r >= 0) return r;
      }
      break;  // dial again
    }
  }
}

// A limit of 0 means no limit. With maxdial 3 the third counted failure ends the dial.
bool Dialer::limits_reached() const {
  const Settings& s = p_.settings;
  return (s.maxdial != 0 && dial_count >= s.maxdial) || (s.nocarrier != 0 && nocarrier_count >= s.nocarrier);
}

int Dialer::pause_before_next(std::string_view notice) {
  Console& con = p_.con;
  con.con_puts(p_.texts.tr(notice));
  const int r = p_.sender.wait_ms_receiving(kNextNumberPauseMs);
  con.con_puts("\r");
  con.con_clear_eol();
  return r == Sender::kEscPressed ? kCancelled : -1;
}

int Dialer::busy_reaction(int code, int& number_index) {
  PhoneBook& book = p_.book;
  const MultiDialList& list = p_.book_menu.list;
  if (dial_time_limit_passed()) return kFailed;
  if (code == result_code::kBusy) nocarrier_count = 0;
  else ++nocarrier_count;
  const auto& numbers = book.entry_numbers;
  if (!numbers[1].empty()) {
    ++number_index;
    if (number_index >= static_cast<int>(numbers.size()) || numbers[static_cast<size_t>(number_index)].empty())
      number_index = 0;
    if (list.empty() && number_index == 0) {
      ++dial_count;
      if (limits_reached()) return kFailed;
    }
    if (list.empty() || number_index != 0) {
      book.current_number = number_index;
      return pause_before_next(N_("話中：次の番号にダイアルします. "));
    }
  }
  if (!list.empty()) {
    const int r = pause_before_next(N_("話中：次のホストにダイアルします. "));
    return r >= 0 ? r : kBusyMoreWaiting;
  }
  ++dial_count;
  if (limits_reached()) return kFailed;
  return busy_countdown();
}

int Dialer::busy_countdown() {
  Console& con = p_.con;
  Machine& m = p_.m;
  con.con_printf(p_.texts.tr("話中：リダイアル待ち %d 回目(中止[ESC])  #### sec.").c_str(), int{dial_count});
  con.con_set_cursor_form(0);
  const int64_t start = m.now_ms();
  const int wait_s = p_.settings.busywait;
  int shown = INT_MIN;
  int result = -1;
  for (;;) {
    const int64_t passed = m.now_ms() - start;
    const int left = wait_s - static_cast<int>(passed / 1000);
    if (left != shown) {
      shown = left;
      con.con_printf("\b\b\b\b\b\b\b\b\b%4d sec.", left > 0 ? -left : 0);
    }
    if (left <= 0) {
      p_.m.delay_ms(kCountdownEndMs);
      break;
    }
    const int key = p_.kbd.kbd_poll();
    if (key == kEsc) {
      result = kCancelled;
      break;
    }
    if (key >= 0) break;
    bool incoming = false;
    while (!incoming && p_.serial.rs_available()) incoming = p_.serial.rs_get() == 'N';
    if (incoming) {
      p_.ui.ui_message(p_.texts.tr("電話がかかってきました"));
      result = kFailed;
      break;
    }
    m.wake_at(m.now_ms() + kTurnMs - passed % kTurnMs);
    m.idle();
  }
  con.con_puts("\r");
  con.con_clear_eol();
  con.con_set_cursor_form(con.cursor_form);
  return result;
}

std::optional<std::string> Dialer::read_modem_line() {
  SecondsTimer timer(p_.m);
  std::string line;
  for (;;) {
    bool moved = false;
    while (p_.serial.rs_available()) {
      const int c = p_.serial.rs_get();
      line += static_cast<char>(c);
      p_.pump.rx_line_byte(static_cast<uint8_t>(c));
      moved = true;
      if (c == '\n' || line.size() > kLineMax) return line;
    }
    const int key = p_.kbd.kbd_poll();
    if (key == kEsc) return std::nullopt;
    if (key == keycode::kPrefix) p_.m.dos_key_nowait();
    else if (key >= 0) p_.sender.send_key(static_cast<uint8_t>(key));
    if (p_.settings.sw3 && p_.serial.rs_carrier()) return std::string("CN");
    if (timer.passed(kLineWaitS)) return std::string();
    if (!moved && key < 0) {
      timer.wake_for(kLineWaitS);
      p_.m.idle();
    }
  }
}

void Dialer::set_dial_time_limit(int minutes) {
  limit_minutes_ = minutes;
  quit_when_done_ = 1;
  limit_start_s_ = p_.m.epoch_seconds();
}

bool Dialer::dial_time_limit_passed() const {
  // The limit must be exceeded, not just met: 5 minutes have passed at 301 seconds. Zero or less
  // sets no limit.
  return limit_minutes_ > 0 && p_.m.epoch_seconds() - limit_start_s_ > int64_t{limit_minutes_} * 60;
}

void Dialer::cancel() {
  p_.ui.ui_message(p_.texts.tr("ダイアルを中止しました"));
  p_.book.end_entry();
}

int Dialer::dial_closing(int entry, Then then) {
  p_.batch.batch_abort = false;
  const int r = entry < 0 ? kFailed : dial_one_entry(entry, then);
  p_.book.close();
  return r;
}

int Dialer::dial(const MenuChoice& c) {
  no_at_mode = c.no_at_mode;
  return dial_as(c.entry, c.then);
}

int Dialer::dial_as(int entry, Then then) {
  if (then != Then::kDial || p_.bg_redial.active()) {
    dial_closing(entry, then);
    return quit_when_done_;
  }
  dial_count = 0;
  nocarrier_count = 0;
  if (p_.book_menu.list.empty()) {
    const int r = dial_closing(entry, then);
    if (r != kConnected) {
      cancel();
      if (r == kCancelled) quit_when_done_ = 0;
    }
    return quit_when_done_;
  }
  list_run();
  return quit_when_done_;
}

void Dialer::list_run() {
  const Settings& s = p_.settings;
  MultiDialList& list = p_.book_menu.list;
  for (;;) {
    if (list.size() == 1) {
      const DialRecord& only = list.head();
      dial_count = only.dial_count;
      nocarrier_count = only.nocarrier_count;
      const int index = only.index;
      list.remove(index);
      const int r = dial_closing(index, Then::kDial);
      if (r != kConnected) {
        cancel();
        if (r == kCancelled) quit_when_done_ = 0;
      }
      return;
    }
    int index = list.head().index;
    int r = dial_closing(index, Then::kDial);
    while (r == kBusyMoreWaiting) {
      DialRecord& head = list.head();
      if (last_result == result_code::kBusy) head.nocarrier_count = 0;
      else ++head.nocarrier_count;
      if (s.maxdial != 0) ++head.dial_count;
      if ((s.maxdial != 0 && head.dial_count >= s.maxdial) || (s.nocarrier != 0 && head.nocarrier_count >= s.nocarrier)) {
        list.remove(head.index);
        if (list.empty()) {
          r = kFailed;
          break;
        }
      } else {
        list.advance();
      }
      index = list.head().index;
      r = dial_closing(index, Then::kDial);
    }
    if (r != kConnected) cancel();
    else list.remove(index);
    if (dial_time_limit_passed()) {
      std::string no_args;
      cmd_onhook(p_, no_args, 1);
      return;
    }
    if (!(s.nostop && !list.empty() && r == kConnected && !p_.serial.rs_carrier())) return;
  }
}

}  // namespace tw
