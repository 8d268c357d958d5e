/*
 * Turns table text into a short list of month and day pairs and answers date questions by scanning
 * it. Until load has run the list is empty and no date matches.
 */
#include "log/holiday_calendar.h"

#include "log/table_text.h"

namespace tw {

void HolidayCalendar::load(std::string_view text) {
  count_ = 0;
  for_each_table_line(text, kLineMax, [this](std::string_view line) {
    size_t pos = 0;
    const std::string_view first = next_table_word(line, pos);
    if (!first.empty() && first[0] == '-') return false;
    bool month_ok = false, day_ok = false;
    const int month = table_number(first, 99, &month_ok);
    const int day = table_number(next_table_word(line, pos), 99, &day_ok);
    // A rejected line takes no slot, and the return below ends the walk once the array is full.
    if (month_ok && day_ok && month >= 1 && month <= 12 && day >= 1 && day <= 31)
      dates_[count_++] = {month, day};
    return count_ < kCapacity;
  });
}

bool HolidayCalendar::listed(int month, int day) const {
  for (size_t i = 0; i < count_; ++i)
    if (dates_[i].month == month && dates_[i].day == day) return true;
  return false;
}

bool HolidayCalendar::is_holiday(const LocalTime& t) const {
  if (listed(t.month, t.day)) return true;
  if (t.weekday != 1) return false;
  // The Sunday before: a Sunday is never a Monday, so the rule ends there.
  const LocalTime sunday = civil_from_seconds((days_from_civil(t.year, t.month, t.day) - 1) * 86400);
  // Going through the day count handles month ends: Monday 1 March 2021 looks up 28 February.
  return listed(sunday.month, sunday.day);
}

}  // namespace tw
