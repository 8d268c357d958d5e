// The program-wide state of start-up and shutdown: the quit flag, the home
// directory and phone-book name, the scroll-back choices of the options, the
// auto-pilot and start-up entry, the BBS-IDs, and what is kept of MS-DOS's
// state to be given back at exit.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"

namespace tw {

struct ProgramState {
  // How far the run has come: what the way out has to keep and give back.
  enum class Stage : uint8_t {
    kStarting,    // options and the line: nothing of MS-DOS's taken yet
    kSetUp,       // the screen and the machine taken over by start-up's set-up
    kRunning,     // the kept terminal state read: from here on it is written back
    kHandedOver,  // shut down for the external dialer: MS-DOS's flags are left
    kLeft,        // everything given back
  };

  // The 64-byte program directory: 63 characters and the terminator, the
  // separator that set_home_dir may append included.
  static constexpr size_t kProgramDirMax = 63;
  // The 16-byte phone-book file name: 15 characters and the terminator.
  static constexpr size_t kPhoneBookNameMax = 15;
  static constexpr size_t kDosNameCut = 12;        // -d keeps this much of its name
  static constexpr size_t kDosNameCutNoDot = 11;   // so that ".DAT" still fits
  static constexpr int32_t kDefaultScrollKb = 96;

  int quit_flag = 0;
  Stage stage = Stage::kStarting;
  std::string phone_book_name = "QXV.DAT";
  std::string program_dir;  // empty, or ends in ':', '\' or '/'

  int8_t scroll_kind = -1;  // -1 not given, 0 graphics bank 0, 1 bank 1, 2 main memory
  int32_t scroll_size = -1;  // kilobytes; -1 not given
  bool scroll_option_taken = false;

  // -r: the kept terminal state is not brought back (as SHIFT held at
  // start, which only terminals that report key releases can show).
  bool skip_resume = false;
  int16_t autopilot_minutes = -1;  // -1: no -a
  int8_t startup_entry = -1;       // -l
  std::vector<std::string> bbs_ids;

  // The RS-232C line: -p, else QXLINE, else the built-in modem.
  std::string line_name = "modem";
  // QXFILES=UTF8: the user's text files (phone book, batch files) are UTF-8,
  // converted as they are read; inside, everything stays Shift-JIS.
  bool utf8_files = false;

  int startup_rows = 25;
  uint8_t dos_label_flag = 1;  // 0060:0111 as found at start-up
  std::unique_ptr<Console::Snapshot> kept_screen;  // rows 1-25, allocated on first use
  int kept_x = 1, kept_y = 1;
  uint8_t kept_attr = 0xE1;
  uint8_t kept_break_flag = 0;
  int startup_gvram_bank = 0;
  int fep_type = 0;

  // Set when an option or the sleep ends the program during start-up: the
  // exit code (-1 while the program goes on).
  int exit_code = -1;
};

}  // namespace tw
