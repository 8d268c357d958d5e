// The calls that start-up, the main loop and shutdown make into other
// modules, each named as the operation it stands for. A member is joined to
// its module where that exists; until then it is an interim form (nothing, or
// the least that keeps the caller honest), replaced when the module lands.
// Tests may put their own in place to watch the order of start-up.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>


namespace tw {

class Program;

// How the BBS-ID lookup of the phone book reports IDs without a match.
enum class LookupMode { AddAndReport, CheckAndReport, AddQuietly };
// Which scroll-back store to open: persistent memory with a header, or main memory.
enum class ScrollStoreKind { Persistent, Plain };

struct StartupHooks {
  explicit StartupHooks(Program& p);
  StartupHooks(const StartupHooks&) = delete;
  StartupHooks& operator=(const StartupHooks&) = delete;

  // --- phone book and dialer ---
  std::function<void()> phone_book_read_at_startup;
  // The speed-string step (speed, port, relccmd/unrelcmd); the first one wins.
  std::function<void(std::string_view)> apply_speed_string;
  // 0 all matched, 1 some did not, 2 no phone book.
  std::function<int(const std::vector<std::string>& ids, LookupMode)> lookup_bbs_ids;
  std::function<int(int entry)> dial;  // -1: the multi-dial list
  std::function<void(int minutes)> dial_set_time_limit;
  std::function<int()> quit_when_done;
  std::function<int()> phone_book_menu;  // the entry chosen, or -1

  // --- scroll-back store and resume record ---
  std::function<void(ScrollStoreKind, int32_t kilobytes)> scroll_open;
  std::function<void()> scroll_keep;
  std::function<void()> resume_load;
  std::function<void()> resume_save;

  // --- function-key labels and key definitions ---
  std::function<void(int restore)> fkey_keep_user;
  std::function<void()> fkey_install_own;
  std::function<void(int on)> fkey_ctrl_mode;
  std::function<void(int key, std::string_view text)> fkey_define;
  std::function<void()> fkey_draw_labels;
  std::function<void(int set)> fkey_label_set;  // 0 none, 1 plain, 2 SHIFT, 4 CTRL
  std::function<void()> install_default_key_macros;

  // --- receive side, translation and kanji state, serial port ---
  std::function<void()> clear_received_counts;
  std::function<void()> translation_identity;  // rtrans and strans
  std::function<void()> kanji_reset;
  std::function<void()> rs_setup;
  std::function<void()> rs_close;  // vectors given back, DTR left on

  // --- terminal and menu ---
  std::function<void()> terminal_reset;
  std::function<int()> kbd_poll;
  std::function<int()> terminal_loop;  // 1 show the menu, 0 take the typed-ahead command
  std::function<void(int shown)> command_menu;
  // The batch variable QxDir.
  std::function<void(std::string_view dir)> set_qxdir_variable;

  // Interim state of the stand-ins above, until their modules own it.
  bool speed_accepted = false;
};

}  // namespace tw
