/*
 * Turns the text of the phone book into titles, option words, entry fields, BBS-IDs and display
 * cells, and puts an access stamp into a comment line on disk. The parsers take one line at a time
 * and keep no state; the table reader moves through an open file and relies on empty lines to
 * separate blocks. The stamp writer opens the file itself, compares it with the recorded stamp,
 * checks the target line, and overwrites a fixed run of bytes so that the length stays the same.
 */
#include "dial/phone_book_file.h"

#include "batch/batch_file.h"
#include "console/sjis_text.h"
#include "platform/encoding.h"

namespace tw {

namespace {

constexpr std::string_view kIdEnds = " \t,;#\n";
constexpr size_t kIdKeyMax = 8;

std::string_view without_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// At most n bytes of s, one less when the last would be a lead byte without its trail.
std::string cut_whole(std::string_view s, size_t n) {
  size_t i = 0;
  while (i < s.size() && i < n) {
    const auto b = static_cast<uint8_t>(s[i]);
    const size_t w = sjis_lead(b) && i + 1 < s.size() ? 2 : 1;
    if (i + w > n) break;
    i += w;
  }
  return std::string(s.substr(0, i));
}

// The field up to the next ',' of rest (all of it when there is none); rest moves past the ','.
std::optional<std::string_view> take_comma_field(std::string_view& rest, bool& had_field) {
  // The flag tells a missing field from an empty one: "Title," still gives an empty speed, while
  // "Title" alone gives nullopt for it.
  if (!had_field) return std::nullopt;
  const size_t comma = rest.find(',');
  std::string_view field = rest.substr(0, comma);
  if (comma == std::string_view::npos) {
    had_field = false;
    rest = {};
  } else {
    rest.remove_prefix(comma + 1);
  }
  return field;
}

}  // namespace

BookHeader parse_book_header(std::string_view line) {
  std::string_view rest = without_line_end(line);
  bool more = true;
  BookHeader h;
  h.title = std::string(*take_comma_field(rest, more));
  if (const auto speed = take_comma_field(rest, more)) h.speed = std::string(*speed);
  // The options are the rest of the line, commas and all.
  if (more) h.options = std::string(rest);
  return h;
}

// Characters outside a word are skipped. "B2+ c" gives 'b' with "2+" and 'c' with an empty rest,
// while "c1b2" is one word, 'c' with "1b2".
std::vector<BookOption> book_option_words(std::string_view options) {
  std::vector<BookOption> words;
  size_t i = 0;
  while (i < options.size()) {
    if (!is_ascii_letter(options[i])) {
      ++i;
      continue;
    }
    const char letter = static_cast<char>(options[i] | 0x20);
    size_t end = i + 1;
    while (end < options.size() && (is_ascii_letter(options[end]) || is_ascii_digit(options[end]) ||
                                    (letter == 'b' && (options[end] == '+' || options[end] == '-'))))
      ++end;
    words.push_back({letter, std::string(options.substr(i + 1, end - i - 1))});
    i = end;
  }
  return words;
}

EntryHeader parse_entry_header(std::string_view line) {
  std::string_view rest = without_line_end(line);
  bool more = true;
  EntryHeader e;
  const std::string_view name = *take_comma_field(rest, more);
  e.name = name.empty() ? std::string(kNoName) : cut_whole(name, kEntryFieldMax);
  if (const auto speed = take_comma_field(rest, more)) {
    e.speed = std::string(*speed);
    text_lower_sjis(e.speed);
  }
  // Numbers are separated by blanks (a number may hold the modem's ',' pause).
  size_t slot = 0;
  size_t i = 0;
  // For "Host,9600,11,,22 33" the slots become "11,,22" and "33"; numbers after the fourth are
  // dropped and unused slots stay empty.
  while (slot < kEntryNumbers && i < rest.size()) {
    if (rest[i] == ' ' || rest[i] == '\t') {
      ++i;
      continue;
    }
    const size_t end = std::min(rest.find_first_of(" \t", i), rest.size());
    e.numbers[slot++] = cut_whole(rest.substr(i, end - i), kEntryFieldMax);
    i = end;
  }
  return e;
}

bool speed_is_reliable(std::string_view s) {
  for (std::string_view w : {"mnp", "rel", "arq", "hst"})
    if (s.find(w) != std::string_view::npos) return true;
  return false;
}

std::optional<uint32_t> leading_speed(std::string_view text) {
  if (text.empty() || !is_ascii_digit(text[0])) return std::nullopt;
  uint32_t v = 0;
  // Capping at 1000000 in every round keeps v * 10 + 9 within 32 bits however many digits follow;
  // "9600mnp" gives 9600.
  for (size_t i = 0; i < text.size() && is_ascii_digit(text[i]); ++i)
    v = std::min<uint32_t>(v * 10 + static_cast<uint32_t>(text[i] - '0'), 1000000);
  return v;
}

// A line holding blanks is not empty here, so it does not end a block.
bool is_empty_line(std::string_view line) { return line == "\n"; }

std::string cell_text(std::string_view text, size_t width) {
  std::string out = cut_whole(without_line_end(text), width);
  // Shift-JIS trail bytes are never below 0x20 nor 0x7F, so this replacement cannot damage a
  // double-byte character.
  for (char& c : out)
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = '.';
  out.resize(width, ' ');
  return out;
}

std::optional<std::string> comment_of(std::string_view line) {
  line = without_line_end(line);
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] != ';') return std::nullopt;
  return std::string(line.substr(first + 1));
}

