// The built-in modem's directory QXMODEM.DIR in the program directory: one
// "number host[:port]" or "number telnet:host[:port]" a line, or "number
// exec:command" for a program that answers the number; '#' starts a comment.
// Numbers are compared without blanks, '-', '(', ')' and ','.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// The target of a number answered by a program.
inline constexpr std::string_view kExecPrefix = "exec:";

struct ModemDirectoryEntry {
  std::string number;  // as compared
  std::string target;  // host[:port], or exec:command
};

struct ModemDirectory {
  static constexpr std::string_view kFileName = "QXMODEM.DIR";
  // Anything else is not read: a device or a FIFO could block or never end.
  static constexpr size_t kMaxBytes = 64 * 1024;
  // Problems reported one by one; the rest are counted in one more text.
  static constexpr size_t kMaxProblems = 3;
  static constexpr size_t kShownMax = 40;  // bytes of a bad line shown
  std::vector<ModemDirectoryEntry> entries;
  // One text per line that could not be read: "QXMODEM.DIR line 3: ...".
  std::vector<std::string> problems;

  // Reads the file from dir (the name in any case) when it is a regular file
  // of at most kMaxBytes; no file: empty, no problems.
  static ModemDirectory load(const std::string& dir);
  static ModemDirectory parse(std::string_view text);
  std::optional<std::string> find(std::string_view number) const;
};

// Bytes of a file for a message: printable ASCII as it is, the others as
// codes (\e, \r, \^A, \x0FF), so that nothing reaches the screen as a control.
std::string shown_as_codes(std::string_view bytes, size_t max);
// The number as compared: blanks, '-', '(', ')' and ',' left out.
std::string modem_number_key(std::string_view number);
// Whether a dial string is a telephone number rather than a host name.
bool looks_like_number(std::string_view s);
// A place to call: "host[:port]" (port 23 when none is given) or
// "telnet:host[:port]". The call speaks telnet on port 23 or when named so;
// any other port is a raw connection. False when the text is no such place.
bool split_modem_target(std::string_view target, std::string& host, uint16_t& port, bool& telnet);

}  // namespace tw
