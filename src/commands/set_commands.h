// The set, ssw and xset commands: how a set line is split and its value
// built, the immediate action of every setting, and the two listings with
// their "More ? " pause. Also keeps the name list of xset.
#pragma once
#include <string>
#include <string_view>

namespace tw {

class Program;

class SetCommands {
 public:
  explicit SetCommands(Program& p) : p_(p) {}

  void set(std::string_view args, int from_batch);
  void ssw(std::string_view args, int from_batch);
  void xset(std::string_view args);

  void list_settings();
  void list_switches();
  // "More ? " and one key: false when the key asks to stop the listing.
  bool more_prompt();

  // The names xset assigns to, as given after "#," (empty: none).
  const std::string& xset_names() const { return xset_names_; }

 private:
  // A setting typed with usrset ON also becomes a user variable.
  void assign_user_variable(std::string_view assignment);
  void apply(int row, std::string_view value_text, const std::string& value);
  void set_speed(std::string_view value_text, const std::string& value);
  void set_rsmode(const std::string& value);
  void set_errono(const std::string& value);
  void set_temp(const std::string& value);
  void set_kanji(int code, const std::string& value);
  void report_unknown(const char* format, std::string_view name);
  void show_labels_of_sw1();
  void print_settings_first_page();
  void print_settings_second_page();
  void print_switch(int row);

  Program& p_;
  std::string xset_names_;
};

// Command-table handlers.
void cmd_set(Program& p, std::string& args, int from_batch);
void cmd_ssw(Program& p, std::string& args, int from_batch);
void cmd_xset(Program& p, std::string& args, int from_batch);

}  // namespace tw
