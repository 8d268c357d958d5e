// QX.FEE and qx.cal as the charge reads them, and the charge of a call over
// time classes, holidays and band changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "log/holiday_calendar.h"
#include "log/tariff_table.h"
#include "platform/time_zone.h"

namespace tw {
namespace {

constexpr std::string_view kFee =
    "local 180 60 45 10\r\n"
    "03- 45 30 30 10 0 0 0 5\r\n"
    "(0422) 22.5 0 0 20\r\n"
    "\x1a" "06- 1 1 1 1\r\n";  // after the end mark

TEST(TariffTable, AreaCodeKeyChoosesTheLine) {
  struct Case {
    std::string_view number, key;
    std::optional<std::string> rest;
  } cases[] = {
      {"03-1234-5678", "03-", " 45 30 30 10 0 0 0 5"},
      {"1234-5678", "1234-", " 180 60 45 10"},   // not a long-distance number: the first line
      {"(0422)12-3456", "(0422)", " 22.5 0 0 20"},
      {"06-1234-5678", "06-", std::nullopt},     // listed only after Ctrl-Z
      {"0120", "0120", std::nullopt},
      {"", "", " 180 60 45 10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TariffTable::area_code_key(c.number), c.key) << c.number;
    EXPECT_EQ(TariffTable::find_tariff(kFee, c.number), c.rest) << c.number;
  }
  EXPECT_EQ(TariffTable::find_tariff("", "03-1"), std::nullopt);
}

TariffGroup group(uint32_t u0, uint32_t u1, uint32_t u2, uint32_t yen) {
  TariffGroup g;
  g.unit = {u0, u1, u2};
  g.yen = yen;
  return g;
}

TEST(TariffTable, GroupsAndTheirDefaults) {
  struct Case {
    std::string_view rest;
    std::vector<TariffGroup> groups;  // the rest are not charged
  } cases[] = {
      {"180 60 45 10", {group(360, 120, 90, 10)}},
      {"", {group(180, 180, 180, 10)}},                 // 90 seconds, 10 yen
      {"22.5", {group(45, 45, 45, 10)}},                // half seconds; missing classes follow
      {"60 0 30 0", {group(120, 120, 60, 10)}},         // a 0 unit takes the class before
      {"60 60 60 10 90 90 90 0 30 30 30 5", {group(120, 120, 120, 10)}},  // 0 yen ends the groups
      {"60 60 60 10 90 90 90 3 30 30 30 5",
       {group(120, 120, 120, 10), group(180, 180, 180, 3), group(60, 60, 60, 5)}},
      {"99999999999 -5 x 99999999", {group(65534, 65534, 65534, 65535)}},  // held in range
      {"\x80\xff\x01 \t 7", {group(180, 14, 14, 10)}},
  };
  for (const Case& c : cases) {
    Tariff want;
    std::copy(c.groups.begin(), c.groups.end(), want.groups.begin());
    EXPECT_EQ(TariffTable::parse_tariff(c.rest), want) << c.rest;
  }
}

struct Call {
  TimeZone zone;  // Japan
  HolidayCalendar cal;

  int64_t at(int y, int mo, int d, int h, int mi) const {
    LocalTime t;
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi;
    return zone.to_epoch(t);
  }
  uint32_t charge(std::string_view tariff, int64_t logon, int32_t seconds, int* last = nullptr) {
    int current = 0;
    const uint32_t yen = TariffTable::charge_final(
        TariffTable::parse_tariff(tariff), logon, seconds,
        [this](int64_t t) {
          const LocalTime lt = zone.local(t);
          return TariffTable::time_class(lt, cal.is_holiday(lt));
        },
        current);
    if (last) *last = current;
    return yen;
  }
};

TEST(Charge, UnitsFollowTheClassAtTheirStart) {
  Call c;
  c.cal.load("12 23\n");
  // 2026-12-16 is a Wednesday, 12-19 a Saturday, 12-23 a listed Wednesday.
  struct Case {
    int64_t logon;
    int32_t seconds;
    uint32_t yen;
    int last_class;
  } cases[] = {
      {c.at(2026, 12, 16, 10, 0), 190, 20, 0},   // units at 0 s and 180 s
      {c.at(2026, 12, 16, 10, 0), 180, 10, 0},   // a unit starting at the end is not counted
      {c.at(2026, 12, 16, 10, 0), 0, 0, 0},
      {c.at(2026, 12, 19, 10, 0), 190, 40, 1},   // Saturday: 60-second units
      {c.at(2026, 12, 23, 10, 0), 190, 40, 1},   // holiday from qx.cal
      // 18:58 on a weekday: one 180 s unit to 19:01, then 60 s units: 19:01, 19:02.
      {c.at(2026, 12, 16, 18, 58), 300, 30, 1},
      // 22:58 to 23:04: 60 s units at 22:58 and 22:59, then 45 s units from 23:00 on
      // (23:00:00, :45, 23:01:30, 23:02:15, 23:03:00, :45).
      {c.at(2026, 12, 16, 22, 58), 360, 20 + 60, 2},
      // Across midnight into a holiday morning: the night class goes on to 08:00.
      {c.at(2026, 12, 22, 23, 59), 120, 30, 2},
  };
  for (const Case& k : cases) {
    int last = -1;
    EXPECT_EQ(c.charge("180 60 45 10", k.logon, k.seconds, &last), k.yen) << k.logon;
    EXPECT_EQ(last, k.seconds > 0 ? k.last_class : 0) << k.logon;
  }
}

TEST(Charge, GroupsAddAndTheWordHoldsItsCeiling) {
  Call c;
  const int64_t wed = c.at(2026, 12, 16, 10, 0);
  // Two groups: 3 units of 180 s at 10 yen, and 6 units of 90 s at 5 yen.
  EXPECT_EQ(c.charge("180 60 45 10 90 90 90 5", wed, 500), 30u + 30u);
  // A month at a half-second unit stops at the 16-bit ceiling instead of wrapping.
  EXPECT_EQ(c.charge("0.5 0.5 0.5 7", wed, 30 * 86400), TariffTable::kChargeMax);
}

TEST(Charge, EstimateFromTheCurrentClass) {
  const Tariff t = TariffTable::parse_tariff("180 60 45 10 90 90 90 5");
  EXPECT_EQ(TariffTable::charge_estimate(t, 0, 0), 10u + 5u);
  EXPECT_EQ(TariffTable::charge_estimate(t, 190, 0), 20u + 15u);
  EXPECT_EQ(TariffTable::charge_estimate(t, 190, 1), 40u + 15u);
  EXPECT_EQ(TariffTable::charge_estimate(t, -50, 0), 10u + 5u);
}

TEST(HolidayCalendar, LinesDatesAndTheMondayRule) {
  HolidayCalendar cal;
  cal.load(
      "1 1 元日\r\n"
      "13 1\n"              // no such month
      "2 30\n"              // a day of 1 to 31 is taken
      "x 3\n"
      "5\n"
      "99999999999999 1\n"
      "\x01\x02\xff\n"
      "12   20\n"            // Sunday 2026-12-20
      "-end\n"
      "12 24\n");
  EXPECT_EQ(cal.size(), 3u);
  TimeZone zone;
  auto day = [&](int y, int m, int d) {
    LocalTime t;
    t.year = y, t.month = m, t.day = d, t.hour = 12;
    return zone.local(zone.to_epoch(t));
  };
  EXPECT_TRUE(cal.is_holiday(day(2027, 1, 1)));
  EXPECT_TRUE(cal.is_holiday(day(2026, 12, 20)));   // listed Sunday
  EXPECT_TRUE(cal.is_holiday(day(2026, 12, 21)));   // the Monday after it
  EXPECT_FALSE(cal.is_holiday(day(2026, 12, 22)));  // Tuesday
  EXPECT_FALSE(cal.is_holiday(day(2026, 12, 24)));  // after the end line
  // 2029-01-01 is a Monday: the Tuesday after a listed Monday is not a holiday.
  EXPECT_TRUE(cal.is_holiday(day(2029, 1, 1)));
  EXPECT_FALSE(cal.is_holiday(day(2029, 1, 2)));
  // Monday 2027-03-01: the Sunday before is 2-28 (the rule crosses months).
  cal.load("2 28\n");
  EXPECT_TRUE(cal.is_holiday(day(2027, 3, 1)));
}

TEST(HolidayCalendar, KeepsTwentyDatesAndReadsLongLinesOn) {
  std::string text;
  for (int d = 1; d <= 25; ++d) text += "3 " + std::to_string(d) + "\n";
  HolidayCalendar cal;
  cal.load(text);
  EXPECT_EQ(cal.size(), HolidayCalendar::kCapacity);
  EXPECT_TRUE(cal.listed(3, 20));
  EXPECT_FALSE(cal.listed(3, 21));
  // The 79-character buffer: the rest of a long line is read as a line of its own.
  cal.load(std::string(79, ' ') + "4 5\n");
  EXPECT_TRUE(cal.listed(4, 5));
}

std::string sample(const char* name) {
  std::ifstream f(std::string(TW_SOURCE_DIR) + "/share/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The sample home's tables: every date of qx.cal is read, the demo host's
// number is charged in two groups, a Tokyo number at the local rate.
TEST(SampleTables, ReadAsTheChargeReadsThem) {
  HolidayCalendar cal;
  cal.load(sample("qx.cal"));
  EXPECT_EQ(cal.size(), 17u);
  EXPECT_TRUE(cal.listed(11, 23));
  const std::string fee = sample("QX.FEE");
  const auto demo = TariffTable::find_tariff(fee, "0120-2323");
  ASSERT_TRUE(demo);
  const Tariff t = TariffTable::parse_tariff(*demo);
  EXPECT_EQ(t.groups[0], group(120, 180, 240, 10));
  EXPECT_EQ(t.groups[1], group(360, 360, 360, 10));
  EXPECT_EQ(TariffTable::find_tariff(fee, "03-1234-5678"), " 180 180 240 10");
  EXPECT_EQ(TariffTable::find_tariff(fee, "1234-5678"), " 180 180 240 10");
  EXPECT_EQ(TariffTable::find_tariff(fee, "06-1234-5678"), " 22.5 30 45 10");
}

}  // namespace
}  // namespace tw
