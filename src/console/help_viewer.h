// The help viewer: sections of QXV.HLP by one-character topic, shown page by
// page on a 25-row screen, and the small chooser the line editor opens.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tw {

class Program;

// Filled in with the program's own by the constructor; tests put their own.
struct HelpViewerLinks {
  std::function<std::string()> home_dir;   // where QXV.HLP is
  std::function<int()> last_command_key;  // the key the command menu is running
};

class HelpViewer {
 public:
  static constexpr int kLineMax = 127;       // bytes read at a time
  static constexpr int kPromptColumn = 62;   // of the page prompt on row 25
  static constexpr int kChooserMaxColumn = 55;

  explicit HelpViewer(Program& p);

  // Shows the section of topic and returns when the user leaves it.
  void help_show(char topic);

  HelpViewerLinks links;

 private:
  enum class PageEnd { Break, Section, EndOfFile };
  int choose_topic(int column, int row);
  bool find_section(std::FILE* f, char topic);
  PageEnd show_page(std::FILE* f);
  void page_prompt(bool one_page);
  void browse(std::FILE* f);

  Program& p_;
};

}  // namespace tw
