/*
 * Builds the log path: a name with a separator of its own is used alone, otherwise a file name is
 * made from the setting and the date and put behind the directory. The two are joined as given, so
 * logdir must bring its own final separator.
 */
#include "log/log_name.h"

#include <cstdio>

#include "console/sjis_text.h"

namespace tw {

namespace {

// Whether the name names a directory or drive: a separator that is a
// character of its own, not the second byte of a kanji.
bool has_separator(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (sjis_lead(b) && i + 1 < s.size() && sjis_trail(static_cast<uint8_t>(s[i + 1]))) {
      // In Shift_JIS a trail byte can be 0x5C, the code of '\', so the pair is passed over whole.
      ++i;
      continue;
    }
    if (b == ':' || b == '/' || b == '\\') return true;
  }
  return false;
}

}  // namespace

std::string log_file_name(std::string_view logdir, std::string_view logname, int year, int month,
                          int day) {
  if (has_separator(logname)) return std::string(sjis_cut(logname, kLogPathMax));
  std::string name;
  char buf[96];
  if (logname.empty() || logname[0] == '*') {
    std::string_view ext = "LOG";
    // "*.TXT" gives TXT, "*" alone keeps LOG.
    if (logname.size() >= 2 && logname[1] == '.') ext = logname.substr(2, 3);
    std::snprintf(buf, sizeof buf, "%02d%02d%02d.%.*s", year - 1900, month, day,
                  static_cast<int>(ext.size()), ext.data());
    name = buf;
  } else if (logname.find('.') != std::string_view::npos) {
    name = logname;
  } else if (logname.size() <= 4) {
    // "NET" on 5 March gives NET0305.LOG.
    std::snprintf(buf, sizeof buf, "%.*s%02d%02d.LOG", static_cast<int>(logname.size()),
                  logname.data(), month, day);
    name = buf;
  } else {
    name = std::string(logname) + ".LOG";
  }
  const std::string path = std::string(logdir) + name;
  return std::string(sjis_cut(path, kLogPathMax));
}

}  // namespace tw
