// libFuzzer target: arbitrary bytes as a phone book. The header line and its
// option words, the BBS-ID table read from the file, every line as an entry
// header and as the line after one (comment, stamp and number views), cell
// texts, and the stamp's check of the raw bytes at every line start. Each
// result is checked against the limits the menu and the stamp rely on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "batch/batch_file.h"
#include "dial/phone_book_file.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

void check_line(std::string_view line) {
  const tw::EntryHeader e = tw::parse_entry_header(line);
  check(!e.name.empty() && e.name.size() <= tw::kEntryFieldMax, "name length");
  for (const std::string& n : e.numbers) {
    check(n.size() <= tw::kEntryFieldMax, "number length");
    check(n.find_first_of(" \t") == std::string::npos, "blank inside a number");
  }
  for (const auto& shown : {tw::comment_of(line), tw::stamp_of(line), std::optional(tw::numbers_of(line))}) {
    if (!shown) continue;
    const std::string cell = tw::cell_text(*shown, 18);
    check(cell.size() == 18, "cell width");
    for (char c : cell) check(static_cast<uint8_t>(c) >= 0x20 && c != 0x7F, "control code in a cell");
  }
  const std::string id = tw::block_id(line);
  check(id.size() <= 8, "ID length");
  check(id.find_first_of(" \t,;#\n") == std::string::npos, "ID ending inside it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::FILE* f = ::fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  tw::TextLine line;
  if (tw::read_text_line(f, line)) {
    const tw::BookHeader h = tw::parse_book_header(line.text);
    if (h.options) {
      for (const tw::BookOption& w : tw::book_option_words(*h.options)) check((w.letter | 0x20) >= 'a' && (w.letter | 0x20) <= 'z', "option letter");
    }
  }
  while (tw::read_text_line(f, line)) {
    check(line.text.size() <= tw::kBatchLineMax + 1, "line length");
    check_line(line.text);
  }
  std::rewind(f);
  const tw::BbsIdTable table = tw::read_bbs_id_table(f);
  std::fclose(f);
  check(table.ids.size() <= tw::BbsIdTable::kMaxBlocks, "ID table size");
  for (size_t n = 0; n < table.ids.size(); ++n) check(table.find(table.ids[n]) <= static_cast<int>(n), "ID lookup");

  // The stamp's check at every line start: a line it takes has room for the
  // 18 bytes before its line end.
  for (size_t at = 0;;) {
    const std::string_view raw = text.substr(at);
    if (tw::line_takes_stamp(raw)) {
      check(raw.size() >= 39, "stamp past the end");
      const std::string_view cols = raw.substr(0, static_cast<size_t>(tw::kStampColumn) + tw::kStampBytes);
      check(cols.find_first_of(std::string_view("\r\n\x1A\0", 4)) == std::string_view::npos, "stamp over a line end");
    }
    const size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  return 0;
}
