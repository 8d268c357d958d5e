// qx.cal: the holiday dates of the charge table (month and day, at most 20)
// and whether a date is a holiday, a Monday after a listed Sunday included.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/time_zone.h"

namespace tw {

class HolidayCalendar {
 public:
  static constexpr size_t kCapacity = 20;    // further dates are ignored
  static constexpr size_t kLineMax = 79;     // characters of one line

  // Reads the text of qx.cal: a month and a day per line; lines with a month
  // outside 1-12 or a day outside 1-31 (or without both numbers) are
  // skipped; a line whose first word begins with '-' ends the list.
  void load(std::string_view text);
  void clear() { count_ = 0; }

  bool listed(int month, int day) const;
  // A listed date, or a Monday whose Sunday before is listed.
  bool is_holiday(const LocalTime& t) const;

  size_t size() const { return count_; }

 private:
  struct Date {
    int month = 0, day = 0;
  };
  std::array<Date, kCapacity> dates_{};
  size_t count_ = 0;
};

}  // namespace tw
