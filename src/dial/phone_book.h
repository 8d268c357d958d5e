// The phone book QXV.DAT: its header and start-up sections, the host entries
// and the current entry, the speed string, the BBS-ID lookup, the record of
// the file's date and time, and the access stamp. The file is opened for
// each operation and closed again; an entry load leaves it open at the
// entry's login part until the dial sequence has run that part.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dial/phone_book_file.h"
#include "platform/dos_files.h"

namespace tw {

class Program;

class PhoneBook {
 public:
  // How the BBS-ID lookup reports IDs without a match.
  enum class LookupMode { AddAndReport, CheckAndReport, AddQuietly };
  // Results of load_entry and skip_to_entries.
  static constexpr int kLoaded = 0, kEnded = 1, kAborted = 3;

  explicit PhoneBook(Program& p) : p_(p) {}
  PhoneBook(const PhoneBook&) = delete;
  PhoneBook& operator=(const PhoneBook&) = delete;

  // The header line, the start-up section and the common section, once.
  void read_at_startup();
  // Speed, port, and the modem commands of a reliable link; the first one accepted wins.
  void apply_speed_string(std::string_view text);
  // 0 every ID matched (or the unmatched ones do not count), 1 some did not,
  // 2 there is no phone book. The add modes put the matches on the multi-dial list.
  int lookup_bbs_ids(const std::vector<std::string>& ids, LookupMode mode);

  // The DOS path: the program directory and the file name.
  std::string path() const;
  // False, with "電話帳ファイル %s がありません" on the message line, when it cannot be opened.
  bool open();
  // The file opened for reading, with the message when it cannot be.
  FilePtr open_read() const;
  void close() { file_.reset(); }
  std::FILE* file() const { return file_.get(); }
  // On a freshly opened file: past the header and the start-up section,
  // running the common section. kLoaded or kEnded.
  int skip_to_entries();
  // Entry n (from 0) after skip_to_entries: the current entry's fields, its
  // pre-dial part run. kLoaded, kEnded or kAborted; the file stays open at
  // the login part.
  int load_entry(int n);
  // Runs the login part of the loaded entry from the open file, in the batch
  // status-line frame.
  void run_login_part();
  // True when the file's date and time (or size) or the comment switch are
  // not those recorded; the new ones are recorded then.
  bool changed_since_read();
  void record_stamp();
  // Writes "- %16.16s" with date_time into the loaded entry's comment line,
  // once per load, when the file is unchanged since it was read.
  void write_access_stamp(std::string_view date_time);
  // The current entry is over (a finished or cancelled call).
  void end_entry();

  // --- the header line ---
  std::string title;
  int menu_frame = 1;  // the frame of the phone-book menu: 0, 1 ruled, 2 and more a band

  // --- the current entry ---
  std::string entry_name{kNoName};
  std::array<std::string, kEntryNumbers> entry_numbers;
  int current_number = -1;  // index into entry_numbers; -1: the empty text
  int reliable_link = 0;
  long entry_body_offset = -1;
  const std::string& current_number_text() const;
  // The current entry as a whole, to be put back after loads that must not count.
  struct Entry {
    std::string name;
    std::array<std::string, kEntryNumbers> numbers;
    int current_number;
    int reliable_link;
    long body_offset;
  };
  Entry entry() const { return {entry_name, entry_numbers, current_number, reliable_link, entry_body_offset}; }
  void set_entry(const Entry& e);

 private:
  // Runs the lines from the file position to the end of the section as a batch of the phone book.
  void run_section();
  void apply_options(std::string_view options);

  Program& p_;
  FilePtr file_;
  BookStamp stamp_;
  bool stamp_recorded_ = false;
  uint16_t stamp_comment_ = 0;
  bool speed_accepted_ = false;
};

}  // namespace tw
