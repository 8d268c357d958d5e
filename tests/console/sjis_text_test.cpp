/*
 * Checks the conversion between Shift JIS and JIS, the byte class table and the case conversion of
 * mixed text. Two-byte characters are held as 16-bit values with the first byte low, as they lie
 * in memory on a little-endian machine.
 */
#include "console/sjis_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

TEST(SjisToJis, EveryJisCharacterRoundTripsThroughValidShiftJisBytes) {
  // Both bytes run over the 94 codes 21-7E, so all 8836 positions are tried, whether or not a
  // character is assigned there.
  for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      const auto jis = static_cast<uint16_t>(j1 | j2 << 8);
      const uint16_t sj = jis_to_sjis(jis);
      ASSERT_TRUE(sjis_lead(sj & 0xFF)) << std::hex << jis;
      ASSERT_TRUE(sjis_trail(sj >> 8)) << std::hex << jis;
      ASSERT_EQ(sjis_to_jis(sj), jis) << std::hex << jis;
    }
  }
}

TEST(SjisToJis, KnownCharactersInMemoryOrder) {
  struct Case {
    uint16_t sjis;  // first byte low
    uint16_t jis;
  };
  const Case cases[] = {
      {0x4081, 0x2121},  // ideographic space
      {0x9F88, 0x2130},  // 亜 88 9F -> 30 21
      {0x4183, 0x2225},  // ア 83 41 -> 25 22
      {0x7E81, 0x5F21},  // × 81 7E -> 21 5F (trail below 0x80)
      {0x8081, 0x6021},  // ÷ 81 80 -> 21 60 (trail above 0x7E)
      {0xA4EA, 0x2674},  // 熙 EA A4, the last kanji
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sjis_to_jis(c.sjis), c.jis) << std::hex << c.sjis;
    EXPECT_EQ(jis_to_sjis(c.jis), c.sjis) << std::hex << c.jis;
  }
}

TEST(SjisClass, FlagsAtTheRangeEdges) {
  using namespace sjis_class;
  struct Case {
    int byte;
    uint8_t flags;
  };
  // The values sit on both sides of each change of class. Many bytes are lead and trail at once,
  // so a byte's role depends on the one before it.
  const Case cases[] = {
      {0x20, 0},         {0x3F, 0},
      {0x40, kTrail},    {0x7E, kTrail},
      {0x7F, 0},         {0x80, kTrail},
      {0x81, kLead | kTrail}, {0x9F, kLead | kTrail},
      {0xA0, kTrail},    {0xA1, kKanaSign | kTrail},
      {0xA5, kKanaSign | kTrail}, {0xA6, kKanaLetter | kTrail},
      {0xDF, kKanaLetter | kTrail}, {0xE0, kLead | kTrail},
      {0xFC, kLead | kTrail}, {0xFD, 0},
      {0xFF, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(kSjisClass[c.byte], c.flags) << std::hex << c.byte;
}

TEST(TextCase, LettersChangeAndKanjiPairsAreLeftWhole) {
  struct Case {
    std::string in;
    std::string lower;
    std::string upper;
  };
  // The literals are split because a hex escape would otherwise take a following B or b as another
  // digit.
  const Case cases[] = {
      {"Speed=2400", "speed=2400", "SPEED=2400"},
      {"\x83\x41" "B", "\x83\x41" "b", "\x83\x41" "B"},  // ア: its trail byte is 'A'
      {"\x83\x61" "b", "\x83\x61" "b", "\x83\x61" "B"},  // ャ: its trail byte is 'a'
      {"\x88\x20" "A", "\x88\x20" "a", "\x88\x20" "A"},  // lead without trail
      {"\xB1" "Z\x88", "\xB1" "z\x88", "\xB1" "Z\x88"},  // kana, lone lead at the end
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // The functions change their argument in place as well as returning the text, so each gets its
    // own copy.
    std::string lo = c.in, up = c.in;
    EXPECT_EQ(text_lower_sjis(lo), c.lower);
    EXPECT_EQ(lo, c.lower);
    EXPECT_EQ(text_upper_sjis(up), c.upper);
  }
}

}  // namespace
}  // namespace tw
