// The screen as the program believes it is, written to a file for
// end-to-end tests: the shown rows as UTF-8 and their attribute bytes.
#pragma once
#include <string>

#include "platform/crt.h"
#include "platform/text_vram.h"

namespace tw {

// "rows N cursor R C shown|hidden", the shown rows as text (trailing blanks
// cut), a line "attributes", then each row's 80 attribute bytes in hex.
std::string screen_dump(const TextVram& vram, const Crt& crt);

// Writes text to path through a temporary file, so a reader never sees half.
bool write_file_atomic(const std::string& path, const std::string& text);

}  // namespace tw
