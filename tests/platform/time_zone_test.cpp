#include "platform/time_zone.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/machine.h"
#include "platform/sim/sim_host.h"

namespace tw {
namespace {

constexpr int64_t kEpoch = SimHost::kDefaultEpochMs / 1000;  // 2026-12-20 01:00:00 UTC

// An empty optional means TZ is not set, which reads like JST-9. The number in TZ is what is added
// to local time to get UTC: JST-9 turns 01:00 UTC into 10:00, EST5 into 20:00 the day before. yday
// counts from 0, so 20 December is 353.
struct ZoneCase {
  std::optional<std::string_view> tz;
  int64_t epoch;
  LocalTime want;  // year, month, day, hour, minute, second, weekday, yday, dst
};

TEST(TimeZone, LocalTimeFollowsTzAsTheDosRunTimeReadsIt) {
  const int64_t july = kEpoch - 160 * 86400;  // 2026-07-13 01:00 UTC
  const ZoneCase cases[] = {
      {std::nullopt, kEpoch, {2026, 12, 20, 10, 0, 0, 0, 353, false}},
      {"", kEpoch, {2026, 12, 20, 10, 0, 0, 0, 353, false}},
      {"JST-9", kEpoch, {2026, 12, 20, 10, 0, 0, 0, 353, false}},
      {"GMT0", kEpoch, {2026, 12, 20, 1, 0, 0, 0, 353, false}},
      {"EST5", kEpoch, {2026, 12, 19, 20, 0, 0, 6, 352, false}},
      {"EST5EDT", kEpoch, {2026, 12, 19, 20, 0, 0, 6, 352, false}},
      {"EST5EDT", july, {2026, 7, 12, 21, 0, 0, 0, 192, true}},
      {"IST-5:30", kEpoch, {2026, 12, 20, 6, 30, 0, 0, 353, false}},
      {"XYZ+3", kEpoch, {2026, 12, 19, 22, 0, 0, 6, 352, false}},
  };
  for (const auto& c : cases) {
    const TimeZone z = TimeZone::from_tz(c.tz);
    EXPECT_FALSE(z.uses_system()) << c.tz.value_or("(none)");
    EXPECT_EQ(z.local(c.epoch), c.want) << c.tz.value_or("(none)");
    EXPECT_EQ(z.to_epoch(c.want), c.epoch) << c.tz.value_or("(none)");
  }
}

TEST(TimeZone, DaylightSavingStartsOnTheFirstSundayOfAprilAndEndsOnTheLastOfOctober) {
  const TimeZone z = TimeZone::from_tz("EST5EDT");
  // 1990-04-01 and 1990-10-28 are Sundays.
  const int64_t start = days_from_civil(1990, 4, 1) * 86400 + 7 * 3600;   // 02:00 EST
  const int64_t end = days_from_civil(1990, 10, 28) * 86400 + 6 * 3600;   // 02:00 EDT
  // In spring 01:59:59 is followed by 03:00:00. In autumn 01:59:59 is followed by 01:00:00, so the
  // hour is 1 on both sides of the change and only dst tells them apart.
  EXPECT_EQ(z.local(start - 1).hour, 1);
  EXPECT_FALSE(z.local(start - 1).dst);
  EXPECT_EQ(z.local(start).hour, 3);
  EXPECT_TRUE(z.local(start).dst);
  EXPECT_EQ(z.local(end - 1).hour, 1);
  EXPECT_TRUE(z.local(end - 1).dst);
  EXPECT_EQ(z.local(end).hour, 1);
  EXPECT_FALSE(z.local(end).dst);
}

TEST(TimeZone, OtherFormsGoToTheSystemLibrary) {
  // Without the zone file the system library cannot know Tokyo's nine hours, so the test is
  // skipped.
  if (!std::filesystem::exists("/usr/share/zoneinfo/Asia/Tokyo")) GTEST_SKIP() << "no zone database";
  const TimeZone z = TimeZone::from_tz("Asia/Tokyo");
  EXPECT_TRUE(z.uses_system());
  EXPECT_EQ(z.local(kEpoch).hour, 10);
  EXPECT_EQ(z.to_epoch(z.local(kEpoch)), kEpoch);
}

// With TZ unset the machine's zone file gives local time; TZ, when set,
// keeps its meaning over it, and without a file the zone is Japan's.
TEST(TimeZone, UnsetTzTakesTheMachinesZoneFile) {
  const std::string ny = "/usr/share/zoneinfo/America/New_York";
  if (!std::filesystem::exists(ny)) GTEST_SKIP() << "no zone database";
  const int64_t july = kEpoch - 160 * 86400;  // 2026-07-13 01:00 UTC
  struct Case {
    std::optional<std::string_view> tz;
    std::string zone_file;
    int64_t epoch;
    int hour;
    bool dst;
  };
  const Case cases[] = {
      {std::nullopt, ny, kEpoch, 20, false},
      {std::nullopt, ny, july, 21, true},
      {"", ny, kEpoch, 20, false},
      {"JST-9", ny, kEpoch, 10, false},
      {"GMT0", ny, kEpoch, 1, false},
      {std::nullopt, "", kEpoch, 10, false},
  };
  for (const auto& c : cases) {
    const TimeZone z = TimeZone::from_tz(c.tz, c.zone_file);
    const LocalTime t = z.local(c.epoch);
    EXPECT_EQ(t.hour, c.hour) << c.tz.value_or("(unset)") << " " << c.zone_file;
    EXPECT_EQ(t.dst, c.dst) << c.tz.value_or("(unset)") << " " << c.zone_file;
    EXPECT_EQ(z.to_epoch(t), c.epoch) << c.tz.value_or("(unset)") << " " << c.zone_file;
  }
}

TEST(TimeZone, MachineLocalTimeRunsOnTheHostClock) {
  SimHost host;
  Machine m{host};
  m.zone = TimeZone::from_tz("GMT0");
  // Sets the clock to 01:59:30 UTC; the 20 second delay brings it to 01:59:50.
  host.set_epoch_ms(kEpoch * 1000 + 59 * 60 * 1000 + 30 * 1000);
  m.delay_ms(20000);
  const LocalTime t = m.local_now();
  EXPECT_EQ(t.hour, 1);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 50);
}

TEST(DosDateTime, PacksAndUnpacksTheDirectoryEntryWords) {
  const LocalTime t{2026, 12, 20, 10, 5, 31, 0, 353, false};
  const DosDateTime d = dos_pack(t);
  EXPECT_EQ(d.date, ((2026 - 1980) << 9) | (12 << 5) | 20);
  // Seconds are stored halved in five bits: 31 becomes 15 and unpacks as 30.
  EXPECT_EQ(d.time, (10 << 11) | (5 << 5) | 15);
  LocalTime back = t;
  back.second = 30;  // two-second steps
  EXPECT_EQ(dos_unpack(d), back);
  // Years are stored as 0 to 127 from 1980. Anything earlier becomes 1980-01-01 00:00, and 2200
  // stops at 1980 + 127 = 2107.
  EXPECT_EQ(dos_pack(LocalTime{1979, 6, 1, 12, 0, 0}), (DosDateTime{(1 << 5) | 1, 0}));
  EXPECT_EQ(dos_unpack(dos_pack(LocalTime{2200, 1, 1})).year, 2107);
}

// A file time on a foreign file system may be any 64-bit number: the
// ends of the range are the latest and earliest times, never a wrapped year.
TEST(DosDateTime, EpochSecondsBeyondAnyCalendarPackAsTheEndsOfTheRange) {
  const TimeZone zone = TimeZone::from_tz("JST-9");
  // The latest time is 2107-12-31 23:59:58, with 29 two-second steps; the earliest is the start of
  // 1980.
  const DosDateTime last{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};
  const DosDateTime first{(1 << 5) | 1, 0};
  for (int64_t t : {INT64_MAX, INT64_MAX - 1000, int64_t{1} << 62})
    EXPECT_EQ(dos_pack(zone.local(t)), last) << t;
  for (int64_t t : {INT64_MIN, INT64_MIN + 1000, -(int64_t{1} << 62)})
    EXPECT_EQ(dos_pack(zone.local(t)), first) << t;
  // Nine hours added to INT64_MAX would pass the 64-bit range, so the offset must not wrap the
  // time into a negative year.
  EXPECT_GT(zone.local(INT64_MAX).year, 1000000);
  EXPECT_LT(civil_from_seconds(INT64_MIN).year, -1000000);
}

}  // namespace
}  // namespace tw
