// The phone-book file QXV.DAT as text: its header line with title, speed
// string and options; the entry blocks with their header lines; the BBS-ID
// table of the blocks; and the access stamp written in place into an entry's
// comment line. Lines are read as the batch loader reads them (255
// characters, the rest of a longer line dropped), so that the reader and the
// batch sections it hands over agree on where every line begins.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"

namespace tw {

inline constexpr size_t kEntryFieldMax = 31;  // entry_name and each number
inline constexpr size_t kEntryNumbers = 4;
inline constexpr std::string_view kNoName = "[NONAME]";

// The first line: title, and the speed and options fields when present.
struct BookHeader {
  std::string title;
  std::optional<std::string> speed;
  std::optional<std::string> options;
};
BookHeader parse_book_header(std::string_view line);

// One option word of the header: its letter (lower case) and what follows.
struct BookOption {
  char letter;
  std::string rest;
};
// Words begin with a letter and go on over letters and digits; a `b` word
// also takes the '+' or '-' of its scroll-back choice.
std::vector<BookOption> book_option_words(std::string_view options);

// An entry's header line: name ',' speed ',' up to four numbers.
struct EntryHeader {
  std::string name;   // cut to 31 bytes without splitting a character; kNoName when empty
  std::string speed;  // lower-cased
  std::array<std::string, kEntryNumbers> numbers;
};
EntryHeader parse_entry_header(std::string_view line);
// "mnp", "rel", "arq" or "hst" anywhere in a lower-cased speed string.
bool speed_is_reliable(std::string_view speed_lower);
// The decimal number at the start of a text; nullopt when there is none.
std::optional<uint32_t> leading_speed(std::string_view text);

// True when a line as read_text_line gives it is empty (only its line end).
bool is_empty_line(std::string_view line);

// Text for a cell of width columns: cut without splitting a double-byte
// character, control codes shown as '.', blanks up to the width.
std::string cell_text(std::string_view text, size_t width);
// The comment of an entry from the line after its header: after blanks a
// ';', and the rest of the line. Empty when the line is no comment line.
std::optional<std::string> comment_of(std::string_view line);
// What the stamp view shows of that line: from column 20 when the comment
// line is long enough to hold a stamp, else the comment.
std::optional<std::string> stamp_of(std::string_view line);
// What the number view shows: the header line after its second ','.
std::string numbers_of(std::string_view header_line);

// The ID of a block from its first line: after any '#' and blanks, the first
// word, lower-cased, at most 8 bytes.
std::string block_id(std::string_view first_line);
// How a given ID is compared: lower-cased, at most 8 bytes.
std::string bbs_id_key(std::string_view id);

// The BBS-ID of each block in file order (at most 92), read from the start
// of an open file: the entry area begins after the first empty line.
struct BbsIdTable {
  static constexpr size_t kMaxBlocks = 92;
  std::vector<std::string> ids;
  // The first block whose ID equals the key of id, or -1.
  int find(std::string_view id) const;
};
BbsIdTable read_bbs_id_table(std::FILE* f, bool utf8 = false);

// Reads on to the next empty line; false when the file ends first.
bool skip_past_empty_line(std::FILE* f, bool utf8 = false);

// What the phone book's date and time were when it was last read. The size
// is compared too: MS-DOS times change only every two seconds, and an edit
// inside those two seconds must still count.
struct BookStamp {
  DosDateTime time;
  uint32_t size = 0;
  bool operator==(const BookStamp&) const = default;
};
std::optional<BookStamp> book_stamp_of(const DosFiles& files, std::string_view path);

enum class StampWrite {
  kWritten,
  kNoFile,         // the phone book could not be opened for update
  kChanged,        // edited since it was read: left alone
  kNoCommentLine,  // the line there is no ';' line of 40 characters
};
// The columns of the comment line that the stamp takes: "- " and 16 characters.
inline constexpr long kStampColumn = 20;
inline constexpr size_t kStampBytes = 18;
inline constexpr size_t kStampLineMin = 40;  // characters of the line, its line end counted
// Whether the raw bytes of a line (from its first byte on) can take the
// stamp: after blanks a ';', at least 40 characters with its line end, and
// no double-byte character across either edge of columns 20 to 37.
bool line_takes_stamp(std::string_view raw);
// Writes "- %16.16s" with text into columns 20 to 37 of the line at offset,
// in place with one write, when the file is still as recorded in stamp and
// that line is a comment line long enough to hold it; then gives the file its
// recorded date and time back. Nothing else of the file is touched. utf8: the
// file is UTF-8; the columns are those of the line read as Shift-JIS, and
// they must be single bytes in the file too.
StampWrite write_stamp_in_place(const DosFiles& files, std::string_view path, long offset,
                                const BookStamp& stamp, std::string_view text, bool utf8 = false);

}  // namespace tw