std::optional<std::string> stamp_of(std::string_view line) {
  auto comment = comment_of(line);
  if (!comment) return comment;
  const std::string_view text = without_line_end(line);
  if (text.size() + 1 >= kStampLineMin) return std::string(text.substr(static_cast<size_t>(kStampColumn)));
  return comment;
}

std::string numbers_of(std::string_view header_line) {
  const std::string_view text = without_line_end(header_line);
  const size_t first = text.find(',');
  const size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
  return second == std::string_view::npos ? std::string() : std::string(text.substr(second + 1));
}

std::string bbs_id_key(std::string_view id) {
  // The cut is at bytes, before folding, and may split a double-byte character; both sides of a
  // comparison come through here and are cut alike.
  std::string k(id.substr(0, kIdKeyMax));
  return text_lower_sjis(k);
}

std::string block_id(std::string_view first_line) {
  size_t i = 0;
  // Blanks are skipped only after a '#': "## Foo,9600" gives "foo", while a line starting with a
  // blank gives an empty ID.
  if (i < first_line.size() && first_line[i] == '#') {
    while (i < first_line.size() && first_line[i] == '#') ++i;
    while (i < first_line.size() && (first_line[i] == ' ' || first_line[i] == '\t')) ++i;
  }
  const size_t end = std::min(first_line.find_first_of(kIdEnds, i), first_line.size());
  return bbs_id_key(first_line.substr(i, end - i));
}

int BbsIdTable::find(std::string_view id) const {
  const std::string key = bbs_id_key(id);
  for (size_t n = 0; n < ids.size(); ++n)
    if (ids[n] == key) return static_cast<int>(n);
  return -1;
}

bool skip_past_empty_line(std::FILE* f, bool utf8) {
  TextLine line;
  while (read_text_line(f, line, utf8))
    if (is_empty_line(line.text)) return true;
  return false;
}

BbsIdTable read_bbs_id_table(std::FILE* f, bool utf8) {
  BbsIdTable t;
  TextLine line;
  if (!read_text_line(f, line, utf8) || !skip_past_empty_line(f, utf8)) return t;  // the header line, then the sections
  while (t.ids.size() < BbsIdTable::kMaxBlocks && read_text_line(f, line, utf8)) {
    // Runs of empty lines between blocks add no ID, so an index in the table is the block's
    // position.
    if (is_empty_line(line.text)) continue;
    // Stored before the skip, so a last block without a closing empty line still counts.
    t.ids.push_back(block_id(line.text));
    if (!skip_past_empty_line(f, utf8)) break;
  }
  return t;
}

std::optional<BookStamp> book_stamp_of(const DosFiles& files, std::string_view path) {
  FindData d;
  if (files.file_time(path, d) != doserr::kOk) return std::nullopt;
  return BookStamp{d.stamp, d.size};
}

