// libFuzzer target: arbitrary bytes as QX.FEE and as qx.cal, read as the
// access record reads them, and every tariff found charged over a long call
// in both modes. A unit that could never move the count on, a date outside
// the calendar, or a charge above its 16-bit word stops the run.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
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

// A day and a half from a Friday evening before a listed date: every class.
constexpr int64_t kLogon = 1798189200;  // 2026-12-25 19:00 JST
constexpr int32_t kSeconds = 36 * 3600;
constexpr int kHours = kSeconds / 3600 + 1;  // the logon is on the hour

void charge(const tw::Tariff& t, const std::array<int, kHours>& class_of_hour) {
  for (const tw::TariffGroup& g : t.groups)
    for (uint32_t u : g.unit) check(g.yen == 0 || u != 0);
  int current = 0;
  const uint32_t yen = tw::TariffTable::charge_final(
      t, kLogon, kSeconds, [&](int64_t s) { return class_of_hour[(s - kLogon) / 3600]; }, current);
  check(yen <= tw::TariffTable::kChargeMax && current >= 0 && current < tw::kTimeClasses);
  for (int c = 0; c < tw::kTimeClasses; ++c)
    check(tw::TariffTable::charge_estimate(t, kSeconds, c) <= tw::TariffTable::kChargeMax);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data),
                              std::min(size, tw::kTableFileMax));
  static const tw::TimeZone zone;

  tw::HolidayCalendar cal;
  cal.load(text);
  check(cal.size() <= tw::HolidayCalendar::kCapacity);
  // The class changes only on the hour: one look at the clock an hour.
  std::array<int, kHours> class_of_hour{};
  for (int i = 0; i < kHours; ++i) {
    const tw::LocalTime lt = zone.local(kLogon + i * 3600);
    class_of_hour[i] = tw::TariffTable::time_class(lt, cal.is_holiday(lt));
  }

  static constexpr std::string_view kNumbers[] = {"03-1234-5678", "(0422)12-3456", "1234", "0", "(", ""};
  std::optional<std::string> charged[std::size(kNumbers)];
  for (size_t i = 0; i < std::size(kNumbers); ++i) {
    charged[i] = tw::TariffTable::find_tariff(text, kNumbers[i]);
    if (!charged[i]) continue;
    check(charged[i]->size() <= tw::TariffTable::kLineMax);
    if (std::find(charged, charged + i, charged[i]) == charged + i)  // each line once
      charge(tw::TariffTable::parse_tariff(*charged[i]), class_of_hour);
  }
  return 0;
}
