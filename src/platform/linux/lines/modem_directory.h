// The built-in modem's directory QXMODEM.DIR in the program directory: one
// "number host[:port]" a line, '#' starts a comment. Numbers are compared
// without blanks, '-', '(', ')' and ','.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

struct ModemDirectoryEntry {
  std::string number;  // as compared
  std::string target;  // host[:port]
};

struct ModemDirectory {
  static constexpr std::string_view kFileName = "QXMODEM.DIR";
  std::vector<ModemDirectoryEntry> entries;
  // One text per line that could not be read: "QXMODEM.DIR line 3: ...".
  std::vector<std::string> problems;

  // Reads the file from dir (the name in any case); no file: empty, no problems.
  static ModemDirectory load(const std::string& dir);
  static ModemDirectory parse(std::string_view text);
  std::optional<std::string> find(std::string_view number) const;
};

// The number as compared: blanks, '-', '(', ')' and ',' left out.
std::string modem_number_key(std::string_view number);
// Whether a dial string is a telephone number rather than a host name.
bool looks_like_number(std::string_view s);

}  // namespace tw
