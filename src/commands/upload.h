// Text upload: a text file sent to the host line by line with pacing,
// folding and the line-start rules; the sendtext command and the menu's T.
#pragma once
#include <string>
#include <string_view>

namespace tw {

class Program;

class Upload {
 public:
  explicit Upload(Program& p) : p_(p) {}
  Upload(const Upload&) = delete;
  Upload& operator=(const Upload&) = delete;

  // The file name, then after a blank an optional folding width (0: none).
  void sendtext(std::string_view args);
  void upload_text(std::string_view file, int width);

 private:
  Program& p_;
};

void cmd_sendtext(Program& p, std::string& args, int from_batch);

}  // namespace tw
