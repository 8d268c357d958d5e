// The log file name rule and the texts of the access record.
#include <gtest/gtest.h>

#include "log/log_name.h"
#include "log/record_format.h"
#include "platform/encoding.h"

namespace tw {
namespace {

// The shape of the name decides. Empty or "*" gives the directory plus a date name, and "*.EXT"
// swaps in its own extension, cut to three characters. A bare name of up to four bytes gets month
// and day added, while five bytes (PCVAN) leave no room for them. A name with an extension is used
// as it is, and the directory goes in front only if the name has no path of its own. The year is
// printed as year minus 1900, so 2001 gives 101 and a seven-digit name.
TEST(LogName, RuleByTheShapeOfLogname) {
  struct Case {
    std::string_view dir, name;
    int year;
    std::string want;
  } cases[] = {
      {"A:\\LOG\\", "", 1990, "A:\\LOG\\900105.LOG"},
      {"A:\\LOG\\", "*", 1990, "A:\\LOG\\900105.LOG"},
      {"A:\\LOG\\", "*.TXT", 1990, "A:\\LOG\\900105.TXT"},
      {"A:\\LOG\\", "*.TXT", 2001, "A:\\LOG\\1010105.TXT"},  // year minus 1900
      {"A:\\LOG\\", "*.ABCDEF", 1990, "A:\\LOG\\900105.ABC"},
      {"", "PCV", 1990, "PCV0105.LOG"},
      {"", "PCVA", 1990, "PCVA0105.LOG"},
      {"", "PCVAN", 1990, "PCVAN.LOG"},
      {"LOG\\", "net.txt", 1990, "LOG\\net.txt"},
      {"LOG\\", "A:\\X.LOG", 1990, "A:\\X.LOG"},
      {"LOG\\", "sub/x.log", 1990, "sub/x.log"},
      // 表 is 0x95 0x5C: its second byte is not a directory separator.
      {"LOG\\", "\x95\x5C", 1990, "LOG\\\x95\x5C" "0105.LOG"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(log_file_name(c.dir, c.name, c.year, 1, 5), c.want) << c.name;
  // Cut to 79 characters, never inside a double-byte character.
  const std::string dir(78, 'D');
  // 78 bytes and the two of 表 make 80. A plain cut at 79 would leave the lone lead byte 0x95, so
  // the whole character goes and 78 bytes remain.
  EXPECT_EQ(log_file_name(dir + "\x95\x5C", "x", 1990, 1, 5), dir);
}

// The weekday (0 is Sunday) is taken as passed and not worked out from the date: 5 January 1990
// was a Friday, but the 6 given below makes the texts say Sat.
LocalTime local(int y, int mo, int d, int h, int mi, int s, int wd) {
  LocalTime t;
  t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s, t.weekday = wd;
  return t;
}

// The first letter picks the layout: P, T, or the calendar form for anything else. Upper case adds
// the phone number at the end, while lower case and '_' leave it out. The T layout shows the
// logoff time and the others the logon time. 1505 seconds appear as 00:25:05.
TEST(RecordFormat, LayoutByTheFirstCharacter) {
  const std::string name = sjis("草の根ネット");
  CallRecord r;
  r.logon = local(1990, 1, 5, 12, 34, 56, 6);
  r.logoff = local(1990, 1, 5, 13, 0, 1, 6);
  r.seconds = 25 * 60 + 5;
  r.charge = 120;
  r.entry_name = name;
  r.number = "03-1234-5678";
  const std::string yen = sjis("円");
  struct Case {
    std::string_view record;
    std::string want;
  } cases[] = {
      {"PC.REC", "1990/01/05  12:34:56  [00:25:05]  00120 " + yen + "  " + name + "  03-1234-5678\n"},
      {"pc.rec", "1990/01/05  12:34:56  [00:25:05]  00120 " + yen + "  " + name + "\n"},
      {"TIME.REC", "1990/01/05 13:00:01 00:25:05   120  : " + name + "     03-1234-5678\n"},
      {"time.rec", "1990/01/05 13:00:01 00:25:05   120  : " + name + "     \n"},
      {"QX.REC", "Sat Jan 05 12:34:56 1990 [00:25:05] 0120yen  " + name + "  03-1234-5678\n"},
      {"rec.log", "Sat Jan 05 12:34:56 1990 [00:25:05] 0120yen  " + name + "\n"},
      {"_x.rec", "Sat Jan 05 12:34:56 1990 [00:25:05] 0120yen  " + name + "\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(record_line(c.record, r), c.want) << c.record;

  // 16 columns of the T layout hold whole characters only.
  const std::string long_name = sjis("あいうえおかきくけ");  // 18 bytes
  // Nine characters of two bytes make 18, so the ninth is dropped to fit 16. The separating blank
  // stays even though "t" prints no number.
  r.entry_name = long_name;
  EXPECT_EQ(record_line("t", r), "1990/01/05 13:00:01 00:25:05   120  : " +
                                      sjis("あいうえおかきく") + " \n");
}

// The calendar text brings its own newline. The stamp has none, leaves out the seconds, and pads
// month and day with blanks but hour and minute with zeros.
TEST(RecordFormat, CalendarTextAndStamp) {
  EXPECT_EQ(calendar_text(local(1990, 1, 5, 12, 34, 56, 6)), "Sat Jan 05 12:34:56 1990\n");
  EXPECT_EQ(calendar_text(local(2026, 12, 20, 0, 0, 0, 0)), "Sun Dec 20 00:00:00 2026\n");
  EXPECT_EQ(access_stamp(local(2026, 3, 7, 9, 5, 0, 6)), "2026/ 3/ 7 09:05");
}

}  // namespace
}  // namespace tw
