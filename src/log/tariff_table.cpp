/*
 * Prices a call from a text table: find_tariff picks the line for a number, parse_tariff turns the
 * rest of it into groups, and charge_estimate adds up their units. The class from time_class is
 * the index into a group's units. Charged groups leave parse_tariff with nonzero units, which the
 * division in charge_estimate relies on.
 */
#include "log/tariff_table.h"

#include <algorithm>

#include "log/table_text.h"

namespace tw {

std::string TariffTable::area_code_key(std::string_view number) {
  const char end = !number.empty() && number[0] == '(' ? ')' : '-';
  const size_t at = number.find(end);
  // The end character stays in the key: "03-1234" gives "03-", which a table word "03" does not
  // match.
  return std::string(at == std::string_view::npos ? number : number.substr(0, at + 1));
}

std::optional<std::string> TariffTable::find_tariff(std::string_view fee_text, std::string_view number) {
  const bool by_key = !number.empty() && (number[0] == '0' || number[0] == '(');
  const std::string key = area_code_key(number);
  std::optional<std::string> found;
  for_each_table_line(fee_text, kLineMax, [&](std::string_view line) {
    size_t pos = 0;
    const std::string_view first = next_table_word(line, pos);
    if (!by_key || first == key) {
      found.emplace(line.substr(pos));
      return false;
    }
    return true;
  });
  return found;
}

namespace {

// Half-seconds of a unit word: whole seconds twice, one more for ".5".
uint32_t unit_half_seconds(std::string_view word) {
  const int32_t s = std::max(0, table_number(word, TariffTable::kUnitSecondsMax));
  // "12.5" gives 12 * 2 + 1 = 25.
  return static_cast<uint32_t>(s) * 2 + (word.find(".5") != std::string_view::npos ? 1 : 0);
}

}  // namespace

Tariff TariffTable::parse_tariff(std::string_view rest) {
  Tariff t;
  size_t pos = 0;
  for (int g = 0; g < kTariffGroups; ++g) {
    TariffGroup& group = t.groups[g];
    for (int c = 0; c < kTimeClasses; ++c) {
      // A missing word reads as 0, so "180 0 240" gives 360, 360 and 480.
      const uint32_t u = unit_half_seconds(next_table_word(rest, pos));
      // A unit of 0 would never move the count on: it takes the one before.
      group.unit[c] = u != 0 ? u : (c == 0 ? kDefaultUnit : group.unit[c - 1]);
    }
    const int32_t yen = std::max(0, table_number(next_table_word(rest, pos), kYenMax));
    if (yen == 0 && g > 0) {
      // The units were already filled in, so the whole group is reset; its yen of 0 is where
      // charging stops.
      group = TariffGroup{};
      break;
    }
    group.yen = yen == 0 ? kDefaultYen : static_cast<uint32_t>(yen);
  }
  return t;
}

int TariffTable::time_class(const LocalTime& t, bool holiday) {
  // Night is tested first, so 23:30 on a holiday is still class 2.
  if (t.hour >= 23 || t.hour < 8) return 2;
  if (t.hour >= 19) return 1;
  return holiday || t.weekday == 0 || t.weekday == 6 ? 1 : 0;
}

uint32_t TariffTable::charge_estimate(const Tariff& tariff, int32_t seconds, int current_class) {
  uint32_t total = 0;
  const int64_t half = std::max<int64_t>(0, static_cast<int64_t>(seconds) * 2);
  for (const TariffGroup& g : tariff.groups) {
    if (g.yen == 0) break;
    // A unit begun counts in full: 200 seconds with a unit of 180 is 400 / 180 + 1 = 3 units.
    const int64_t units = half / g.unit[current_class] + 1;
    total = static_cast<uint32_t>(std::min<int64_t>(kChargeMax, total + units * g.yen));
  }
  return total;
}

}  // namespace tw
