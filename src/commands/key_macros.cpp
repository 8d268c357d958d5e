#include "commands/key_macros.h"

#include <algorithm>
#include <cstdio>

#include "commands/argument_tools.h"
#include "commands/command_table.h"
#include "console/key_codes.h"
#include "core/program.h"
#include "platform/charset.h"

namespace tw {
namespace {

constexpr int kListingPage = 10;  // lines between two "More ? " pauses
constexpr size_t kListedBytes = 63;
constexpr size_t kLabelBytes = 5;
constexpr uint8_t kLabelMark = 0xFE;

// Menu key sequences on CTRL+SHIFT letters.
constexpr struct {
  char key;
  std::string_view text;
} kDefaultMacros[] = {
    {'Q', "Q"},  {'O', "O"},  {'X', "XX"}, {'C', "XC"}, {'K', "XK"}, {'Y', "XY"},
    {'B', "XB"}, {'G', "XG"}, {'M', "XM"}, {'U', "XU"}, {'_', "Bset\r"},
};

// f·1-f·10 with and without SHIFT: the macros key 0 empties.
constexpr int kPlainFkeys = 10;
constexpr int kShiftFkeysFirst = KeyMacros::kFirstFkeyCode + KeyMacros::kFkeyGroup;

// The listing's text: what the key types, as codes, cut at 63 bytes but never
// inside a double-byte character.
std::string listed(std::string_view text) {
  std::string shown;
  show_codes(shown, text);
  size_t n = 0;
  while (n < shown.size()) {
    const size_t step = charset::is_lead(static_cast<uint8_t>(shown[n])) ? 2 : 1;
    if (n + step > kListedBytes) break;
    n += step;
  }
  shown.resize(std::min(n, shown.size()));
  return shown;
}

// The label as the definition carries it: five bytes, blanks after a short
// one, a blank for a double-byte character the fifth byte would cut, and a
// blank for NUL (which would end the definition).
std::string label_bytes(std::string_view label) {
  std::string out(kLabelBytes, ' ');
  size_t i = 0;
  while (i < kLabelBytes && i < label.size()) {
    const auto b = static_cast<uint8_t>(label[i]);
    const bool pair = charset::is_lead(b) && i + 1 < label.size();
    if (pair && i + 1 >= kLabelBytes) break;  // the fifth byte stays a blank
    out[i] = b == 0 ? ' ' : label[i];
    if (pair) out[i + 1] = label[i + 1];
    i += pair ? 2 : 1;
  }
  return out;
}

// The console key and function-key index of fkey's first field: "n",
// "sn" or "cn" (any case). false when the field is no such key.
bool fkey_target(std::string_view field, int& console_key, int& index) {
  char group = 0;
  if (!field.empty() && (field[0] == 's' || field[0] == 'S' || field[0] == 'c' || field[0] == 'C')) {
    group = static_cast<char>(field[0] | 0x20);
    field.remove_prefix(1);
  }
  int n = 0;
  if (!decimal_field(field, n)) return false;
  if (group == 'c') {
    console_key = n + 41;
    index = n + 29;
  } else if (group == 's') {
    console_key = n + 10 > 20 ? n + 26 : n + 10;
    index = n + 14;
  } else {
    console_key = n > 10 ? n + 21 : n;
    index = n - 1;
  }
  return index >= 0 && index < KeyMacros::kFkeyCodes && KeyDefinitions::valid(console_key);
}

bool text_fits(Program& p, int from_batch, std::string_view command, const std::string& text) {
  if (text.size() <= KeyMacros::kMaxText) return true;
  command_refused(p, from_batch,
                  std::string(command) + ": the text has " + std::to_string(text.size()) +
                      " bytes; a key macro holds at most " + std::to_string(KeyMacros::kMaxText));
  return false;
}

}  // namespace

int KeyMacros::slot_of(int code) {
  if (code >= 0 && code < 0x80) {
    const int slot = code & 0x1F;
    return slot >= kFirstCtrlShiftSlot ? slot : -1;
  }
  if (code >= kFirstFkeyCode && code < kFirstFkeyCode + kFkeyCodes) return code - kFirstFkeyCode + kFirstFkeySlot;
  return -1;
}

void KeyMacros::set_macro(int code, std::string_view text) {
  const int slot = slot_of(code);
  if (slot < 0) return;
  slots_[static_cast<size_t>(slot)].assign(text);
}

int KeyMacros::run_macro(int code) {
  const int slot = slot_of(code);
  if (slot < 0 || slots_[static_cast<size_t>(slot)].empty()) return 0;
  // A text that leads back to its own code (or to another macro that does)
  // would keep the menu busy for ever; the keyboard would never be read.
  const uint32_t keys = p_.m.keyboard.taken();
  if (keys != keys_at_last_run_) {
    keys_at_last_run_ = keys;
    runs_since_key_ = 0;
  }
  if (++runs_since_key_ > kMaxRunsPerKey) {
    runs_since_key_ = 0;
    p_.con.con_clear_stuffed();
    p_.ui.ui_message(p_.texts.tr("Key macros run each other without end: stopped."));
    return 0;
  }
  p_.con.con_stuff_keys(slots_[static_cast<size_t>(slot)]);
  return 1;
}

const std::string& KeyMacros::macro_text(int code) const {
  static const std::string kNone;
  const int slot = slot_of(code);
  return slot < 0 ? kNone : slots_[static_cast<size_t>(slot)];
}

void KeyMacros::list_macros() {
  Console& con = p_.con;
  p_.ui.ui_more(0);
  for (int slot = kFirstCtrlShiftSlot; slot < kFirstFkeySlot; ++slot) {
    con.con_printf("CTRL+SHIFT+[%c] : %s\n", 0x40 + slot, listed(slots_[static_cast<size_t>(slot)]).c_str());
    if (!p_.ui.ui_more(kListingPage)) return;
  }
  for (int index = 0; index < kFkeyCodes; ++index) {
    const char group = index < kFkeyGroup ? ' ' : (index < 2 * kFkeyGroup ? 's' : 'c');
    con.con_printf("Func Key - %c%02d : %s\n", group, index % kFkeyGroup + 1,
                   listed(slots_[static_cast<size_t>(kFirstFkeySlot + index)]).c_str());
    if (!p_.ui.ui_more(kListingPage)) return;
  }
}

void KeyMacros::install_default_key_macros() {
  for (const auto& m : kDefaultMacros) set_macro(m.key, m.text);
}

// key n,text: console key n gets the text as its definition; key 0 brings
// back the program's own definitions and empties the macros of f·1-f·10
// with and without SHIFT.
void cmd_key(Program& p, std::string& args, int from_batch) {
  std::string first, rest;
  take_field(args, &first, &rest, ",");
  int n = 0;
  if (!decimal_field(first, n) || n > KeyDefinitions::kKeys) {
    command_refused(p, from_batch, "key: give a console key 0-56 first: key n,text");
    return;
  }
  if (n == 0) {
    p.fkeys.fkey_install_own();
    for (int i = 0; i < kPlainFkeys; ++i) {
      p.macros.set_macro(KeyMacros::kFirstFkeyCode + i, {});
      p.macros.set_macro(kShiftFkeysFirst + i, {});
    }
    return;
  }
  if (args.find(',') == std::string::npos) {
    command_refused(p, from_batch, "key: the text is missing: key n,text");
    return;
  }
  std::string text;
  join_pieces(text, rest);
  const size_t room = static_cast<size_t>(KeyDefinitions::capacity(n));
  if (text.size() > room) {
    command_refused(p, from_batch,
                    "key: console key " + std::to_string(n) + " holds at most " + std::to_string(room) + " bytes");
    return;
  }
  p.fkeys.fkey_define(n, text);
}

// fkey [s|c]n,label,text: the key shows the label and sends its own code
// after 0FFh, which runs the macro with the text.
void cmd_fkey(Program& p, std::string& args, int from_batch) {
  std::string first, rest;
  take_field(args, &first, &rest, ",");
  int console_key = 0, index = 0;
  if (!fkey_target(first, console_key, index)) {
    command_refused(p, from_batch, "fkey: no such function key: fkey [s|c]n,label,text with n from 1 to 15");
    return;
  }
  if (args.find(',') == std::string::npos) {
    command_refused(p, from_batch, "fkey: the label is missing: fkey [s|c]n,label,text");
    return;
  }
  std::string label, text;
  take_field(rest, &label, &rest, ",");
  join_pieces(text, rest);
  if (!text_fits(p, from_batch, "fkey", text)) return;
  const int code = KeyMacros::kFirstFkeyCode + index;
  std::string def;
  if (!text.empty()) {
    def += static_cast<char>(kLabelMark);
    def += label_bytes(label);
    def += static_cast<char>(keycode::kPrefix);
    def += static_cast<char>(code);
  }
  p.fkeys.fkey_define(console_key, def);
  p.macros.set_macro(code, text);
}

void cmd_fcolor(Program& p, std::string& args, int) { p.fkeys.set_fcolor(args); }

// mkey key,text: the first byte of the key field picks the slot.
void cmd_mkey(Program& p, std::string& args, int from_batch) {
  std::string first, rest;
  take_field(args, &first, &rest, ",");
  if (first.empty() || args.find(',') == std::string::npos) {
    command_refused(p, from_batch, "mkey: give the key and the text: mkey key,text");
    return;
  }
  const int code = static_cast<uint8_t>(first[0]);
  if (KeyMacros::slot_of(code) < 0) {
    char shown[8];
    std::snprintf(shown, sizeof shown, "%02Xh", code);
    command_refused(p, from_batch, std::string("mkey: the key ") + shown + " has no macro slot");
    return;
  }
  std::string text;
  join_pieces(text, rest);
  if (!text_fits(p, from_batch, "mkey", text)) return;
  p.macros.set_macro(code, text);
}

// macro text: the text is typed ahead and the menu runs until it is used up.
void cmd_macro(Program& p, std::string& args, int from_batch) {
  std::string text;
  join_pieces(text, args);
  p.macros.run_keys(text, from_batch);
}

void KeyMacros::run_keys(std::string_view keys, int from_batch) {
  if (keys.size() > Console::kTypeaheadMax) {
    command_refused(p_, from_batch,
                    "macro: the key type-ahead holds at most " + std::to_string(Console::kTypeaheadMax) + " bytes");
    return;
  }
  Console& con = p_.con;
  start_chain();
  con.con_stuff_keys(keys);
  while (con.con_peek_stuffed() != 0) p_.menu.command_menu(0);
  con.con_clear_stuffed();  // a NUL ends the text
}

}  // namespace tw
