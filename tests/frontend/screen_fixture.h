// Test helper: writing Shift-JIS text and raw codes straight into text VRAM,
// the way the console's direct writer lays them out.
#pragma once
#include <initializer_list>
#include <string_view>

#include "platform/charset.h"
#include "platform/text_vram.h"

namespace tw::test {

inline int put_sjis(TextVram& v, int row, int col, std::string_view sj, uint8_t a = 0xE1, int page = 0) {
  for (size_t i = 0; i < sj.size() && col < TextVram::kCols; ++i) {
    const auto b = static_cast<uint8_t>(sj[i]);
    if (charset::is_lead(b) && i + 1 < sj.size() && col + 1 < TextVram::kCols) {
      const auto j = charset::to_jis(b, static_cast<uint8_t>(sj[++i]));
      v.ch(page, row, col) = charset::vram_left(j.first, j.second);
      v.ch(page, row, col + 1) = charset::vram_right(j.first, j.second);
      v.at(page, row, col) = v.at(page, row, col + 1) = a;
      col += 2;
    } else {
      v.ch(page, row, col) = b;
      v.at(page, row, col++) = a;
    }
  }
  return col;
}

inline int put_codes(TextVram& v, int row, int col, std::initializer_list<uint8_t> codes, uint8_t a = 0xE1) {
  for (uint8_t b : codes) {
    v.ch(0, row, col) = b;
    v.at(0, row, col++) = a;
  }
  return col;
}

}  // namespace tw::test
