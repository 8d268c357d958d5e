// Bytes written as the codes a user can type back: \e, \r, \^A, \x0FF.
// Messages that show outside bytes use these, never the raw bytes, so that
// a control character cannot reach the screen as one.
#pragma once
#include <cstdint>
#include <string>

namespace tw {

// Appends a control character, DEL or the backslash as its code and says
// so; any other byte is left to the caller.
bool append_control_code(std::string& out, uint8_t b);
// Appends the byte as \xNNN.
void append_hex_code(std::string& out, uint8_t b);

}  // namespace tw
