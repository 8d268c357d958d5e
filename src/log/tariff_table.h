// QX.FEE and the charge of a call: the area-code key of a number, the tariff
// line for it, its charge groups (unit lengths per time class, yen per
// unit), the time class of a clock time, and the charge counted unit by unit
// (final) or estimated from the current class.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/time_zone.h"

namespace tw {

inline constexpr int kTimeClasses = 3;
inline constexpr int kTariffGroups = 3;

struct TariffGroup {
  std::array<uint32_t, kTimeClasses> unit{};  // half-seconds, never 0
  uint32_t yen = 0;                           // per unit; 0 = the group is not charged
  bool operator==(const TariffGroup&) const = default;
};

struct Tariff {
  std::array<TariffGroup, kTariffGroups> groups{};
  bool operator==(const Tariff&) const = default;
};

class TariffTable {
 public:
  static constexpr size_t kLineMax = 127;           // characters of one line
  static constexpr uint32_t kDefaultUnit = 180;      // half-seconds (90 seconds)
  static constexpr uint32_t kDefaultYen = 10;        // group 0
  static constexpr int32_t kUnitSecondsMax = 32767;  // a longer unit is held here
  static constexpr int32_t kYenMax = 65535;
  static constexpr uint32_t kChargeMax = 65535;      // the charge is a 16-bit word

  // The characters up to and including the first '-', or, for a number
  // beginning with '(', up to and including the first ')'; else the number.
  static std::string area_code_key(std::string_view number);

  // The tariff for number in the text of QX.FEE: the rest of the chosen line
  // after its first word. Numbers beginning with '0' or '(' take the first
  // line whose first word is their key (none: no tariff); others the first line.
  static std::optional<std::string> find_tariff(std::string_view fee_text, std::string_view number);

  // The groups of a tariff: four numbers each (unit seconds for class 0, 1,
  // 2, then yen). A unit of 0 or missing takes the class before (class 0:
  // 90 seconds); ".5" in a unit adds half a second. Yen missing or 0 is 10
  // in group 0 and ends the groups in groups 1 and 2.
  static Tariff parse_tariff(std::string_view rest);

  // 0: 08:00-18:59 Monday to Friday but holidays; 1: 19:00-22:59, and
  // 08:00-18:59 on Saturdays, Sundays and holidays; 2: 23:00-07:59.
  static int time_class(const LocalTime& t, bool holiday);

  // Final charge: units counted from the start of the call, each charged at
  // once with the length of the class at its start. class_at(t) gives the
  // class of an epoch second; current_class is left at the last unit's.
  template <typename ClassAt>
  static uint32_t charge_final(const Tariff& tariff, int64_t logon, int32_t seconds,
                               ClassAt&& class_at, int& current_class);
  // Estimate: (seconds * 2 / unit of the current class) + 1 units.
  static uint32_t charge_estimate(const Tariff& tariff, int32_t seconds, int current_class);
};

template <typename ClassAt>
uint32_t TariffTable::charge_final(const Tariff& tariff, int64_t logon, int32_t seconds,
                                   ClassAt&& class_at, int& current_class) {
  uint32_t total = 0;
  const int64_t end = static_cast<int64_t>(seconds) * 2;
  for (const TariffGroup& g : tariff.groups) {
    if (g.yen == 0) break;
    // Each unit adds at least one yen, so a charge at its ceiling ends the walk.
    for (int64_t half = 0; half < end && total < kChargeMax; ) {
      const int c = class_at(logon + half / 2);
      total = std::min<uint32_t>(kChargeMax, total + g.yen);
      current_class = c;
      half += g.unit[c];
    }
  }
  return total;
}

}  // namespace tw
