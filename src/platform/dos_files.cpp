#include "platform/dos_files.h"

#include "platform/charset.h"
#include "platform/control_codes.h"

namespace tw {

namespace {

// Upper-cases the single-byte letters of Shift-JIS text, leaving the second
// byte of a double-byte character alone.
std::string upper_sjis(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<uint8_t>(out[i]);
    if (charset::is_lead(b) && i + 1 < out.size()) {
      ++i;
      continue;
    }
    out[i] = static_cast<char>(ascii_upper(b));
  }
  return out;
}

// Name and extension of a file name: the extension follows the last '.',
// unless that '.' begins the name ("." and ".." and hidden names have none).
std::pair<std::string_view, std::string_view> split_ext(std::string_view s) {
  const size_t dot = s.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {s, {}};
  return {s.substr(0, dot), s.substr(dot + 1)};
}

bool match_part(std::string_view p, std::string_view s) {
  size_t j = 0;
  for (const char c : p) {
    if (c == '*') return true;
    if (c == '?') {
      if (j < s.size()) ++j;
      continue;
    }
    if (j >= s.size() || s[j] != c) return false;
    ++j;
  }
  return j == s.size();
}

// "." and ".." are whole names, with no extension, in a pattern as in a name.
std::pair<std::string_view, std::string_view> name_parts(std::string_view s) {
  // Without this, split_ext would cut ".." at its second dot.
  if (s == "." || s == "..") return {s, {}};
  return split_ext(s);
}

}  // namespace

bool dos_match(std::string_view pattern, std::string_view name) {
  // p and n must outlive the views that name_parts returns into them.
  const std::string p = upper_sjis(pattern);
  const std::string n = upper_sjis(name);
  const auto [pn, pe] = name_parts(p);
  const auto [nn, ne] = name_parts(n);
  // Both halves must match: "*" has an empty extension and does not match "A.TXT", while "*.*"
  // matches names without an extension too.
  return match_part(pn, nn) && match_part(pe, ne);
}

PathParts dos_split_path(std::string_view path) {
  size_t cut = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto b = static_cast<uint8_t>(path[i]);
    // A trail byte can equal the backslash, 5Ch, so pairs are stepped over whole and never cut.
    // "A:\LOG\X.TXT" splits into "A:\LOG\" and "X.TXT", and "A:X" into "A:" and "X".
    if (charset::is_lead(b) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (b == ':' || b == '\\' || b == '/') cut = i + 1;
  }
  return PathParts{path.substr(0, cut), path.substr(cut)};
}

}  // namespace tw
