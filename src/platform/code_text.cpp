/*
 * Spells bytes as backslash codes, the short names first and a caret form for the remaining
 * control codes.
 */
#include "platform/code_text.h"

#include <cstdio>

#include "platform/control_codes.h"

namespace tw {

bool append_control_code(std::string& out, uint8_t b) {
  switch (b) {
    case kBel: out += "\\a"; return true;
    case kBs: out += "\\b"; return true;
    case kHt: out += "\\t"; return true;
    case kLf: out += "\\n"; return true;
    case kCr: out += "\\r"; return true;
    case kEsc: out += "\\e"; return true;
    case '\\': out += "\\\\"; return true;
    case kDel: append_hex_code(out, b); return true;
    default: break;
  }
  if (b >= 0x20) return false;
  out += "\\^";
  // 01h becomes \^A, as 01h + 40h is 41h.
  out += static_cast<char>(b + 0x40);
  return true;
}

void append_hex_code(std::string& out, uint8_t b) {
  char buf[8];
  // Three digits are padded with zeros, so DEL gives \x07F.
  std::snprintf(buf, sizeof buf, "\\x%03X", b);
  out += buf;
}

}  // namespace tw