bool line_takes_stamp(std::string_view raw) {
  size_t len = 0;
  while (len < raw.size() && raw[len] != '\n' && raw[len] != '\r' && raw[len] != '\x1A' && raw[len] != '\0') ++len;
  const std::string_view text = raw.substr(0, len);
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos || text[first] != ';') return false;
  if (len + 1 < kStampLineMin) return false;
  const size_t from = static_cast<size_t>(kStampColumn);
  const size_t to = from + kStampBytes;  // first column after the stamp
  for (size_t i = 0; i < len;) {
    if (sjis_lead(static_cast<uint8_t>(text[i])) && i + 1 < len) {
      // A double-byte character over columns 19 and 20, or 37 and 38, would be left with only half
      // of its bytes after the write. Characters wholly inside are replaced whole.
      if (i + 1 == from || i + 1 == to) return false;
      i += 2;
    } else {
      ++i;
    }
  }
  return true;
}

namespace {

// Where the stamp's columns lie in a UTF-8 line: the byte they start at, when
// the line (as Shift-JIS) takes a stamp and those columns are single bytes in
// the file as well; -1 otherwise.
long utf8_stamp_offset(std::string_view raw) {
  size_t len = 0;
  while (len < raw.size() && raw[len] != '\n' && raw[len] != '\r' && raw[len] != '\x1A' && raw[len] != '\0') ++len;
  std::string text;             // the line as Shift-JIS
  long from = -1, to = -1;      // bytes of the file at the stamp's first and past its last column
  for (size_t i = 0; i < len;) {
    const auto c = static_cast<uint8_t>(raw[i]);
    const size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Columns and bytes drift apart in UTF-8: "; ", three kanji and twelve ASCII characters fill
    // 20 columns but 23 bytes, so from is 23.
    if (text.size() == static_cast<size_t>(kStampColumn)) from = static_cast<long>(i);
    if (text.size() == static_cast<size_t>(kStampColumn) + kStampBytes) to = static_cast<long>(i);
    text += sjis(raw.substr(i, std::min(n, len - i)));
    i += n;
  }
  if (text.size() == static_cast<size_t>(kStampColumn) + kStampBytes) to = static_cast<long>(len);
  // The span has to be 18 bytes for 18 columns; a kanji in it takes three bytes for two columns
  // and makes it too long. from stays -1 when no character starts at column 20.
  if (!line_takes_stamp(text + "\r\n") || from < 0 || to - from != static_cast<long>(kStampBytes)) return -1;
  return from;
}

}  // namespace

StampWrite write_stamp_in_place(const DosFiles& files, std::string_view path, long offset,
                                const BookStamp& stamp, std::string_view text, bool utf8) {
  FilePtr f = files.open(path, "r+b");
  if (!f) return StampWrite::kNoFile;
  const auto now = book_stamp_of(files, path);
  // An edit may have moved the lines, and offset is only meaningful for the file as it was
  // recorded.
  if (!now || !(*now == stamp)) return StampWrite::kChanged;
  std::array<char, 3 * 256> raw{};  // a UTF-8 line of 256 Shift-JIS bytes fits
  if (offset < 0 || std::fseek(f.get(), offset, SEEK_SET) != 0) return StampWrite::kNoCommentLine;
  const std::string_view line(raw.data(), std::fread(raw.data(), 1, raw.size(), f.get()));
  long column = kStampColumn;
  if (utf8) {
    column = utf8_stamp_offset(line);
    if (column < 0) return StampWrite::kNoCommentLine;
  } else if (!line_takes_stamp(line.substr(0, 256))) {
    return StampWrite::kNoCommentLine;
  }
  std::array<char, kStampBytes + 1> out{};
  // The text is right-aligned and cut to 16 characters, so the result is 18 bytes; the extra byte
  // of out holds the terminating zero, which is not written.
  std::snprintf(out.data(), out.size(), "- %16.16s", std::string(text).c_str());
  // C requires a positioning call between reading and writing on the same stream, so this seek is
  // needed whatever the current position is.
  if (std::fseek(f.get(), offset + column, SEEK_SET) != 0 ||
      std::fwrite(out.data(), 1, kStampBytes, f.get()) != kStampBytes || std::fflush(f.get()) != 0)
    return StampWrite::kNoFile;
  // The file is closed before its time is set, since a close after writing can set a new one. With
  // time and size both as recorded, the next comparison with stamp still matches.
  f.reset();
  // The stamp is not an edit: the file keeps the date and time it was read with.
  files.set_file_time(path, stamp.time);
  return StampWrite::kWritten;
}

}  // namespace tw
