/*
 * Stores the console key definitions in fixed, NUL-padded records and maps physical keys to their
 * numbers. A key press goes through key_for_scan to a number, then through typed_bytes to the
 * bytes it types. Single-key and block writes change the same records and raise the generation
 * count, by which a reader notices the change.
 */
#include "platform/key_definitions.h"

#include <algorithm>
#include <cstring>

#include "platform/key_event.h"
#include "platform/work_area.h"

namespace tw {

int KeyDefinitions::capacity(int key) {
  if (!valid(key)) return 0;
  // One byte of each record is kept back for the closing NUL.
  return (key >= 21 && key <= 31) ? kEditRecord - 1 : kRecord - 1;
}

std::string KeyDefinitions::get(int key) const {
  if (!valid(key)) return {};
  const auto& r = rec_[key - 1];
  const int cap = capacity(key);
  int n = 0;
  while (n < cap && r[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(r.data()), n);
}

void KeyDefinitions::set(int key, std::string_view def) {
  if (!valid(key)) return;
  auto& r = rec_[key - 1];
  // Clearing first leaves no tail of a longer old definition behind and supplies the NUL after the
  // new one.
  r.fill(0);
  const size_t n = std::min<size_t>(def.size(), capacity(key));
  std::memcpy(r.data(), def.data(), n);
  ++generation_;
}

void KeyDefinitions::get_block(Block& out) const {
  out.fill(0);
  size_t off = 0;
  // The sizes must add up to kBlockSize: 20 * 16 + 11 * 6 = 386. Keys 32-56 are not part of the
  // block.
  for (int key = 1; key <= 31; ++key) {
    const size_t len = key <= 20 ? kRecord : kEditRecord;
    std::memcpy(out.data() + off, rec_[key - 1].data(), len);
    off += len;
  }
}

void KeyDefinitions::set_block(const Block& in) {
  size_t off = 0;
  for (int key = 1; key <= 31; ++key) {
    const size_t len = key <= 20 ? kRecord : kEditRecord;
    auto& r = rec_[key - 1];
    r.fill(0);
    std::memcpy(r.data(), in.data() + off, len);
    r[len - 1] = 0;  // a record always ends in NUL
    off += len;
  }
  ++generation_;
}

std::string KeyDefinitions::typed_bytes(int key) const {
  std::string d = get(key);
  // The label is the 0xFE and five more bytes: 0xFE, "dir a", "dir a:\r" types only "dir a:\r". A
  // definition shorter than six bytes types nothing.
  if (!d.empty() && static_cast<uint8_t>(d[0]) == 0xFE) d.erase(0, std::min<size_t>(d.size(), 6));
  return d;
}

// CTRL wins when SHIFT is held too. f·3 is key 3 alone, 13 with SHIFT and 44 with CTRL.
int KeyDefinitions::key_for_scan(uint8_t sc, uint8_t shift) {
  const bool sh = shift & shiftbit::kShift;
  const bool ct = shift & shiftbit::kCtrl;
  if (sc >= scan::kF1 && sc <= scan::kF1 + 9) {
    const int n = sc - scan::kF1;  // 0..9
    if (ct) return 42 + n;
    return sh ? 11 + n : 1 + n;
  }
  if (sc >= scan::kVf1 && sc <= scan::kVf1 + 4) {
    const int n = sc - scan::kVf1;  // 0..4
    if (ct) return 52 + n;
    return sh ? 37 + n : 32 + n;
  }
  if (sc >= scan::kRollUp && sc <= scan::kHelp) {
    // The scan codes from ROLL UP to HELP give 21-30 in order; shifted HOME CLR is the one extra
    // key, 31.
    if (sc == scan::kHomeClr && sh) return 31;
    return 21 + (sc - scan::kRollUp);
  }
  return 0;
}

void KeyDefinitions::install_dos_defaults() {
  // The definitions MS-DOS starts with: labelled escape sequences on the
  // function keys, cursor control codes on the editing keys.
  static constexpr const char* kPlain[10] = {
      "\xFE" " C1  \x1BS", "\xFE" " CU  \x1BT", "\xFE" " CA  \x1BU", "\xFE" " S1  \x1BV",
      "\xFE" " SU  \x1BW", "\xFE" "VOID \x1B" "E", "\xFE" "NWL  \x1BJ", "\xFE" "INS  \x1BP",
      "\xFE" "REP  \x1BQ", "\xFE" " ^Z  \x1A"};
  // The literals are split after \xFE because a hex escape takes every hex digit that follows, and
  // the 'd' of "dir" is one.
  static constexpr const char* kShift[10] = {
      "\xFE" "dir a" "dir a:\r", "\xFE" "dir b" "dir b:\r", "\xFE" "copy " "copy ",
      "\xFE" "del  " "del ",     "\xFE" "ren  " "ren ",     "\xFE" "chgnm" "chgnm ",
      "\xFE" "type " "type ",    "\xFE" "date " "date\r",   "\xFE" "time " "time\r",
      "\xFE" "cls  " "cls\r"};
  static constexpr const char* kEdit[11] = {"", "", "\x1BP", "\x7F", "\x0B", "\x08",
                                            "\x0C", "\x0A", "\x1E", "", "\x1A"};
  // Also empties keys 32-56, for which the tables hold nothing.
  for (auto& r : rec_) r.fill(0);
  for (int i = 0; i < 10; ++i) {
    set(1 + i, kPlain[i]);
    set(11 + i, kShift[i]);
  }
  for (int i = 0; i < 11; ++i) set(21 + i, kEdit[i]);
}

}  // namespace tw
