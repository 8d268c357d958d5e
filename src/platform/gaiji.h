// The machine's user-defined characters (gaiji): the Shift-JIS codes
// F040-F9FC, each a slot for a character that the PC-9801 set lacks or
// draws at another width (an emoji, or the one-column box drawing of a UTF-8
// host), with the Shift-JIS character that stands for it where only
// Shift-JIS can go (a Shift-JIS log, the printer, the waiting commands).
// One-column characters take the leads F0-F4, two-column ones F5-F9, so a
// lead byte alone tells a walk of text how wide its character is. Screen
// cells, the scroll-back store and typed keys carry the slot's code like any
// other kanji; what reads them asks here what it is.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tw {

class Gaiji {
 public:
  static constexpr uint8_t kFirstLead = 0xF0, kLastLead = 0xF9;
  static constexpr uint8_t kFirstWideLead = 0xF5;
  static constexpr int kTrailsPerLead = 188;  // 40h-7Eh, 80h-FCh
  static constexpr int kSlotsPerWidth = (kFirstWideLead - kFirstLead) * kTrailsPerLead;

  struct Slot {
    char32_t cp = 0;    // 0: the slot is free
    uint16_t sjis = 0;  // the Shift-JIS stand-in (lead * 256 + trail), 0 none
  };

  static constexpr bool is_narrow_lead(uint8_t lead) { return lead >= kFirstLead && lead < kFirstWideLead; }
  static constexpr bool is_gaiji_lead(uint8_t lead) { return lead >= kFirstLead && lead <= kLastLead; }

  // The code (lead * 256 + trail) of cp taking columns (1 or 2), given a slot
  // at its first use and the same one ever after; 0 once every slot of that
  // width is taken.
  uint16_t intern(char32_t cp, int columns, uint16_t sjis);
  // The slot of a pair; nullptr outside F040-F9FC or for a free slot.
  const Slot* find(uint8_t lead, uint8_t trail) const;
  // Screen columns of a Shift-JIS pair: 2 unless it is a one-column slot's.
  int columns(uint8_t lead, uint8_t trail) const {
    return is_narrow_lead(lead) && find(lead, trail) != nullptr ? 1 : 2;
  }
  // The pair's stand-in in Shift-JIS text (lead * 256 + trail): itself
  // unless it is a slot's, whose stand-in or the geta mark it is then.
  uint16_t stand_in(uint8_t lead, uint8_t trail) const;
  bool in_use() const { return !codes_.empty(); }

  // Shift-JIS text as UTF-8, a slot's pair as its code point.
  std::string to_utf8(std::string_view sjis) const;
  // UTF-8 text as Shift-JIS, a character that Shift-JIS does not hold
  // exactly (none, or another comes back from its pair) as a slot's pair,
  // with its pair as the stand-in (once every slot is taken: that pair, or
  // nothing).
  std::string from_utf8(std::string_view text);
  // Every slot's pair in Shift-JIS text replaced by its stand-in.
  void to_stand_ins(std::string& sjis) const;

 private:
  std::array<Slot, 2 * kSlotsPerWidth> slots_{};
  std::unordered_map<char32_t, uint16_t> codes_;
  std::array<int, 2> used_{};  // one-column, two-column slots taken
};

}  // namespace tw
