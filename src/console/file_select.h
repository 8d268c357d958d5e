// The file selector: files and directories matching a DOS pattern in five
// columns on a 25-row screen; directories open, a file is the choice. Also
// path_split, which the home directory and the transfer log use.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class Program;

// Splits at the last ':', '\' or '/' that is not the second byte of a kanji:
// directory up to and including it, name the rest.
void path_split(std::string_view path, std::string& directory, std::string& name);

class FileSelect {
 public:
  static constexpr int kMaxEntries = 119;
  static constexpr int kColumns = 5;
  static constexpr int kCellWidth = 14;  // "<name>" or " name " of 12 characters
  static constexpr int kNameWidth = 12;

  explicit FileSelect(Program& p) : p_(p) {}

  // The path of the chosen file; no value when cancelled or nothing matched.
  std::optional<std::string> file_select(std::string_view pattern);

 private:
  struct Entry {
    std::string name;  // as on disk, "\" added for a directory
    bool directory;
  };
  std::optional<std::string> show_and_choose(const std::string& list_pattern);
  bool list_entries(const std::string& list_pattern);
  std::optional<std::string> choose();
  void highlight(int i);

  Program& p_;
  std::vector<Entry> entries_;
};

}  // namespace tw
