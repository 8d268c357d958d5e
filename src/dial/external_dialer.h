// The hand-over to the external dialer QXDIAL.EXE: one entry's dial
// parameters, or the multi-dial list in QXDIAL.DAT, given to the dialer,
// which replaces the program; it is expected to start the program again with
// "-l" and the entry index once connected.
#pragma once
#include <string>

namespace tw {

class Program;
struct DialRecord;

class ExternalDialer {
 public:
  static constexpr char kDialer[] = "QXDIAL.EXE";
  static constexpr char kListFile[] = "QXDIAL.DAT";
  static constexpr int kAfterCommandMs = 10;

  explicit ExternalDialer(Program& p) : p_(p) {}
  ExternalDialer(const ExternalDialer&) = delete;
  ExternalDialer& operator=(const ExternalDialer&) = delete;

  // Ends the program in favour of the dialer. Returns when the line is no
  // serial device, the phone book, the entry or the list file cannot be had,
  // or the carrier is present (a beep, the menu stays), and when the dialer
  // cannot be started (said; the
  // program's state is shut down and state.exit_code is the entry index).
  // no_at_mode as the menu took it (the modem's set-up goes without "AT").
  void hand_over(int entry, bool no_at_mode);

  // The dialer's argument text for the current entry loaded as entry.
  std::string single_entry_text(int entry) const;
  // One line of QXDIAL.DAT.
  static std::string list_line(const DialRecord& r);

 private:
  // The list written to QXDIAL.DAT: "@" and the file's path, or empty.
  std::string write_list_file();
  void shut_down();

  Program& p_;
};

}  // namespace tw
