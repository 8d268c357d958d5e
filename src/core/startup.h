// Start-up, options and shutdown: the command line and its options, the home
// directory, the scroll-back choices, keeping and giving back what the
// program takes from MS-DOS (screen, break flag, label line, graphics bank),
// the set-up before the main loop, the sleep of -t, and the shutdown.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class Program;

class Startup {
 public:
  explicit Startup(Program& p) : p_(p) {}
  Startup(const Startup&) = delete;
  Startup& operator=(const Startup&) = delete;

  // Every argument after the program name: options through apply_option, in
  // order; the others move to the front of args. Returns how many there are.
  // Stops at once when an option ends the program (state.exit_code).
  int parse_command_line(std::vector<std::string>& args);
  // One option argument ("-x..." or "/x..."); nplain plain arguments stand
  // before it at the front of args.
  void apply_option(std::string_view arg, int nplain, const std::vector<std::string>& args);
  void set_home_dir(std::string_view path);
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
  // Plugs in the RS-232C line that -p or QXLINE names.
  void attach_line();

  // The -h text (Shift-JIS): every option's help lines.
  static std::string help_text();

 private:
  void print_plain(std::string_view sjis_text);
  void end_program(int code);
  void refuse(std::string_view utf8_message, std::string_view what);
  void phone_book_name_option(std::string_view name);

  Program& p_;
};

}  // namespace tw
