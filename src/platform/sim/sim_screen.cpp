#include "platform/sim/sim_screen.h"

#include "platform/encoding.h"
#include "platform/charset.h"

namespace tw {

std::string screen_row(const TextVram& vram, int row, int page) {
  std::string text, sj;  // UTF-8 so far, Shift-JIS after it
  for (int c = 0; c < TextVram::kCols; ++c) {
    const uint16_t w = vram.ch(page, row, c);
    if (w >= 0x100) {
      if (w & 0x8000) continue;  // right half of a kanji
      const auto j = charset::vram_jis(w);
      const auto s = charset::to_sjis(j.first, j.second);
      if (const Gaiji::Slot* slot = vram.gaiji.find(s.first, s.second)) {
        text += utf8(sj);
        sj.clear();
        append_utf8(text, slot->cp);
        continue;
      }
      sj.push_back(static_cast<char>(s.first));
      sj.push_back(static_cast<char>(s.second));
      continue;
    }
    const uint8_t b = static_cast<uint8_t>(w);
    if (b == 0) sj.push_back(' ');
    else if (b >= 0x20 && b < 0x7F) sj.push_back(static_cast<char>(b));
    else if (b >= 0xA1 && b <= 0xDF) sj.push_back(static_cast<char>(b));
    else sj += "\x81\x9F";  // graph codes read as ◆ in tests
  }
  text += utf8(sj);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<uint8_t> screen_attrs(const TextVram& vram, int row, int page) {
  std::vector<uint8_t> a(TextVram::kCols);
  for (int c = 0; c < TextVram::kCols; ++c) a[c] = static_cast<uint8_t>(vram.at(page, row, c));
  return a;
}

std::string screen_text(const TextVram& vram, int rows, int page) {
  std::string out;
  // Stays -1 when no row has text, and the result is then empty; blank rows above the last text
  // remain as empty lines.
  int last = -1;
  std::vector<std::string> lines;
  for (int r = 0; r < rows; ++r) {
    lines.push_back(screen_row(vram, r, page));
    if (!lines.back().empty()) last = r;
  }
  for (int r = 0; r <= last; ++r) {
    if (r) out.push_back('\n');
    out += lines[r];
  }
  return out;
}

}  // namespace tw
