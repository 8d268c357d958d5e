// The phone book QXV.DAT: its header and start-up sections, the host entries
// and the current entry, the speed string, the BBS-ID lookup and the access
// stamp.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class Program;

class PhoneBook {
 public:
  // How the BBS-ID lookup reports IDs without a match.
  enum class LookupMode { AddAndReport, CheckAndReport, AddQuietly };

  explicit PhoneBook(Program& p) : p_(p) {}
  PhoneBook(const PhoneBook&) = delete;
  PhoneBook& operator=(const PhoneBook&) = delete;

  // The header line, the start-up section and the common section, once.
  void read_at_startup();
  // Speed, port, and the modem commands of a reliable link; the first one accepted wins.
  void apply_speed_string(std::string_view text);
  // 0 every ID matched, 1 some did not, 2 there is no phone book.
  int lookup_bbs_ids(const std::vector<std::string>& ids, LookupMode mode);

  // The current entry: whether its link is error-correcting.
  int reliable_link = 0;

 private:
  Program& p_;
  bool speed_accepted_ = false;
};

}  // namespace tw
