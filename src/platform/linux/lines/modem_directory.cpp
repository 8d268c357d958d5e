#include "platform/linux/lines/modem_directory.h"

#include <dirent.h>
#include <strings.h>

#include <cstdio>

#include "platform/code_text.h"
#include "platform/file_reader.h"
#include "platform/linux/lines/tcp_connector.h"

namespace tw {

namespace {
constexpr std::string_view kIgnored = " \t-(),";
constexpr std::string_view kNumberChars = "0123456789*#+ \t-(),";

// An empty dir means the current directory. Where names differ only in case, the first that
// readdir() gives is taken. A directory that cannot be opened gives the same empty result as a
// missing file.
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
// Where a word beginning with "exec:" starts in a line, or npos.
size_t exec_target_at(std::string_view line) {
  // A hit inside a word is passed over: in "555 myexec:a exec:b" the first is at 6, after a 'y',
  // so the result is 13.
  for (size_t at = line.find(kExecPrefix); at != std::string_view::npos; at = line.find(kExecPrefix, at + 1))
    if (at > 0 && (line[at - 1] == ' ' || line[at - 1] == '\t')) return at;
  return std::string_view::npos;
}
}  // namespace

std::string modem_number_key(std::string_view number) {
  std::string k;
  for (char c : number)
    if (kIgnored.find(c) == std::string_view::npos) k.push_back(c);
  return k;
}

bool looks_like_number(std::string_view s) {
  // The last test turns down text such as "- ()", which has only permitted characters but leaves
  // an empty key.
  return !s.empty() && s.find_first_not_of(kNumberChars) == std::string_view::npos &&
         !modem_number_key(s).empty();
}

// "telnet:bbs:2323" gives host "bbs", port 2323 and telnet true; "bbs:2323" gives the same place
// with telnet false; "bbs" gives port 23 and telnet true. On failure telnet is left as it was,
// while host may already be written.
bool split_modem_target(std::string_view target, std::string& host, uint16_t& port, bool& telnet) {
  constexpr std::string_view kTelnet = "telnet:";
  const bool named = target.size() > kTelnet.size() && ::strncasecmp(target.data(), kTelnet.data(), kTelnet.size()) == 0;
  if (named) target.remove_prefix(kTelnet.size());
  if (!split_host_port(std::string(target), kTelnetPort, host, port)) return false;
  telnet = named || port == kTelnetPort;
  return true;
}

std::string shown_as_codes(std::string_view bytes, size_t max) {
  std::string o;
  for (size_t i = 0; i < bytes.size() && i < max; ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (append_control_code(o, b)) continue;
    if (b >= 0x80) append_hex_code(o, b);
    else o += static_cast<char>(b);
  }
  if (bytes.size() > max) o += "...";
  return o;
}

ModemDirectory ModemDirectory::load(const std::string& dir) {
  const std::string path = find_file(dir, kFileName);
  if (path.empty()) return {};
  FileRead r = read_input_file(path, kFileName, kMaxBytes);
  if (r.result == FileRead::kRead) return parse(r.text);
  ModemDirectory d;
  if (!r.note.empty()) d.problems.push_back(r.note);
  return d;
}

ModemDirectory ModemDirectory::parse(std::string_view text) {
  ModemDirectory d;
  size_t unreported = 0;
  const auto problem = [&](int line_no, const std::string& what, std::string_view bytes) {
    // With five bad lines, three get a text of their own and the closing one counts the other 2.
    if (d.problems.size() >= kMaxProblems) {
      ++unreported;
      return;
    }
    d.problems.push_back(std::string(kFileName) + " line " + std::to_string(line_no) + ": " + what +
                         shown_as_codes(bytes, kShownMax));
  };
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
    // "number exec:command": the command is the rest of the line, blanks and all.
    if (const size_t exec = exec_target_at(line); exec != std::string::npos && exec > first) {
      // For "555 12  exec:ls", first is 0 and exec is 8; the last non-blank before it is at 5, so
      // six characters are taken, "555 12".
      const std::string number = line.substr(first, line.find_last_not_of(" \t", exec - 1) + 1 - first);
      const std::string command = line.substr(exec + kExecPrefix.size());
      if (!looks_like_number(number)) {
        problem(line_no, "not a telephone number: ", number);
      } else if (command.find_first_not_of(" \t") == std::string::npos) {
        problem(line_no, "exec: expects a command: ", line.substr(first));
      } else {
        d.entries.push_back({modem_number_key(number), line.substr(exec)});
      }
      continue;
    }
    // The number may contain blanks; the target is the last word.
    const size_t split = line.find_last_of(" \t");
    // A single word has no blank before it, or only its indent, which lies before first.
    if (split == std::string::npos || split < first) {
      problem(line_no, "expected \"number host[:port]\": ", line.substr(first));
      continue;
    }
    const std::string number = line.substr(first, split - first);
    const std::string target = line.substr(split + 1);
    std::string host;
    uint16_t port = 0;
    bool telnet = false;
    if (!looks_like_number(number)) {
      problem(line_no, "not a telephone number: ", number);
    } else if (!split_modem_target(target, host, port, telnet)) {
      problem(line_no, "not a host[:port] or telnet:host[:port]: ", target);
    } else {
      // host and port served only as a check; the entry keeps the target as written.
      d.entries.push_back({modem_number_key(number), target});
    }
  }
  if (unreported > 0)
    d.problems.push_back(std::string(kFileName) + ": " + std::to_string(unreported) + " more lines not understood");
  return d;
}

// Where a number is listed twice, the first entry wins.
std::optional<std::string> ModemDirectory::find(std::string_view number) const {
  const std::string key = modem_number_key(number);
  for (const auto& e : entries)
    if (e.number == key) return e.target;
  return std::nullopt;
}

}  // namespace tw
