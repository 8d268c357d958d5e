#include "commands/kinsoku_reader.h"

#include <algorithm>
#include <utility>

#include "platform/charset.h"
#include "platform/control_codes.h"

namespace tw {

namespace {
// The line holds at most this many bytes (a C string in the 256-byte buffer).
constexpr size_t kLineMax = KinsokuReader::kLineBuffer - 1;

int screen_lines(const std::string& line) {
  return static_cast<int>((line.size() + KinsokuReader::kScreenColumns - 1) / KinsokuReader::kScreenColumns);
}
}  // namespace

int TextModeInput::raw() {
  if (raw_pushed_ >= 0) {
    const int c = raw_pushed_;
    raw_pushed_ = -1;
    return c;
  }
  if (f_) {
    if (pos_ == block_len_) {
      block_len_ = std::fread(block_.data(), 1, block_.size(), f_);
      pos_ = 0;
      if (block_len_ == 0) return -1;
    }
    return static_cast<uint8_t>(block_[pos_++]);
  }
  return pos_ < text_.size() ? static_cast<uint8_t>(text_[pos_++]) : -1;
}

int TextModeInput::get() {
  if (pushed_ >= 0) {
    const int c = pushed_;
    pushed_ = -1;
    return c;
  }
  if (ended_) return -1;
  const int c = raw();
  if (c < 0 || c == kSub) {
    ended_ = true;
    return -1;
  }
  if (c != kCr) return c;
  const int next = raw();
  if (next == kLf) return kLf;
  raw_pushed_ = next;  // a lone CR stays a CR
  return kCr;
}

bool KinsokuReader::in_kinsoku_set(std::string_view set, std::string_view c) {
  for (size_t i = 0; i < set.size();) {
    const size_t len = charset::is_lead(static_cast<uint8_t>(set[i])) && i + 1 < set.size() ? 2 : 1;
    if (set.substr(i, len) == c) return true;
    i += len;
  }
  return false;
}

std::string KinsokuReader::next_char(TextModeInput& in) {
  const int b = in.get();
  if (b < 0) return {};
  std::string c(1, static_cast<char>(b));
  if (charset::is_lead(static_cast<uint8_t>(b))) {
    // A lead byte without a trail (a line end, the file's end) stands alone,
    // so a broken file never makes the reader swallow a line end.
    const int t = in.get();
    if (t >= 0 && charset::is_trail(static_cast<uint8_t>(t))) {
      c += static_cast<char>(t);
    } else if (t >= 0) {
      in.unget(t);
    }
  }
  return c;
}

void KinsokuReader::store(std::string& line, std::string_view c, int tab) {
  if (c == "\t" && tab > 0) {
    const size_t blanks = static_cast<size_t>(tab) - line.size() % static_cast<size_t>(tab);
    line.append(std::min(blanks, kLineMax - line.size()), ' ');
    return;
  }
  line.append(c);
}

int KinsokuReader::read_upload_line(std::string& line, TextModeInput& in, const FoldRules& rules) {
  line.clear();
  const size_t tab = static_cast<size_t>(std::max(rules.tab, 0));
  const size_t width = static_cast<size_t>(std::max(rules.width, 0));
  // Room is kept for the blanks of a TAB and for a two-byte character; a
  // line read as it is fills the whole buffer.
  size_t limit = kLineMax;
  if (tab > 0 || width > 0) limit = tab + 2 < kLineBuffer ? kLineBuffer - tab - 2 : 1;

  if (!carry_.empty()) {
    const std::string c = std::exchange(carry_, {});
    store(line, c, static_cast<int>(tab));
    if (c == "\n") return screen_lines(line);
  }
  while (line.size() < limit) {
    std::string c = next_char(in);
    if (c.empty()) break;  // end of the file
    if (line.size() + c.size() > kLineMax) {
      carry_ = std::move(c);  // the buffer is full: the rest is the next line
      break;
    }
    if (width > 0 && line.size() >= width &&
        !(in_kinsoku_set(rules.kinsoku, c) && line.size() < width + kMaxHang)) {
      carry_ = std::move(c);
      line += static_cast<char>(kLf);
      break;
    }
    store(line, c, static_cast<int>(tab));
    if (c == "\n") break;
  }
  return screen_lines(line);
}
}  // namespace tw
