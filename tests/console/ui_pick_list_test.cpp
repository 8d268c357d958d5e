#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_rig.h"

namespace tw {
namespace {

using test::UiRig;

constexpr uint8_t kReverse = 0x04;

struct Picks : UiRig {
  std::vector<std::string> seen;  // rows 2-4 and the reversed row at each key wait
  int64_t at = 0;
  explicit Picks(int lines) {
    for (int i = 1; i <= lines; ++i) p.picks.pick_list(0, "line" + std::to_string(i) + "\n");
    on_wait([this] {
      std::string s = row(2) + "/" + row(3) + "/" + row(4) + " sel";
      for (int r = 2; r <= 4; ++r)
        if (attr(1, r) & kReverse) s += std::to_string(r);
      seen.push_back(s);
    });
  }
  void keys(std::string_view s) {
    for (char c : s) type_at(at += 100, std::string(1, c));
  }
};

TEST(UiPickList, ThreeRowsOverFiveLinesScrollAtTheBottom) {
  Picks r(5);
  r.keys("\x18\x18\x18\r");
  EXPECT_EQ(r.p.picks.pick_list(3), "line4");
  const std::vector<std::string> want = {
      " line1/ line2/ line3 sel2", " line1/ line2/ line3 sel3", " line1/ line2/ line3 sel4",
      " line2/ line3/ line4 sel4",  // scrolled by one, the selection stays on row 4
  };
  EXPECT_EQ(r.seen, want);
  EXPECT_TRUE(r.attr(1, 4) & kReverse);  // the line chosen stays marked
  EXPECT_EQ(r.attr(20, 3), r.p.settings.scrlvideo);  // the whole row, past its text
}

TEST(UiPickList, KeysAndTheirResults) {
  const struct {
    std::string keys;
    std::string result;
  } cases[] = {
      {"\r", "line1"},
      {"\x05\r", "line1"},                      // up on the first row: ROLL DOWN, nothing before
      {"\x18\x18\x18\x05\x05\x05\r", "line1"},  // up past the top scrolls back
      {"\xFD\xFD\xFD\r", "line3"},              // ROLL UP twice scrolls to the end, then no more
      {"\xFD\x7F\r", "line1"},
      {"\x18\x18\x18\x18\x18\x18\r", "line5"},
      {"x\x18\r", "line2"},                     // other keys: nothing
      {"\x18q", ""},
      {"Q", ""},
      {"\x1B", ""},
  };
  for (const auto& c : cases) {
    Picks r(5);
    r.keys(c.keys);
    EXPECT_EQ(r.p.picks.pick_list(3), c.result) << c.keys;
  }
}

TEST(UiPickList, ShortListStopsAtItsLastLine) {
  Picks r(2);
  r.keys("\x18\x18\x18\r");
  EXPECT_EQ(r.p.picks.pick_list(10), "line2");
}

TEST(UiPickList, LinesLoseTheirLineEndAndAreKeptAtMost79Bytes) {
  UiRig r;
  EXPECT_EQ(r.p.picks.pick_list(4), "");  // an empty list
  r.p.picks.pick_list(0, std::string(100, 'a') + "\n");
  r.p.picks.pick_list(0, "");
  r.p.picks.pick_list(0, "ab");  // a line without its line end loses its last character
  EXPECT_EQ(r.p.picks.size(), 3u);
  r.type("\r");
  EXPECT_EQ(r.p.picks.pick_list(3), std::string(79, 'a'));
  r.type("\x18\x18\r");
  EXPECT_EQ(r.p.picks.pick_list(3), "a");
  EXPECT_EQ(r.p.picks.pick_list(-1), "");
  EXPECT_EQ(r.p.picks.size(), 0u);
}

}  // namespace
}  // namespace tw
