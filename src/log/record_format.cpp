/*
 * Formats times and call records as text lines. The first character of the record name picks the
 * layout, and its case decides whether the phone number is added. The default layout is cut out of
 * calendar_text, so changing the width of that text changes the record line too.
 */
#include "log/record_format.h"

#include <cstdio>

#include "console/messages.h"
#include "console/sjis_text.h"
#include "platform/encoding.h"

namespace tw {

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr size_t kNameColumns = 16;

std::string date_text(const LocalTime& t, const char* between) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d%s%02d:%02d:%02d", t.year, t.month, t.day, between,
                t.hour, t.minute, t.second);
  return buf;
}

// The name in exactly 16 columns: cut without splitting a kanji, then padded.
std::string name_columns(std::string_view name) {
  std::string s(sjis_cut(name, kNameColumns));
  s.resize(kNameColumns, ' ');
  return s;
}

}  // namespace

std::string calendar_text(const LocalTime& t) {
  char buf[64];
  // Both indexes are folded into their tables: weekday -1 becomes 6 (Sat), month 12 becomes 11
  // (Dec).
  std::snprintf(buf, sizeof buf, "%s %s %02d %02d:%02d:%02d %4d\n", kWeekdays[(t.weekday % 7 + 7) % 7],
                kMonths[(t.month + 11) % 12], t.day, t.hour, t.minute, t.second, t.year);
  return buf;
}

std::string record_line(std::string_view record_name, const CallRecord& r) {
  const char first = record_name.empty() ? '\0' : record_name[0];
  // An empty name gives '\0', which means the default layout without a number.
  const bool with_number = first >= 'A' && first <= 'Z';
  const std::string duration = Messages::ui_format_duration(r.seconds);
  char charge[16];
  std::string line;
  switch (first) {
    case 'P':
    case 'p': {
      static const std::string yen = sjis("円");
      std::snprintf(charge, sizeof charge, "%05u ", r.charge);
      line = date_text(r.logon, "  ") + "  [" + duration + "]  " + charge + yen + "  " +
             std::string(r.entry_name);
      break;
    }
    case 'T':
    case 't':
      std::snprintf(charge, sizeof charge, " %5u  : ", r.charge);
      // This layout returns by itself because one space already follows the padded name; the
      // shared ending below would put two more before the number.
      line = date_text(r.logoff, " ") + " " + duration + charge + name_columns(r.entry_name) + " ";
      if (with_number) line += r.number;
      return line + "\n";
    default: {
      std::snprintf(charge, sizeof charge, "] %04uyen  ", r.charge);
      // The first 24 characters are the calendar text without its newline, given a four-digit
      // year. The bracket opened here is closed by the text in charge.
      line = calendar_text(r.logon).substr(0, 24) + " [" + duration + charge + std::string(r.entry_name);
      break;
    }
  }
  if (with_number) line += "  " + std::string(r.number);
  return line + "\n";
}

std::string access_stamp(const LocalTime& t) {
  char buf[48];
  // Month and day are padded with spaces, not zeros: "1990/ 1/ 5 09:07".
  std::snprintf(buf, sizeof buf, "%4d/%2d/%2d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return buf;
}

}  // namespace tw
