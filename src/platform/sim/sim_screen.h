// Reading the simulated screen in tests: rows of text VRAM as UTF-8 (kanji
// cells as their character, graph codes as U+FFFD unless asked for as codes)
// and attribute rows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_vram.h"

namespace tw {

// Row (0-based) of a page as UTF-8, trailing blanks cut.
std::string screen_row(const TextVram& vram, int row, int page = 0);
// Attribute bytes of a row.
std::vector<uint8_t> screen_attrs(const TextVram& vram, int row, int page = 0);
// All rows 0..rows-1 joined with '\n', trailing blank rows cut.
std::string screen_text(const TextVram& vram, int rows = TextVram::kRows, int page = 0);

}  // namespace tw
