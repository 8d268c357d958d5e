#include "dial/phone_book.h"

#include "console/sjis_text.h"
#include "core/program.h"

namespace tw {

// Not built yet: the header and the start-up sections are not read.
void PhoneBook::read_at_startup() {}

void PhoneBook::apply_speed_string(std::string_view text) {
  if (speed_accepted_) return;
  speed_accepted_ = true;
  uint32_t speed = 0;
  for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    speed = speed * 10 + static_cast<uint32_t>(text[i] - '0');
  p_.settings.speed = static_cast<uint16_t>(speed);
  p_.serial.rs_set_speed(p_.settings.speed);
  std::string lower(text);
  text_lower_sjis(lower);
  auto has = [&](std::string_view w) { return lower.find(w) != std::string::npos; };
  if (has("mnp") || has("rel")) {
    p_.settings.relccmd = "\\N2\\V1";
    p_.settings.unrelcmd = "\\N0";
  } else if (has("arq") || has("hst")) {
    p_.settings.relccmd = "&M5";
    p_.settings.unrelcmd = "&M0";
  } else {
    p_.settings.unrelcmd.clear();
  }
}

// Not built yet: the entries are not read, so an ID can be matched against
// nothing. A missing phone book is result 2, IDs given are result 1.
int PhoneBook::lookup_bbs_ids(const std::vector<std::string>& ids, LookupMode) {
  if (!p_.m.files.open(p_.state.program_dir + p_.state.phone_book_name, "rb")) return 2;
  return ids.empty() ? 0 : 1;
}

}  // namespace tw
