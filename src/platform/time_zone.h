// Local time of the virtual PC-9801: the time zone taken from TZ the way the
// MS-DOS C run time reads it, broken-down local time of an epoch second, and
// the packed date and time words of MS-DOS directory entries.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

struct LocalTime {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 4;  // 0 = Sunday
  int yday = 0;     // 0-365
  bool dst = false;
  bool operator==(const LocalTime&) const = default;
};

// A TZ value is read as MS-DOS C run times read it: a zone name of three or
// more letters, the hours west of Greenwich (a leading '-' for east, optional
// ":mm"), and an optional daylight-saving name, which switches on the run
// time's fixed rule (first Sunday of April 02:00 to last Sunday of October
// 02:00, one hour ahead). A missing or empty TZ is the machine's own zone,
// the zone file every Linux program reads (/etc/localtime), and Japan
// Standard Time only on a machine without one: on MS-DOS the clock itself
// kept local time. Any other form (a zone name such as Asia/Tokyo, a POSIX
// rule) is handed to the system's C library, which understands those.
class TimeZone {
 public:
  static constexpr int kJapanWestSeconds = -9 * 3600;

  TimeZone() = default;  // Japan Standard Time
  // machine_zone_file: the machine's zone file, empty when it has none.
  static TimeZone from_tz(std::optional<std::string_view> tz, std::string_view machine_zone_file = {});

  LocalTime local(int64_t epoch_seconds) const;
  // The epoch second of a local time (fields out of range are carried over,
  // as mktime does).
  int64_t to_epoch(const LocalTime& t) const;

  // Seconds west of UTC outside daylight saving (the run time's `timezone`).
  int west_seconds() const { return west_; }
  bool has_dst() const { return dst_; }
  bool uses_system() const { return system_; }
  const std::string& name() const { return name_; }

 private:
  bool parse_dos_form(std::string_view tz);
  bool in_dst(int64_t epoch_seconds) const;
  LocalTime system_local(int64_t epoch_seconds) const;
  int64_t system_to_epoch(const LocalTime& t) const;

  std::string name_ = "JST";
  int west_ = kJapanWestSeconds;
  bool dst_ = false;
  bool system_ = false;
  std::string system_tz_;
};

// Calendar helpers on UTC (no zone): days since 1970-01-01 and back.
int64_t days_from_civil(int year, int month, int day);
LocalTime civil_from_seconds(int64_t seconds);

// MS-DOS directory-entry date and time words.
struct DosDateTime {
  uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
  uint16_t time = 0;  // hour << 11 | minute << 5 | second / 2
  bool operator==(const DosDateTime&) const = default;
};
// Years before 1980 are packed as 1980-01-01 00:00, after 2107 as 2107-12-31 23:59:58.
DosDateTime dos_pack(const LocalTime& t);
LocalTime dos_unpack(DosDateTime d);

}  // namespace tw
