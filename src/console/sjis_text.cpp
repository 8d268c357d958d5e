/*
 * Changes the case of Shift-JIS text and shortens it, walking from the start so that the two bytes
 * of a kanji are met as a pair.
 */
#include "console/sjis_text.h"

namespace tw {

namespace {

// A lead byte without a valid trail byte is passed to map like a single byte. The length never
// changes.
template <typename Map>
std::string& map_single_bytes(std::string& text, Map map) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (sjis_lead(b) && i + 1 < text.size() && sjis_trail(static_cast<uint8_t>(text[i + 1]))) {
      ++i;  // the trail byte of a kanji may look like a letter
      continue;
    }
    text[i] = static_cast<char>(map(b));
  }
  return text;
}

}  // namespace

std::string& text_lower_sjis(std::string& text) {
  return map_single_bytes(text, [](uint8_t b) { return b >= 'A' && b <= 'Z' ? b + 0x20 : b; });
}

std::string& text_upper_sjis(std::string& text) {
  return map_single_bytes(text, [](uint8_t b) { return b >= 'a' && b <= 'z' ? b - 0x20 : b; });
}

std::string_view sjis_cut(std::string_view s, size_t n) {
  size_t i = 0;
  while (i < s.size()) {
    const bool pair = sjis_lead(static_cast<uint8_t>(s[i])) && i + 1 < s.size() &&
                      sjis_trail(static_cast<uint8_t>(s[i + 1]));
    const size_t len = pair ? 2 : 1;
    // A pair that does not fit ends the walk: n = 3 on two kanji gives 2 bytes.
    if (i + len > n) break;
    i += len;
  }
  return s.substr(0, i);
}

}  // namespace tw
