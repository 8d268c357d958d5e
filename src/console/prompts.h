// Prompts for one line of text, in a framed box or on a plain underlined
// line, and the frame drawing that boxes and menus share.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tw {

class Program;

class Prompts {
 public:
  static constexpr int kBoxRows = 3;
  static constexpr int kPlainLineWidth = 78;  // the line editor's room on a plain line

  explicit Prompts(Program& p) : p_(p) {}

  // One line of text at column x, row y, in a box width + 3 columns wide
  // (a plain line when boxtype is 0). No value when the user gave up.
  std::optional<std::string> ui_prompt(int x, int y, std::string_view title,
                                       std::optional<std::string_view> hint, int width);
  // The prompt on an underlined line below the cursor.
  std::optional<std::string> ui_prompt_line(std::string_view prompt);
  // A frame of width columns and height rows from column x, row y; type 2 and
  // more draws it in reverse video and leaves reverse on for the caller.
  void ui_draw_box(int x, int y, int width, int height, int type);

 private:
  Program& p_;
};

}  // namespace tw
