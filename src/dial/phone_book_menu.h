// The phone-book menu: the entries of the phone book as a grid in a frame
// over the terminal screen, a bar to choose one, the marks of the multi-dial
// list, the BBS-ID prompt, non-stop mode, the comment, stamp and number views,
// and the choice it gives the dial sequence (an entry and whether it is
// dialed, edited, its log viewed or dialed in the background). The drawn rows
// are kept and shown again while the phone book is unchanged.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_codes.h"
#include "dial/multi_dial_list.h"

namespace tw {

class Program;

// What the phone-book menu was left with: an entry and what the dial sequence
// does with it.
struct MenuChoice {
  enum class Then : uint8_t { kDial, kEdit, kLogView, kBackground };
  int entry = -1;  // -1: nothing chosen; with kEdit, the entry's line number in the phone book
  Then then = Then::kDial;
  bool no_at_mode = false;  // initcmd was exactly "SET" when the menu took its keys
  bool chosen() const { return entry >= 0; }
};

class PhoneBookMenu {
 public:
  static constexpr int kNameWidth = 18;
  static constexpr int kInsKey = 23;  // the console key number of INS
  static constexpr uint8_t kInsCode = 0x16;  // what INS gives while the menu is open (CTRL+V)
  static constexpr int kMaxIds = 16;  // IDs taken from one answer of the prompt

  explicit PhoneBookMenu(Program& p) : p_(p) {}
  PhoneBookMenu(const PhoneBookMenu&) = delete;
  PhoneBookMenu& operator=(const PhoneBookMenu&) = delete;

  // What was chosen; with background redialing active, the connected host
  // (or nothing when the carrier is gone), asked as when it was started.
  MenuChoice menu();
  // The BBS-ID prompt with its mode word: 0 every ID found, 3 no answer, else the lookup's result.
  int bbs_id_prompt(std::string_view mode_word);
  // Fills the records not filled yet from their entries: 0 done, 1 an entry failed (beep).
  int fill_list();

  MultiDialList list;
  int cursor = 0;  // the entry under the bar, kept between uses
  // Drops the drawn rows kept for the next opening (a large program wants the memory).
  void free_cache();
  int step = 1;    // how far INS moves the bar

 private:
  enum class View { kComments, kStamps, kNumbers };
  // One row of the key table: the key, the SHIFT state, what it does (what
  // was chosen, or nothing when the menu goes on).
  struct KeyAction {
    int key;
    keycode::ShiftState shift;
    std::optional<MenuChoice> (*act)(PhoneBookMenu&, int last);
  };
  static const KeyAction kKeys[];

  int columns() const;
  // 46 with comments, 92 without on 25 rows; fewer on 20.
  int most_entries() const;
  int draw_menu();
  void draw_frame(int count);
  MenuChoice key_loop(int last);
  // The entry under the bar, to be done as then says; nothing chosen.
  MenuChoice chosen(MenuChoice::Then then) const { return {cursor, then, no_at_mode_}; }
  MenuChoice nothing() const { return {-1, MenuChoice::Then::kDial, no_at_mode_}; }
  int bbs_id_step(uint8_t shift);
  void bar_up(int last);
  void bar_down(int last);
  void insert(int last, bool step_on);
  void next_in_list(int last);
  std::optional<MenuChoice> background();
  void toggle_nonstop();
  void toggle_view(View v);
  void show_help();
  void bar(int k);             // toggles the bar over entry k
  void mark(int k, bool on);   // the blinking of entry k's name
  void blink_marks(int count);
  void nonstop_marker();
  void show_view(View v);
  int cell_x(int k) const;
  int cell_y(int k) const;

  Program& p_;
  std::string title_;
  std::vector<int> line_table_;
  std::vector<uint16_t> cache_;  // character words of the drawn rows
  int cache_rows_ = 0;
  int cache_count_ = 0;
  View view_ = View::kComments;
  int count_ = 0;
  bool no_at_mode_ = false;  // of the last time the keys were taken
};

}  // namespace tw
