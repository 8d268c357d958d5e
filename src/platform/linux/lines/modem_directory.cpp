#include "platform/linux/lines/modem_directory.h"

#include <dirent.h>
#include <strings.h>

#include <fstream>
#include <sstream>

#include "platform/linux/lines/tcp_connector.h"

namespace tw {

namespace {
constexpr std::string_view kIgnored = " \t-(),";
constexpr std::string_view kNumberChars = "0123456789*#+ \t-(),";
constexpr uint16_t kTelnetPort = 23;

std::string find_file(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (const dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, std::string(name).c_str()) == 0) {
      found = (dir.empty() ? std::string(".") : dir) + "/" + e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}
}  // namespace

std::string modem_number_key(std::string_view number) {
  std::string k;
  for (char c : number)
    if (kIgnored.find(c) == std::string_view::npos) k.push_back(c);
  return k;
}

bool looks_like_number(std::string_view s) {
  return !s.empty() && s.find_first_not_of(kNumberChars) == std::string_view::npos &&
         !modem_number_key(s).empty();
}

ModemDirectory ModemDirectory::load(const std::string& dir) {
  const std::string path = find_file(dir, kFileName);
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ModemDirectory d;
    d.problems.push_back(std::string(kFileName) + ": cannot be read");
    return d;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return parse(ss.str());
}

ModemDirectory ModemDirectory::parse(std::string_view text) {
  ModemDirectory d;
  int line_no = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    pos = end + 1;
    ++line_no;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    // The number may contain blanks; the target is the last word.
    const size_t split = line.find_last_of(" \t");
    const std::string where = std::string(kFileName) + " line " + std::to_string(line_no) + ": ";
    if (split == std::string::npos || split < first) {
      d.problems.push_back(where + "expected \"number host[:port]\"");
      continue;
    }
    const std::string number = line.substr(first, split - first);
    const std::string target = line.substr(split + 1);
    std::string host;
    uint16_t port = 0;
    if (!looks_like_number(number)) {
      d.problems.push_back(where + "not a telephone number: " + number);
    } else if (!split_host_port(target, kTelnetPort, host, port)) {
      d.problems.push_back(where + "not a host[:port]: " + target);
    } else {
      d.entries.push_back({modem_number_key(number), target});
    }
  }
  return d;
}

std::optional<std::string> ModemDirectory::find(std::string_view number) const {
  const std::string key = modem_number_key(number);
  for (const auto& e : entries)
    if (e.number == key) return e.target;
  return std::nullopt;
}

}  // namespace tw
