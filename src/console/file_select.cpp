#include "console/file_select.h"

#include "console/key_codes.h"
#include "console/line_text.h"
#include "core/program.h"
#include "platform/control_codes.h"
#include "platform/dos_files.h"
#include "platform/encoding.h"

namespace tw {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";
using keycode::kRight, keycode::kUp, keycode::kLeft, keycode::kDown;
constexpr int kReturn = 0x0D;

bool is_separator(char c) { return c == ':' || c == '\\' || c == '/'; }

std::string cut_trailing_blanks(std::string s) {
  const size_t end = s.find_last_not_of(kBlanks);
  s.resize(end == std::string::npos ? 0 : end + 1);
  return s;
}

// A name in a 12-cell slot: cut without splitting a kanji, padded with blanks.
std::string slot_text(std::string_view name) {
  std::string s(name.substr(0, std::min<size_t>(name.size(), FileSelect::kNameWidth)));
  // The last byte kept is looked up in the whole name: if a kanji starts there, that byte is
  // dropped and a blank fills the cell.
  if (!s.empty() && sjis_position(name, s.size() - 1) == 1) s.pop_back();
  s.resize(FileSelect::kNameWidth, ' ');
  return s;
}

}  // namespace

void path_split(std::string_view path, std::string& directory, std::string& name) {
  const PathParts parts = dos_split_path(path);
  directory.assign(parts.dir);
  name.assign(parts.name);
}

std::optional<std::string> FileSelect::file_select(std::string_view pattern) {
  std::string pat(pattern);
  while (true) {
    const size_t start = pat.find_first_not_of(kBlanks);
    pat.erase(0, start == std::string::npos ? pat.size() : start);
    if (pat.empty()) pat = "*.*";
    std::string list_pattern = pat;
    std::string dir = cut_trailing_blanks(pat);
    if (!dir.empty() && is_separator(dir.back())) {
      list_pattern += "*.*";
    } else {
      std::string name;
      // Just the directory part is used, to go in front of the chosen name.
      path_split(dir, dir, name);
    }
    const std::optional<std::string> chosen = show_and_choose(list_pattern);
    if (!chosen) return std::nullopt;
    std::string result = cut_trailing_blanks(dir + *chosen);
    if (result.empty() || !is_separator(result.back())) return result;
    std::string canonical;
    if (p_.m.files.canonical(result, canonical) != doserr::kOk) canonical = result;
    // The canonical form of a directory has no separator at its end (but
    // for a root); the next round lists what is inside it.
    if (canonical.empty() || !is_separator(canonical.back())) canonical += '\\';
    pat = canonical;
  }
}

std::optional<std::string> FileSelect::show_and_choose(const std::string& list_pattern) {
  Console& con = p_.con;
  const ConsoleInfo info = con.con_get_info();
  con.con_switch_lines(0, 25);
  con.con_set_window(1, 25);
  con.con_snapshot(0);
  con.con_set_cursor_form(0);
  con.con_set_attr(static_cast<uint8_t>(p_.settings.lowvideo));
  con.con_clear_window();

  std::optional<std::string> result;
  if (!list_entries(list_pattern)) {
    con.con_cputs(p_.texts.tr("該当するファイルが見つかりません．何かキーを押して下さい．"));
    con.con_getkey();
  } else {
    con.con_puts("\n\t[[ " + list_pattern + " ]]");
    result = choose();
  }

  con.con_switch_lines(1, 0);
  con.con_snapshot(1);
  con.con_set_window(info.top, info.bottom);
  con.con_goto(info.cursor_x, info.cursor_y);
  con.con_set_attr(info.attr);
  con.con_set_cursor_form(con.cursor_form);
  return result;
}

bool FileSelect::list_entries(const std::string& list_pattern) {
  Console& con = p_.con;
  entries_.clear();
  DosFind find;
  bool more = false;
  for (int rc = p_.m.files.find_first(list_pattern, dosattr::kDirectory, find); rc == doserr::kOk;
       rc = p_.m.files.find_next(find)) {
    const FindData& d = find.data();
    if (d.name == ".") continue;
    // 119 entries fill 24 rows of five but for the last cell, which is left for the dots.
    if (static_cast<int>(entries_.size()) == kMaxEntries) {
      more = true;
      break;
    }
    const bool dir = d.attrib & dosattr::kDirectory;
    const int i = static_cast<int>(entries_.size());
    entries_.push_back(Entry{dir ? d.name + "\\" : d.name, dir});
    // Entry 7 goes to column 34, row 2.
    con.con_goto((i % kColumns) * 16 + 2, i / kColumns + 1);
    const std::string slot = slot_text(d.name);
    con.con_cputs(dir ? "<" + slot + ">" : " " + slot + " ");
  }
  if (more) con.con_cputs("     ........");
  return !entries_.empty();
}

void FileSelect::highlight(int i) {
  p_.con.vram_toggle_reverse((i % kColumns) * 16 + 2, i / kColumns + 1, kCellWidth);
}

// entries_ must not be empty; show_and_choose calls this only after list_entries has found
// something.
std::optional<std::string> FileSelect::choose() {
  Console& con = p_.con;
  const int last = static_cast<int>(entries_.size()) - 1;
  int i = 0;
  while (true) {
    highlight(i);
    int k;
    do {
      k = con.con_read_command_key();
    } while (k != kRight && k != kLeft && k != kUp && k != kDown && k != kReturn && k != kEsc);
    // Flips the bar off while i still names the same cell.
    highlight(i);
    switch (k) {
      case kRight: i = i == last ? 0 : i + 1; break;
      case kLeft: i = i == 0 ? last : i - 1; break;
      case kUp:
        i -= kColumns;
        if (i < 0) {
          // Wraps to the lowest entry of the same column. With 12 entries, 1 goes to -4, then 11;
          // 3 goes to -2, then 13, which is past the end, so 8.
          i += (last / kColumns) * kColumns + kColumns;
          if (i > last) i -= kColumns;
        }
        break;
      case kDown:
        i += kColumns;
        // The remainder is the same column in the top row: with 12 entries, 8 goes to 13, then 3.
        if (i > last) i %= kColumns;
        break;
      case kReturn: return entries_[i].name;
      default: return std::nullopt;
    }
  }
}

}  // namespace tw
