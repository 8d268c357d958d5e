#include "platform/time_zone.h"

#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tw {

namespace {

constexpr int64_t kDay = 86400;
// Epoch seconds beyond this (a file time from a foreign file system may be
// anything) are taken as this: about a billion years, whose year still fits
// an int and whose arithmetic cannot overflow.
constexpr int64_t kEpochLimit = int64_t{1} << 55;

int64_t within_calendar(int64_t s) { return std::clamp(s, -kEpochLimit, kEpochLimit); }

// Rounds towards minus infinity where C++ division rounds towards zero: -1 / 86400 is 0, but
// floor_div gives -1, the day before the epoch.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The day of the month of the n-th (1-based; 0 = last) Sunday.
int sunday_of(int year, int month, int n) {
  if (n == 0) {
    const int last = month == 12 ? 31 : static_cast<int>(days_from_civil(year, month + 1, 1) -
                                                         days_from_civil(year, month, 1));
    // Day 0 was a Thursday (4). The remainder is -6 to 6, so adding 11 (4 + 7) keeps the sum
    // positive: day -1 gives 10 % 7 = 3, Wednesday.
    const int wd = static_cast<int>(((days_from_civil(year, month, last) % 7) + 11) % 7);  // 0 = Sunday
    return last - wd;
  }
  const int wd = static_cast<int>(((days_from_civil(year, month, 1) % 7) + 11) % 7);
  // With the 1st on a Wednesday (3) the first Sunday is 1 + 4 = 5; the outer % 7 keeps a 1st that
  // is itself a Sunday at 1 instead of 8.
  return 1 + (7 - wd) % 7 + (n - 1) * 7;
}

// Reads the letters of a zone name; false when fewer than three.
bool take_name(std::string_view& s, std::string& name) {
  size_t n = 0;
  while (n < s.size() && std::isalpha(static_cast<unsigned char>(s[n]))) ++n;
  if (n < 3) return false;
  name.assign(s.substr(0, n));
  s.remove_prefix(n);
  return true;
}

// Stops after max_digits and leaves further digits in s, so the caller sees them as unparsed text;
// false when there is no digit at all.
bool take_number(std::string_view& s, int max_digits, int& value) {
  int n = 0;
  value = 0;
  while (n < max_digits && n < static_cast<int>(s.size()) && std::isdigit(static_cast<unsigned char>(s[n]))) {
    value = value * 10 + (s[n] - '0');
    ++n;
  }
  s.remove_prefix(n);
  return n > 0;
}

// Sets TZ for the system's conversion functions while it lives, and puts
// the old value back.
class TzOverride {
 public:
  explicit TzOverride(const std::string& tz) {
    const char* old = std::getenv("TZ");
    if (old && tz == old) return;
    had_old_ = old != nullptr;
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (had_old_) old_ = old;
    setenv("TZ", tz.c_str(), 1);
    tzset();
    changed_ = true;
  }
  ~TzOverride() {
    if (!changed_) return;
    if (had_old_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  TzOverride(const TzOverride&) = delete;
  TzOverride& operator=(const TzOverride&) = delete;

 private:
  bool changed_ = false;
  bool had_old_ = false;
  std::string old_;
};

LocalTime from_tm(const tm& t) {
  return LocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                   t.tm_sec,         t.tm_wday,    t.tm_yday, t.tm_isdst > 0};
}

}  // namespace

// Years are counted from March, which puts the leap day last. 1970-01-01 is thus day 306 of year
// 1969: era 4, yoe 369, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
int64_t days_from_civil(int year, int month, int day) {
  // Howard Hinnant's algorithm, proleptic Gregorian calendar.
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = floor_div(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t mp = (month + 9) % 12;
  // (153 * mp + 2) / 5 is the number of days before month mp, where 0 is March: 31 for April, 61
  // for May.
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

LocalTime civil_from_seconds(int64_t seconds) {
  seconds = within_calendar(seconds);
  const int64_t days = floor_div(seconds, kDay);
  // Between 0 and 86399 even for negative times: second -1 is day -1 with remainder 86399, that is
  // 1969-12-31 23:59:59.
  const int64_t rem = seconds - days * kDay;
  const int64_t z = days + 719468;
  const int64_t era = floor_div(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  LocalTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
  t.hour = static_cast<int>(rem / 3600);
  t.minute = static_cast<int>(rem / 60 % 60);
  t.second = static_cast<int>(rem % 60);
  t.weekday = static_cast<int>(((days % 7) + 11) % 7);
  t.yday = static_cast<int>(days - days_from_civil(t.year, 1, 1));
  return t;
}

TimeZone TimeZone::from_tz(std::optional<std::string_view> tz, std::string_view machine_zone_file) {
  TimeZone z;
  if (!tz || tz->empty()) {
    if (machine_zone_file.empty()) return z;
    // The C library's form for a zone file by its path.
    const std::string path = ":" + std::string(machine_zone_file);
    return from_tz(std::string_view(path));
  }
  if (z.parse_dos_form(*tz)) return z;
  z = TimeZone();
  z.system_ = true;
  z.system_tz_.assign(*tz);
  z.name_.assign(*tz);
  return z;
}

// "JST-9" gives west_ = -32400, and "EST5EDT" gives 18000 with daylight saving. "Asia/Tokyo" fails
// at the slash, where a digit is needed, and a POSIX rule after the second name fails because text
// is left over.
bool TimeZone::parse_dos_form(std::string_view s) {
  if (!take_name(s, name_)) return false;
  int sign = 1;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    sign = s[0] == '-' ? -1 : 1;
    s.remove_prefix(1);
  }
  int hours = 0, minutes = 0, seconds = 0;
  if (!take_number(s, 2, hours)) return false;
  if (!s.empty() && s[0] == ':') {
    s.remove_prefix(1);
    if (!take_number(s, 2, minutes)) return false;
    if (!s.empty() && s[0] == ':') {
      s.remove_prefix(1);
      if (!take_number(s, 2, seconds)) return false;
    }
  }
  west_ = sign * (hours * 3600 + minutes * 60 + seconds);
  dst_ = false;
  if (!s.empty()) {
    std::string dst_name;
    if (!take_name(s, dst_name) || !s.empty()) return false;
    dst_ = true;
  }
  return true;
}

bool TimeZone::in_dst(int64_t epoch_seconds) const {
  if (!dst_) return false;
  // Both switch points are compared in standard time, so the answer does not depend on itself; the
  // start belongs to daylight time, the end does not.
  const int64_t standard = epoch_seconds - west_;
  const int year = civil_from_seconds(standard).year;
  const int64_t start = (days_from_civil(year, 4, sunday_of(year, 4, 1))) * kDay + 2 * 3600;
  // 02:00 daylight time is 01:00 standard time.
  const int64_t end = (days_from_civil(year, 10, sunday_of(year, 10, 0))) * kDay + 1 * 3600;
  return standard >= start && standard < end;
}

LocalTime TimeZone::local(int64_t epoch_seconds) const {
  epoch_seconds = within_calendar(epoch_seconds);
  if (system_) return system_local(epoch_seconds);
  const bool dst = in_dst(epoch_seconds);
  LocalTime t = civil_from_seconds(epoch_seconds - west_ + (dst ? 3600 : 0));
  t.dst = dst;
  return t;
}

int64_t TimeZone::to_epoch(const LocalTime& t) const {
  if (system_) return system_to_epoch(t);
  // Normalise through days so that out-of-range fields carry over.
  const int64_t month0 = t.month - 1;
  // Month 14 of 2023 becomes February 2024, and month 0 becomes December of the year before.
  const int year = static_cast<int>(t.year + floor_div(month0, 12));
  const int month = static_cast<int>(month0 - floor_div(month0, 12) * 12) + 1;
  const int64_t local = days_from_civil(year, month, 1) * kDay + (t.day - 1) * kDay +
                        t.hour * int64_t{3600} + t.minute * int64_t{60} + t.second;
  int64_t epoch = local + west_;
  // The time is first taken as standard, then moved if an hour earlier lies in daylight time. A
  // time that occurs twice in October so gets its first, daylight reading; 02:30 on the April
  // switch day, which the clock skips, comes back from local() as 03:30. The dst field of t is not
  // consulted.
  if (in_dst(epoch - 3600)) epoch -= 3600;
  return epoch;
}

LocalTime TimeZone::system_local(int64_t epoch_seconds) const {
  TzOverride tz(system_tz_);
  const time_t tt = static_cast<time_t>(epoch_seconds);
  tm out{};
  if (!localtime_r(&tt, &out)) return civil_from_seconds(epoch_seconds);
  return from_tm(out);
}

int64_t TimeZone::system_to_epoch(const LocalTime& t) const {
  TzOverride tz(system_tz_);
  tm in{};
  in.tm_year = t.year - 1900;
  in.tm_mon = t.month - 1;
  in.tm_mday = t.day;
  in.tm_hour = t.hour;
  in.tm_min = t.minute;
  in.tm_sec = t.second;
  // Lets the C library decide from the zone's rules whether daylight time applies.
  in.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&in));
}

DosDateTime dos_pack(const LocalTime& t) {
  if (t.year < 1980) return DosDateTime{(0 << 9) | (1 << 5) | 1, 0};
  if (t.year > 2107) return DosDateTime{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};
  DosDateTime d;
  // Seven bits hold the year, hence the limit 1980 + 127 = 2107. 2024-03-15 packs as 44 << 9 | 3
  // << 5 | 15 = 22639. Fields must be in range, or they would run into each other's bits.
  d.date = static_cast<uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
  d.time = static_cast<uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
  return d;
}

LocalTime dos_unpack(DosDateTime d) {
  LocalTime t;
  t.year = 1980 + (d.date >> 9);
  t.month = (d.date >> 5) & 0x0F;
  t.day = d.date & 0x1F;
  t.hour = d.time >> 11;
  t.minute = (d.time >> 5) & 0x3F;
  t.second = (d.time & 0x1F) * 2;
  // The words hold neither weekday nor day of the year, so both are worked out from the date.
  const int64_t days = days_from_civil(t.year, t.month, t.day);
  t.weekday = static_cast<int>(((days % 7) + 11) % 7);
  t.yday = static_cast<int>(days - days_from_civil(t.year, 1, 1));
  return t;
}

}  // namespace tw
