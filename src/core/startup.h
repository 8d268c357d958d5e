// Start-up, options and shutdown: the command line and its options, the home
// directory, the scroll-back choices, keeping and giving back what the
// program takes from MS-DOS (screen, break flag, label line, graphics bank),
// the set-up before the main loop, the sleep of -t, and the shutdown.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dial/phone_book.h"
#include "dial/phone_book_menu.h"
#include "scrollback/scroll_store.h"

namespace tw {

class Program;

// The calls of start-up and shutdown that a test puts its own in place of:
// each is joined to its module in the Program constructor.
struct StartupSteps {
  std::function<void()> rs_close;  // vectors given back, DTR left on
  // 0 all matched, 1 some did not, 2 no phone book.
  std::function<int(const std::vector<std::string>& ids, PhoneBook::LookupMode)> lookup_bbs_ids;
  std::function<void(ScrollStore::Kind, int32_t kilobytes)> scroll_open;
  // The start-up dial: an entry, the multi-dial list (-1), or what the menu chose; gives quit_when_done.
  std::function<int(const MenuChoice&)> dial;
  std::function<MenuChoice()> phone_book_menu;
};

class Startup {
 public:
  explicit Startup(Program& p) : p_(p) {}
  Startup(const Startup&) = delete;
  Startup& operator=(const Startup&) = delete;

  StartupSteps steps;

  // Every argument after the program name: options through apply_option, in
  // order; the others move to the front of args. Returns how many there are.
  // Stops at once when an option ends the program (state.exit_code).
  int parse_command_line(std::vector<std::string>& args);
  // One option argument ("-x..." or "/x..."); nplain plain arguments stand
  // before it at the front of args.
  void apply_option(std::string_view arg, int nplain, const std::vector<std::string>& args);
  void set_home_dir(std::string_view path);
  // With no home named: the user's own in the XDG place (before the options,
  // which may name another), made from the samples at the first start (after
  // them, or before the phone book is first read).
  void take_user_home();
  void make_user_home();
  void scroll_option(std::string_view choice);

  void user_screen_keep();
  void user_screen_give_back();
  void break_check(int give_back);
  void startup_init();
  void scroll_start();
  void gvram_bank_select(int bank);
  void locate_fkey_tables();
  void sleep_until(std::string_view hhmm);
  // The start-up dial of the -l entry or the BBS-IDs of the command line.
  void startup_dial();
  void shutdown();
  // Plugs in the RS-232C line that -p or QXLINE names, before the screen is
  // taken: one that cannot be had is told in one plain line, and the
  // program ends (state.exit_code 1).
  void attach_line();

  // The -h text (Shift-JIS): every option's help lines.
  std::string help_text() const;

 private:
  void print_plain(std::string_view sjis_text);
  void end_program(int code);
  void refuse(std::string_view utf8_message, std::string_view what);
  void phone_book_name_option(std::string_view name);

  Program& p_;
  std::string line_note_;  // noticed while the line was opened, shown after the banner
  std::string user_home_;  // the XDG place taken (the locale's text), empty: none
  bool user_home_checked_ = false;
  std::string home_note_;  // the home was made (Shift-JIS): said once after the banner
};

}  // namespace tw
