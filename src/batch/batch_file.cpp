#include "batch/batch_file.h"

#include "console/sjis_text.h"
#include "platform/control_codes.h"
#include "platform/encoding.h"

namespace tw {
namespace {

// Characters that end a section name.
constexpr std::string_view kNameEnds = " \t\n#,.;:(";

}  // namespace

namespace {
// One line of at most max bytes read; the rest of a longer line is skipped
// when skip_rest is set, else left for the next read.
bool read_line_bounded(std::FILE* f, size_t max, bool skip_rest, TextLine& line) {
  line.text.clear();
  line.cut = false;
  bool any = false;
  bool nul_seen = false;
  for (size_t taken = 0; taken < kLineReadMax; ++taken) {
    if (!skip_rest && taken == max) return true;  // the rest is the next piece
    int c = std::fgetc(f);
    if (c == EOF || c == kSub) {
      if (c == kSub) std::ungetc(c, f);  // Ctrl-Z stays the end for every later read
      return any;
    }
    any = true;
    if (c == '\r') {
      const int next = std::fgetc(f);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, f);
      }
    }
    if (c == '\n') {
      if (!nul_seen && !line.cut) line.text += '\n';
      return true;
    }
    if (c == 0) nul_seen = true;
    if (nul_seen || line.cut) continue;
    if (line.text.size() == max) {
      line.cut = true;
      continue;
    }
    line.text += static_cast<char>(c);
  }
  return true;
}
}  // namespace

bool read_text_line(std::FILE* f, TextLine& line, bool utf8) {
  if (!utf8) return read_line_bounded(f, kBatchLineMax, true, line);
  // A UTF-8 character takes at most three bytes for one or two of Shift-JIS.
  if (!read_line_bounded(f, kBatchLineMax * 3, true, line)) return false;
  const bool ends = !line.text.empty() && line.text.back() == '\n';
  if (ends) line.text.pop_back();
  line.text = sjis(line.text);
  if (line.text.size() > kBatchLineMax) {
    line.text.resize(kBatchLineMax);
    line.cut = true;
  }
  if (ends && !line.cut) line.text += '\n';
  return true;
}

bool read_text_piece(std::FILE* f, size_t max, TextLine& line, bool utf8) {
  if (!read_line_bounded(f, max, false, line)) return false;
  if (!utf8) return true;
  std::string& t = line.text;
  const bool ends = !t.empty() && t.back() == '\n';
  if (ends) t.pop_back();
  // The trail bytes of a character the piece cut in two.
  size_t lead = t.size();
  while (lead > 0 && t.size() - lead < 3 && (static_cast<uint8_t>(t[lead - 1]) & 0xC0) == 0x80) --lead;
  if (!ends && lead > 0) {
    const auto b = static_cast<uint8_t>(t[lead - 1]);
    const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    for (size_t have = t.size() - lead + 1; have < length; ++have) {
      const int c = std::fgetc(f);
      if (c == EOF || (c & 0xC0) != 0x80) {
        if (c != EOF) std::ungetc(c, f);
        break;
      }
      t += static_cast<char>(c);
    }
  }
  t = sjis(t);
  if (ends) t += '\n';
  return true;
}

std::string section_header_name(std::string_view line) {
  if (line.size() < 2 || line[0] != '#' || static_cast<unsigned char>(line[1]) < '0') return {};
  std::string name(line.substr(1, line.find_first_of(kNameEnds, 1) - 1));
  return text_lower_sjis(name);
}

bool ends_section(std::string_view line) { return !line.empty() && (line[0] == '\n' || line[0] == '#'); }

}  // namespace tw
