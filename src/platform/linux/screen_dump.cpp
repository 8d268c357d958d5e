/*
 * Builds the dump's text from a composed Frame but its attributes straight from video memory, and
 * replaces a file in one rename.
 */
#include "platform/linux/screen_dump.h"

#include <cstdio>

#include "platform/linux/frame.h"

namespace tw {

std::string screen_dump(const TextVram& vram, const Crt& crt) {
  Frame f;
  compose(vram, crt, f);
  std::string out = "rows " + std::to_string(f.rows) + " cursor " + std::to_string(f.cursor.row) + " " +
                    std::to_string(f.cursor.col) + (f.cursor.visible ? " shown\n" : " hidden\n");
  for (int r = 0; r < f.rows; ++r) {
    std::string line = frame_row_text(f, r);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  out += "attributes\n";
  for (int r = 0; r < f.rows; ++r) {
    const int base = shown_row_base(crt, r);
    char hex[3];
    for (int c = 0; c < TextVram::kCols; ++c) {
      // A negative base has no cells to read, so that row becomes all 00; the mask keeps two
      // digits, which with the null fill hex.
      std::snprintf(hex, sizeof hex, "%02X", base < 0 ? 0 : vram.atr[base + c] & 0xFF);
      out += hex;
    }
    out += "\n";
  }
  return out;
}

bool write_file_atomic(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Closing comes first so a short write still closes the file; buffered bytes may fail only here.
  if (std::fclose(f) != 0 || !ok) return false;
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace tw
