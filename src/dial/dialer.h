// The dial sequence: the modem set-up, dialing, the modem's answers,
// redialing on busy through alternate numbers and the multi-dial list, the
// login part once connected, the dial time limit of auto-pilot runs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dial/phone_book_menu.h"

namespace tw {

class Program;

class Dialer {
 public:
  // Results of dial_one_entry and wait_for_call.
  static constexpr int kConnected = 0, kBusyMoreWaiting = 1, kFailed = 2, kCancelled = 3;
  static constexpr int kOkWaitS = 3;         // for "OK" after a modem command
  static constexpr int kCommandTries = 3;
  static constexpr int kLineWaitS = 240;     // for a line from the dialing modem
  static constexpr size_t kLineMax = 254;    // a longer modem line is returned as it is
  static constexpr int kNextNumberPauseMs = 2000;
  static constexpr int kSlowAtwaitMs = 1000;
  static constexpr int kCountdownEndMs = 500;

  explicit Dialer(Program& p) : p_(p) {}
  Dialer(const Dialer&) = delete;
  Dialer& operator=(const Dialer&) = delete;

  using Then = MenuChoice::Then;

  // An entry, or -1 for the multi-dial list; gives quit_when_done.
  int dial(int entry) { return dial_as(entry, Then::kDial); }
  // What the phone-book menu chose, in the modem mode the menu took.
  int dial(const MenuChoice& c);
  int dial_one_entry(int entry, Then then = Then::kDial);
  int dial_one_entry(const MenuChoice& c);
  // The redial loop of one entry.
  int wait_for_call();
  // A line from the modem (with its line end), "CN" when the carrier came
  // with sw3 on, "" after kLineWaitS seconds, nullopt on ESC.
  std::optional<std::string> read_modem_line();
  void set_dial_time_limit(int minutes);
  bool dial_time_limit_passed() const;
  // "ダイアルを中止しました"; the current entry is over.
  void cancel();
  // Set by an auto-pilot run: the program ends when the planned calls are done.
  int quit_when_done() const { return quit_when_done_; }
  void clear_quit_when_done() { quit_when_done_ = 0; }

  // Set when initcmd is exactly "SET" (as the phone-book menu took it when its keys started).
  bool no_at_mode = false;
  uint16_t dial_count = 0;
  uint16_t nocarrier_count = 0;
  int16_t last_result = -1;

 private:
  // One modem command and its "OK" (or "VAL"): -1 when it was taken, else the end of the dial.
  int modem_step(std::string_view command, bool command_word);
  void send_modem(std::string_view text);
  // The reaction to BUSY, NO CARRIER or VOICE: -1 dial again, else the end of the dial.
  int busy_reaction(int code, int& number_index);
  bool limits_reached() const;
  // Waits 2 s showing what comes; -1, or kCancelled on ESC.
  int pause_before_next(std::string_view notice);
  // The busywait countdown: -1 dial again, kCancelled on ESC, kFailed on an incoming call.
  int busy_countdown();
  void connected_mark();
  int dial_as(int entry, Then then);
  // A dial of one entry with the phone book closed afterwards.
  int dial_closing(int entry, Then then);
  void list_run();

  Program& p_;
  int quit_when_done_ = 0;
  int limit_minutes_ = 0;
  int64_t limit_start_s_ = 0;
};

}  // namespace tw
