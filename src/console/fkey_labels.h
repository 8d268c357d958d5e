// The function-key line: the program's own key definitions, keeping and
// giving back the user's, the label set shown (plain, SHIFT, CTRL), the
// fcolor colour word and the drawing of the labels on the bottom row.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/key_definitions.h"

namespace tw {

class Program;

// One of the program's own definitions of console keys 1-31. A label (UTF-8
// here, 5 bytes in Shift-JIS) is installed as 0xFE and the label in front.
struct OwnKeyDefinition {
  int key;
  std::string_view label;
  std::string_view sends;
};

extern const std::array<OwnKeyDefinition, 31> kOwnKeyDefinitions;

class FkeyLabels {
 public:
  static constexpr int kLabels = 10;
  static constexpr int kLabelBytes = 6;     // label cells of a key on the bottom row
  static constexpr uint16_t kDefaultFcolor = 0x77E5;
  // Label sets (0 while no labels are drawn).
  static constexpr int kSetNone = 0, kSetPlain = 1, kSetShift = 2, kSetCtrl = 4;

  explicit FkeyLabels(Program& p);

  // key 1-56: its definition (cut to what the key holds); key 0: text is the
  // 386-byte block of keys 1-31. The label line follows when sw1 is on.
  void fkey_define(int key, std::string_view text);
  void fkey_keep_user(int restore);
  void fkey_install_own();
  void fkey_ctrl_mode(int on);
  void fkey_draw_labels();
  void fkey_draw_label(int i);

  // Shows the SHIFT or CTRL labels while that key is held; the terminal loop
  // and the waiting loops call it every turn.
  void fkey_label_follow();

  int label_set() const { return set_; }
  void set_label_set(int set) { set_ = set; }
  // A running batch makes the label of f·2 blink.
  void set_batch_running(bool on) { batch_running_ = on; }

  // Where the three label tables are: the first console key of each set (1,
  // 11, 42 on this machine), 0 for a table MS-DOS does not have. Start-up
  // locates them.
  void set_tables(int plain, int shift, int ctrl) { tables_ = {plain, shift, ctrl}; }

  uint16_t fcolor() const { return fcolor_; }
  // The whole word, as start-up takes it from MS-DOS's own label line.
  void set_fcolor_word(uint16_t w) { fcolor_ = w; }
  // The fcolor command: "r", "u", up to three colour digits, or nothing
  // (any other argument leaves the word); then the labels are drawn again.
  void set_fcolor(std::string_view arg);

  // The 6 label bytes of a console key as its record holds them: 0FEh and
  // the label for a labelled key, else the start of the definition.
  std::array<uint8_t, kLabelBytes> label_of(int key) const;

 private:
  int first_key(int set) const;
  uint8_t set_attr(int set) const;
  uint8_t gap_attr(uint8_t label_attr) const;
  void draw_one(int set, int i, uint8_t attr);

  Program& p_;
  std::array<int, 3> tables_{1, 11, 42};  // plain, SHIFT, CTRL
  int set_ = kSetNone;
  bool batch_running_ = false;
  bool shift_shown_ = false;
  bool ctrl_shown_ = false;
  uint16_t fcolor_ = kDefaultFcolor;
  KeyDefinitions::Block user_{};
};

}  // namespace tw
