// The texts of a call's accounting: the calendar text of a time, the line of
// the access record in the layout chosen by the record file name's first
// character, the access stamp of the phone book.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/time_zone.h"

namespace tw {

// "Sat Jan 05 12:34:56 1990\n"
std::string calendar_text(const LocalTime& t);

// What one line of the access record is made of.
struct CallRecord {
  LocalTime logon;
  LocalTime logoff;
  int32_t seconds = 0;  // connection time
  uint32_t charge = 0;  // yen
  std::string_view entry_name;
  std::string_view number;
};

// P or p: logon date, duration, charge in yen (円); T or t: logoff date,
// duration, charge, name in 16 columns; any other: the logon's calendar
// text. An upper-case letter first adds the number at the end. The line
// ends with '\n'.
std::string record_line(std::string_view record_name, const CallRecord& r);

// "%4d/%2d/%2d %02d:%02d" of the call's end, for the phone-book entry.
std::string access_stamp(const LocalTime& t);

}  // namespace tw
