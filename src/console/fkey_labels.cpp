#include "console/fkey_labels.h"

#include <algorithm>
#include <string>

#include "core/program.h"
#include "platform/encoding.h"

namespace tw {

// What the program's keys send: 0FFh and a menu letter or an editing code,
// 0FEh for the log hot key, 0FDh and 7Fh for the scroll-back viewer.
const std::array<OwnKeyDefinition, 31> kOwnKeyDefinitions{{
    {1, N_("電話 "), "\xFF" "A"},
    {2, N_("自動 "), "\xFF" "C"},
    {3, N_("送信 "), "\xFF" "T"},
    {4, N_("編集 "), "\xFF" "E"},
    {5, N_("ログ "), "\xFE"},
    {6, "", ""}, {7, "", ""}, {8, "", ""}, {9, "", ""}, {10, "", ""},
    {11, N_("切断 "), "\xFF" "O"},
    {12, N_("Break"), "\xFF" "+"},
    {13, N_("Batch"), "\xFF" "B"},
    {14, N_("DOS  "), "\xFF" "D"},
    {15, N_("EdLog"), "\xFF" "E\x0C\x0D"},
    {16, "", ""}, {17, "", ""}, {18, "", ""}, {19, "", ""}, {20, "", ""},
    {21, "", "\xFD"},        // ROLL UP
    {22, "", "\x7F"},        // ROLL DOWN
    {23, "", "\xFF" "1"},    // INS
    {24, "", "\xFF\x07"},    // DEL
    {25, "", "\xFF\x05"},    // up
    {26, "", "\xFF\x13"},    // left
    {27, "", "\xFF\x04"},    // right
    {28, "", "\xFF\x18"},    // down
    {29, "", "\xFF\x19"},    // HOME/CLR
    {30, "", "\xFF" "H"},    // HELP
    {31, "", "\x1A"},        // SHIFT+HOME/CLR
}};

namespace {

constexpr uint8_t kBlink = 0x02;
constexpr uint8_t kUnderline = 0x08;
constexpr uint8_t kVline = 0x10;
constexpr uint8_t kPlainGap = 0xE1;

// 0-based column of label i. Labels stand 7 columns apart, 6 for the text and 1 for the gap, and
// the second five start 3 columns further right: label 4 is at 32, label 5 at 42.
int label_column(int i) { return i < 5 ? i * 7 + 4 : i * 7 + 7; }

}  // namespace

FkeyLabels::FkeyLabels(Program& p) : p_(p) {}

std::array<uint8_t, FkeyLabels::kLabelBytes> FkeyLabels::label_of(int key) const {
  std::array<uint8_t, kLabelBytes> out{};
  if (!KeyDefinitions::valid(key)) return out;
  const auto& rec = p_.m.keydefs.record(key);
  std::copy_n(rec.begin(), kLabelBytes, out.begin());
  return out;
}

int FkeyLabels::first_key(int set) const {
  switch (set) {
    case kSetPlain: return tables_[0];
    case kSetShift: return tables_[1];
    case kSetCtrl: return tables_[2];
    default: return 0;
  }
}

// The sets differ in colour only. They share the low five bits; bits 5 to 7 are replaced from bits
// 8 to 10 for SHIFT and 12 to 14 for CTRL. With 4445h the plain set gets 45h and the SHIFT set
// 85h.
uint8_t FkeyLabels::set_attr(int set) const {
  uint8_t a = static_cast<uint8_t>(fcolor_ & 0xFF);
  if (set == kSetShift) a = static_cast<uint8_t>((a & 0x1F) | (((fcolor_ >> 8) & 7) << 5));
  if (set == kSetCtrl) a = static_cast<uint8_t>((a & 0x1F) | (((fcolor_ >> 12) & 7) << 5));
  return a;
}

uint8_t FkeyLabels::gap_attr(uint8_t label_attr) const {
  if (fcolor_ & kUnderline) return static_cast<uint8_t>((label_attr & ~kUnderline) | kVline);
  return kPlainGap;
}

void FkeyLabels::draw_one(int set, int i, uint8_t attr) {
  Console& con = p_.con;
  const auto label = label_of(first_key(set) + i);
  const int row = p_.settings.lines - 1;
  // A cell takes two bytes: on a 25-line screen label 0 starts at (24 * 80 + 4) * 2 = 3848.
  const int offset = (row * 80 + label_column(i)) * 2;
  con.vram_write_string(offset, std::string_view(reinterpret_cast<const char*>(label.data()),
                                                 label.size()), attr);
  // The gap is coloured from the set and not from attr, so the blink added for a running batch
  // stays out of it.
  con.vram_write_string(offset + kLabelBytes * 2, " ", gap_attr(set_attr(set)));
}

void FkeyLabels::fkey_draw_labels() {
  if (first_key(set_) == 0) return;
  const uint8_t attr = set_attr(set_);
  for (int i = 0; i < kLabels; ++i) {
    uint8_t a = attr;
    if (set_ == kSetPlain && batch_running_ && i == 1) a |= kBlink;
    draw_one(set_, i, a);
  }
}

void FkeyLabels::fkey_draw_label(int i) {
  if (first_key(set_) == 0 || i < 0 || i >= kLabels) return;
  draw_one(set_, i, set_attr(set_));
}

// Stores first and draws afterwards, because the labels are read back from the table. A block text
// shorter than the full block leaves zeros in the rest.
void FkeyLabels::fkey_define(int key, std::string_view text) {
  KeyDefinitions& defs = p_.m.keydefs;
  if (key == 0) {
    KeyDefinitions::Block block{};
    std::copy_n(text.begin(), std::min(text.size(), block.size()), block.begin());
    defs.set_block(block);
  } else {
    defs.set(key, text.substr(0, std::min<size_t>(text.size(), KeyDefinitions::kRecord - 1)));
  }
  if (!p_.settings.sw1) return;
  if (key == 0) {
    fkey_draw_labels();
    return;
  }
  p_.m.work.fkey_line = 0;
  const int first = first_key(set_);
  // Only a key of the set on screen is redrawn: with the SHIFT set starting at 11, key 13 redraws
  // label 2 and key 3 nothing.
  if (first != 0 && key >= first && key < first + kLabels) fkey_draw_label(key - first);
}

void FkeyLabels::fkey_keep_user(int restore) {
  if (restore == 0) {
    p_.m.keydefs.get_block(user_);
  } else {
    // Going through key 0 redraws the labels as well. Without an earlier save this would write a
    // block of zeros.
    fkey_define(0, std::string_view(reinterpret_cast<const char*>(user_.data()), user_.size()));
  }
}

void FkeyLabels::fkey_install_own() {
  for (const auto& own : kOwnKeyDefinitions) {
    std::string def;
    if (!own.label.empty()) def = "\xFE" + p_.texts.tr(own.label);
    def.append(own.sends);
    fkey_define(own.key, def);
  }
}

void FkeyLabels::fkey_ctrl_mode(int on) { p_.m.work.ctrl_fkey_mode = on ? 1 : 0; }

void FkeyLabels::fkey_label_follow() {
  const uint8_t shift = p_.m.bios.shift;
  const bool ctrl = shift & shiftbit::kCtrl;
  const bool sh = !ctrl && (shift & shiftbit::kShift);
  // Ends here while neither key has changed, so a call on every turn does not rewrite the row.
  if (ctrl == ctrl_shown_ && sh == shift_shown_) return;
  ctrl_shown_ = ctrl;
  shift_shown_ = sh;
  if (!p_.settings.sw1 || tables_[0] == 0) return;
  // CTRL wins over SHIFT. Without a CTRL table, holding CTRL gives the plain set, since sh is
  // false whenever ctrl is true.
  set_ = (ctrl && tables_[2] != 0) ? kSetCtrl : (sh ? kSetShift : kSetPlain);
  fkey_draw_labels();
}

void FkeyLabels::set_fcolor(std::string_view arg) {
  const uint8_t first = arg.empty() ? 0 : static_cast<uint8_t>(arg[0]);
  uint16_t w = fcolor_;
  if (first == 'r' || first == 'R' || first == 'u' || first == 'U') {
    const uint8_t low = (first == 'r' || first == 'R') ? 0x05 : 0x09;
    // Replaces the low five bits and keeps all three colours: "u" turns 77E5h into 77E9h.
    w = static_cast<uint16_t>((w & 0xFFE0) | low);
  } else if (arg.empty() || (first >= '0' && first <= '9')) {
    // -1 marks a colour not given; it later takes the one before it, and the first takes 7. "2,4"
    // on 77E5h becomes 2, 4, 4 and gives 4445h.
    std::array<int, 3> c{-1, -1, -1};
    size_t at = 0;
    for (int f = 0; f < 3 && at <= arg.size(); ++f) {
      while (at < arg.size() && (arg[at] == ' ' || arg[at] == '\t')) ++at;
      const size_t comma = arg.find(',', at);
      const std::string_view field = arg.substr(at, comma == std::string_view::npos ? arg.npos
                                                                                    : comma - at);
      if (!field.empty() && field[0] != ' ' && field[0] != '\t') c[f] = field[0] & 7;
      if (comma == std::string_view::npos) break;
      at = comma + 1;
    }
    if (c[0] < 0) c[0] = 7;
    if (c[1] < 0) c[1] = c[0];
    if (c[2] < 0) c[2] = c[1];
    w = static_cast<uint16_t>((w & 0x001F) | (c[0] << 5) | (c[1] << 8) | (c[2] << 12));
  }
  fcolor_ = w;
  fkey_draw_labels();
}

}  // namespace tw
