// Programmable keys and key macros: the key, fkey, fcolor and mkey commands,
// the macro slots of CTRL+SHIFT keys and user function-key codes, their
// listing; and the macro command that types a text into the menu.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

class Program;

class KeyMacros {
 public:
  // One slot for each key code.
  static constexpr size_t kSlots = 256;

  explicit KeyMacros(Program& p) : p_(p) {}
  KeyMacros(const KeyMacros&) = delete;
  KeyMacros& operator=(const KeyMacros&) = delete;

  // An empty text empties the slot.
  void set_macro(int code, std::string_view text);
  // 1 when the slot held a text, which is then typed ahead; else 0.
  int run_macro(int code);
  // The menu's M.
  void list_macros();
  // The program's own macros of the function keys, at start-up.
  void install_default_key_macros();

 private:
  Program& p_;
  std::array<std::string, kSlots> slots_{};
};

void cmd_key(Program& p, std::string& args, int from_batch);
void cmd_fkey(Program& p, std::string& args, int from_batch);
void cmd_fcolor(Program& p, std::string& args, int from_batch);
void cmd_mkey(Program& p, std::string& args, int from_batch);
void cmd_macro(Program& p, std::string& args, int from_batch);

}  // namespace tw
