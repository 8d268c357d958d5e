#include "platform/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace tw {

namespace {

struct IconvDeleter {
  void operator()(void* cd) const {
    if (cd) iconv_close(static_cast<iconv_t>(cd));
  }
};
using Iconv = std::unique_ptr<void, IconvDeleter>;

Iconv open(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  return Iconv(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd);
}

// Converts one character at a time on failure, so one unknown character
// costs only itself. Returns false when the first character of in cannot be
// converted by cd (nothing consumed).
bool convert_one(iconv_t cd, const char*& in, size_t& inleft, std::string& out) {
  char buf[16];
  char* op = buf;
  size_t oleft = sizeof buf;
  // Try growing prefixes: a character is at most 4 bytes in either encoding.
  for (size_t n = 1; n <= 4 && n <= inleft; ++n) {
    char* ip = const_cast<char*>(in);
    size_t il = n;
    op = buf;
    oleft = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &oleft) != static_cast<size_t>(-1) && il == 0) {
      out.append(buf, sizeof buf - oleft);
      in += n;
      inleft -= n;
      return true;
    }
  }
  return false;
}

size_t utf8_len(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::string sjis(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const char* in = text.data();
  size_t left = text.size();
  while (left > 0) {
    if (static_cast<unsigned char>(*in) < 0x80) {
      out.push_back(*in++);
      --left;
      continue;
    }
    // Opened at the first character beyond ASCII: the conversion modules stay
    // unloaded in a session that never needs them.
    static Iconv cp932 = open("CP932", "UTF-8");
    static Iconv jis = open("SHIFT_JIS", "UTF-8");
    if (cp932 && convert_one(static_cast<iconv_t>(cp932.get()), in, left, out)) continue;
    if (jis && convert_one(static_cast<iconv_t>(jis.get()), in, left, out)) continue;
    const size_t n = std::min(left, utf8_len(static_cast<unsigned char>(*in)));
    in += n;
    left -= n;
    out.push_back('?');
  }
  return out;
}

std::string utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  const char* in = text.data();
  size_t left = text.size();
  while (left > 0) {
    if (static_cast<unsigned char>(*in) < 0x80) {
      out.push_back(*in++);
      --left;
      continue;
    }
    static Iconv cp932 = open("UTF-8", "CP932");
    if (cp932 && convert_one(static_cast<iconv_t>(cp932.get()), in, left, out)) continue;
    ++in;
    --left;
    out += "\xEF\xBF\xBD";
  }
  return out;
}

}  // namespace tw
