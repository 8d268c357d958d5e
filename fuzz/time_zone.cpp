// libFuzzer target: arbitrary TZ values through the time-zone reader, and
// local times of a chosen epoch second in that zone. Input: eight bytes of
// the epoch second (the top byte's high bits pick how wide its range is: a
// file's time on disk may be anything), then the TZ text.
//
// For the MS-DOS form the local time must be a real calendar time, it must
// survive the way back (to_epoch, then local again: the same wall-clock
// time), and the MS-DOS date and time words must keep it within their
// years. Values that fall to the C library are only run: naming a file
// ('/') is left out, as the library would read that file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/time_zone.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view tz, int64_t t) {
  std::fprintf(stderr, "TZ '%.*s' at %lld: %s\n", static_cast<int>(tz.size()), tz.data(),
               static_cast<long long>(t), what);
  std::abort();
}

bool real_time(const tw::LocalTime& l) {
  constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (l.month < 1 || l.month > 12 || l.day < 1 || l.day > kDays[l.month - 1]) return false;
  if (l.hour < 0 || l.hour > 23 || l.minute < 0 || l.minute > 59 || l.second < 0 || l.second > 59)
    return false;
  if (l.weekday < 0 || l.weekday > 6 || l.yday < 0 || l.yday > 365) return false;
  const int64_t days = tw::days_from_civil(l.year, l.month, l.day);
  return ((days % 7) + 11) % 7 == l.weekday && days - tw::days_from_civil(l.year, 1, 1) == l.yday;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  uint64_t raw = 0;
  std::memcpy(&raw, data, 8);
  int64_t t = static_cast<int64_t>(raw);
  switch (data[7] >> 6) {
    case 0: t = static_cast<int64_t>(raw % (uint64_t{1} << 32)); break;   // 1970-2106
    case 1: t = static_cast<int64_t>(raw % (uint64_t{1} << 36)) - (int64_t{1} << 35); break;
    case 2: t = static_cast<int64_t>(raw % (uint64_t{1} << 48)) - (int64_t{1} << 47); break;
    default: break;  // anything
  }
  const std::string_view tz(reinterpret_cast<const char*>(data + 8), size - 8);
  const tw::TimeZone zone = tw::TimeZone::from_tz(tz);
  if (zone.uses_system()) {
    if (tz.find('/') != std::string_view::npos || tz.find('\0') != std::string_view::npos) return 0;
    const tw::LocalTime l = zone.local(t);
    (void)zone.to_epoch(l);
    return 0;
  }
  const tw::LocalTime l = zone.local(t);
  if (!real_time(l)) fail("not a calendar time", tz, t);
  // In the hour that comes twice when daylight saving ends, the way back may
  // take the other of the two: the same wall-clock time, the other dst flag.
  tw::LocalTime again = zone.local(zone.to_epoch(l));
  again.dst = l.dst;
  if (!(again == l)) fail("another local time on the way back", tz, t);
  const tw::DosDateTime d = tw::dos_pack(l);
  const tw::LocalTime u = tw::dos_unpack(d);
  if (l.year >= 1980 && l.year <= 2107) {
    if (u.year != l.year || u.month != l.month || u.day != l.day || u.hour != l.hour ||
        u.minute != l.minute || u.second != l.second / 2 * 2 || u.weekday != l.weekday)
      fail("the MS-DOS words do not keep the time", tz, t);
  } else if (!real_time(u)) {
    fail("MS-DOS words out of their range", tz, t);
  }
  return 0;
}
