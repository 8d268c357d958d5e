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
  // Slot 0 is never used; 1-31 are CTRL+SHIFT+'A'..'_', 32-76 the user
  // function-key codes 177-221.
  static constexpr int kSlots = 77;
  static constexpr int kFirstCtrlShiftSlot = 1;
  static constexpr int kFirstFkeySlot = 32;
  // The codes a key defined with fkey sends after 0FFh: 177 + index, the
  // index 0-14 for f·1-f·10 and vf·1-vf·5, 15-29 with SHIFT, 30-44 with CTRL.
  static constexpr int kFirstFkeyCode = 177;
  static constexpr int kFkeyCodes = 45;
  static constexpr int kFkeyGroup = 15;
  // A macro is typed into the key type-ahead, which holds no more.
  static constexpr size_t kMaxText = 127;
  // Macros whose texts run each other again are stopped after this many
  // runs without a key from the keyboard.
  static constexpr int kMaxRunsPerKey = 64;

  explicit KeyMacros(Program& p) : p_(p) {}
  KeyMacros(const KeyMacros&) = delete;
  KeyMacros& operator=(const KeyMacros&) = delete;

  // The slot of a key code: codes below 128 are CTRL+SHIFT keys (the code
  // AND 1Fh), 177-221 function-key codes; -1 for a code without a slot.
  static int slot_of(int code);

  // An empty text empties the slot; a code without a slot is ignored.
  void set_macro(int code, std::string_view text);
  // 1 when the slot held a text, which is then typed ahead; else 0. A
  // chain of macros that never ends is stopped with a message.
  int run_macro(int code);
  const std::string& macro_text(int code) const;
  // A new text typed ahead by the macro command counts its macro runs from
  // nothing, as a key does.
  void start_chain() { runs_since_key_ = 0; }
  // What the macro command does with its text: the keys typed ahead for the
  // command menu and run at once. Keys the type-ahead cannot hold are
  // refused as a command is (from_batch as the dispatcher's).
  void run_keys(std::string_view keys, int from_batch);
  // The menu's M: every slot, paged.
  void list_macros();
  // The program's own CTRL+SHIFT macros (menu key sequences), at start-up.
  void install_default_key_macros();

 private:
  Program& p_;
  std::array<std::string, kSlots> slots_{};
  uint32_t keys_at_last_run_ = 0;
  int runs_since_key_ = 0;
};

void cmd_key(Program& p, std::string& args, int from_batch);
void cmd_fkey(Program& p, std::string& args, int from_batch);
void cmd_fcolor(Program& p, std::string& args, int from_batch);
void cmd_mkey(Program& p, std::string& args, int from_batch);
void cmd_macro(Program& p, std::string& args, int from_batch);

}  // namespace tw
