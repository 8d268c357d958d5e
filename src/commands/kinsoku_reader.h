// The line reader of text upload: a text file as MS-DOS text mode gives it,
// read into a 256-byte line buffer with tabs expanded and long lines folded
// at a width so that no line begins with a character of the kinsoku set; the
// character that ends a folded line waits as the carry-over for the next.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tw {

// A file's bytes as MS-DOS text mode reads them: CR LF comes as LF and
// Ctrl-Z ends the file. Reads a C stream, or a text held in memory.
class TextModeInput {
 public:
  explicit TextModeInput(std::FILE* f) : f_(f) {}
  explicit TextModeInput(std::string_view text) : text_(text) {}

  // The next byte, -1 at the end (and at every read after it).
  int get();
  // Gives one byte back to the next get().
  void unget(int c) { pushed_ = c; }

 private:
  int raw();

  // The stream is read a block at a time: a locked read a byte cost a fifth
  // of a fast upload's time, and nothing else reads this stream meanwhile.
  static constexpr size_t kBlock = 4096;
  std::FILE* f_ = nullptr;
  std::array<char, kBlock> block_{};
  size_t block_len_ = 0;
  std::string_view text_;
  size_t pos_ = 0;  // in text_, or in block_ while the stream is read
  int pushed_ = -1;      // given back by unget
  int raw_pushed_ = -1;  // the byte read after a lone CR
  bool ended_ = false;
};

struct FoldRules {
  int width = 0;               // fold at this many columns; 0: no folding
  int tab = 0;                 // tab stops every this many columns; 0: TAB is sent as it is
  std::string_view kinsoku;    // characters that must not begin a folded line
};

class KinsokuReader {
 public:
  static constexpr size_t kLineBuffer = 256;
  static constexpr int kMaxHang = 4;    // kinsoku characters may hang this far over the width
  static constexpr int kScreenColumns = 80;

  // Reads one line into line (with its LF when it has one): the number of
  // 80-column screen lines it takes, 0 at the end of the file. A line that
  // fills the buffer comes without LF; its rest is the next line.
  int read_upload_line(std::string& line, TextModeInput& in, const FoldRules& rules);

  // Forgets the carried-over character (an upload starts).
  void clear_carry() { carry_.clear(); }
  const std::string& carry() const { return carry_; }

  // c (one character, one or two bytes) is in the set, compared character by character.
  static bool in_kinsoku_set(std::string_view set, std::string_view c);

 private:
  // The next character: its one or two bytes, empty at the end.
  static std::string next_char(TextModeInput& in);
  static void store(std::string& line, std::string_view c, int tab);

  std::string carry_;
};

}  // namespace tw
