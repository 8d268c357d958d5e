// The keyboard side of the console: the pushed-back key, the typeahead string
// that macros and batches fill, command keys, and the BIOS key state.
#include "console/console.h"
#include "core/program.h"

namespace tw {

namespace {
// Key-state bytes 0000:0534, 0000:0536, 0000:0537 (groups 10, 12, 13):
// vf.1-vf.5, f.1-f.6 and f.7-f.10.
struct HeldMask {
  int group;
  uint8_t mask;
};
constexpr HeldMask kFunctionKeyBits[] = {{10, 0x7C}, {12, 0xFC}, {13, 0x0F}};
}  // namespace

int Console::con_getkey() {
  if (pushed_key_ >= 0) {
    const int k = pushed_key_;
    pushed_key_ = -1;
    return k;
  }
  return p_.m.dos_key_wait();
}

int Console::con_read_command_key() {
  if (typeahead_pos_ < typeahead_.size())
    return static_cast<uint8_t>(typeahead_[typeahead_pos_++]);
  const int k = con_getkey();
  if (k == '\r') {
    // SHIFT+Return is a key of its own, unless a function-key string ends in it.
    const uint8_t shift = p_.m.bios.shift;
    if ((shift & shiftbit::kShift) && !(shift & shiftbit::kCtrl) && !kbd_fkey_held()) return 0;
  }
  return k;
}

void Console::con_stuff_keys(std::string_view s) {
  typeahead_.assign(s.substr(0, kTypeaheadMax));
  typeahead_pos_ = 0;
}

void Console::con_clear_stuffed() {
  typeahead_.clear();
  typeahead_pos_ = 0;
}

int Console::con_peek_stuffed() const {
  if (typeahead_pos_ >= typeahead_.size()) return 0;
  return static_cast<uint8_t>(typeahead_[typeahead_pos_]);
}

int Console::kbd_group_state(int group, uint8_t mask) const {
  return p_.m.kbd_group(group) & mask;
}

int Console::kbd_fkey_held() const {
  for (const HeldMask& h : kFunctionKeyBits)
    if (p_.m.bios.key_state[h.group] & h.mask) return 1;
  return 0;
}

}  // namespace tw
