// libFuzzer target: arbitrary bytes as QX.FEE and as qx.cal, read as the
// access record reads them, and every tariff found charged over a long call
// in both modes. A unit that could never move the count on, a date outside
// the calendar, or a charge above its 16-bit word stops the run.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "log/holiday_calendar.h"
#include "log/table_text.h"
#include "log/tariff_table.h"
#include "platform/time_zone.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void charge(const tw::Tariff& t, const tw::HolidayCalendar& cal, const tw::TimeZone& zone) {
  for (const tw::TariffGroup& g : t.groups)
    for (uint32_t u : g.unit) check(g.yen == 0 || u != 0);
  // A day and a half from a Friday evening before a listed date: every class.
  const int64_t logon = 1798189200;  // 2026-12-25 19:00 JST
  int current = 0;
  int64_t minute = -1;  // the class changes only on the hour
  int minute_class = 0;
  const uint32_t yen = tw::TariffTable::charge_final(
      t, logon, 36 * 3600,
      [&](int64_t s) {
        if (s / 60 != minute) {
          minute = s / 60;
          const tw::LocalTime lt = zone.local(s);
          minute_class = tw::TariffTable::time_class(lt, cal.is_holiday(lt));
        }
        return minute_class;
      },
      current);
  check(yen <= tw::TariffTable::kChargeMax && current >= 0 && current < tw::kTimeClasses);
  for (int c = 0; c < tw::kTimeClasses; ++c)
    check(tw::TariffTable::charge_estimate(t, 36 * 3600, c) <= tw::TariffTable::kChargeMax);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data),
                              std::min(size, tw::kTableFileMax));
  static const tw::TimeZone zone;

  tw::HolidayCalendar cal;
  cal.load(text);
  check(cal.size() <= tw::HolidayCalendar::kCapacity);
  for (int m = 1; m <= 12; ++m) cal.listed(m, 1);

  static constexpr std::string_view kNumbers[] = {"03-1234-5678", "(0422)12-3456", "1234", "0", "(", ""};
  for (std::string_view number : kNumbers)
    if (const auto rest = tw::TariffTable::find_tariff(text, number)) {
      check(rest->size() <= tw::TariffTable::kLineMax);
      charge(tw::TariffTable::parse_tariff(*rest), cal, zone);
    }
  return 0;
}
