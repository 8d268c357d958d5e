/*
 * Runs the message, bell, question and time-formatting calls on the simulated machine and reads
 * back screen rows, attributes, beep counts and the cursor. Table rows that use the screen or
 * keyboard get a fresh UiRig each, because beeps, cursor and the paging count carry over from one
 * call to the next. Keys are queued before the call that reads them, and simulated time moves on
 * explicitly where a test depends on seconds passing.
 */
#include <gtest/gtest.h>

#include "ui_rig.h"

namespace tw {
namespace {

using test::UiRig;

TEST(UiMessages, MessageStandsOnItsOwnLineInHighvideoWithTheBell) {
  UiRig r;
  r.p.con.con_set_attr(0x41);
  // The cursor is left in the middle of row 1, so the message has to start a new line: it lands in
  // row 2 and the cursor ends in row 3.
  r.p.con.con_puts("typed");
  r.p.ui.ui_message("Disk full");
  EXPECT_EQ(r.row(1), "typed");
  EXPECT_EQ(r.row(2), "Disk full");
  EXPECT_EQ(r.attr(1, 2), r.p.settings.highvideo);
  EXPECT_EQ(r.host.beeps, 1);
  EXPECT_EQ(r.p.con.con_get_info().attr, 0x41);  // the attribute in force before
  EXPECT_EQ(r.p.con.con_where_y(), 3);
}

TEST(UiMessages, BellFollowsAudibleAndVisible) {
  const struct {
    uint16_t audible, visible;
    int beeps;
  } cases[] = {{1, 0, 1}, {0, 0, 0}, {0, 1, 0}, {1, 1, 1}};
  for (const auto& c : cases) {
    UiRig r;
    r.p.settings.audible = c.audible;
    r.p.settings.visible = c.visible;
    r.p.con.con_puts("x");
    // A copy taken after the text is written, so that it still holds the old attributes if the
    // bell changes the plane.
    const auto before = r.m.vram.atr;
    int frames_before = r.host.frames;
    r.p.ui.ui_bell();
    EXPECT_EQ(r.host.beeps, c.beeps) << c.audible << c.visible;
    EXPECT_EQ(r.m.vram.atr, before);  // a flash is undone
    if (c.visible) {
      // The attributes end as they began, so only a higher frame count tells a flash from no
      // flash.
      EXPECT_GT(r.host.frames, frames_before);  // the flash reached the screen
    }
  }
}

TEST(UiMessages, YesNoAcceptsOnlyItsKeys) {
  const struct {
    std::string keys;
    bool shift_return;
    int result;
    const char* shown;
    int beeps;
  } cases[] = {
      {"\r", false, 1, "Quit?[Y/N]:Yes", 0},
      {"", true, 1, "Quit?[Y/N]:Yes", 0},  // SHIFT+Return reads as 0
      {"y", false, 1, "Quit?[Y/N]:Yes", 0},
      {"\xDD", false, 1, "Quit?[Y/N]:Yes", 0},  // the kana of the Y key
      {"n", false, 0, "Quit?[Y/N]:No", 0},
      {"\x1B", false, 0, "Quit?[Y/N]:No", 0},
      {" ", false, 0, "Quit?[Y/N]:No", 0},
      {"Q", false, 0, "Quit?[Y/N]:No", 0},
      {"xa1Y", false, 1, "Quit?[Y/N]:Yes", 3},  // other keys only ring the bell
  };
  for (const auto& c : cases) {
    UiRig r;
    r.type(c.keys);
    if (c.shift_return) r.shift_return();
    EXPECT_EQ(r.p.ui.ui_yes_no("Quit?"), c.result) << c.keys;
    EXPECT_EQ(r.row(1), c.shown) << c.keys;
    EXPECT_EQ(r.host.beeps, c.beeps) << c.keys;
    EXPECT_EQ(r.p.con.con_where_y(), 2) << c.keys;
  }
}

TEST(UiMessages, MorePausesOnTheNthCallOnly) {
  UiRig r;
  r.type("n");
  // Zero restarts the count and leaves the queued n unread. Calls 1 to 22 then return 1 without
  // drawing, and call 23 takes the n.
  EXPECT_EQ(r.p.ui.ui_more(0), 1);
  for (int i = 1; i < 23; ++i) {
    ASSERT_EQ(r.p.ui.ui_more(23), 1) << i;
    ASSERT_EQ(r.row(1), "") << i;
  }
  r.on_wait([&] { EXPECT_EQ(r.row(1), "More ?"); });
  EXPECT_EQ(r.p.ui.ui_more(23), 0);  // the 23rd call asks; n stops
  EXPECT_EQ(r.p.con.con_where_x(), 1);  // the listing goes on below the question
  EXPECT_EQ(r.p.con.con_where_y(), 2);
}

TEST(UiMessages, MoreGoesOnWithAnyKeyButTheStopKeys) {
  const struct {
    std::string key;
    int result;
  } cases[] = {{" ", 1}, {"\r", 1}, {"y", 1}, {"N", 0}, {"q", 0}, {"\xD0", 0}, {"\xC0", 0},
               {"\x1B", 0}};
  for (const auto& c : cases) {
    UiRig r;
    r.type(c.key);
    r.p.ui.ui_more(0);
    EXPECT_EQ(r.p.ui.ui_more(1), c.result) << c.key;
    // No key is queued any more, so this call has to return without asking.
    EXPECT_EQ(r.p.ui.ui_more(3), 1);  // the count started again
  }
}

// The sign is put before the magnitude, and whole days drop out: 90000 s is 25 hours and gives
// 01:00:00, while -90061 s is a day plus 3661 s and gives -01:01:01.
TEST(UiMessages, DurationKeepsHoursOfADayAndTheSign) {
  const struct {
    int32_t s;
    const char* text;
  } cases[] = {{-75, "-00:01:15"}, {90000, "01:00:00"}, {0, "00:00:00"},
               {3599, "00:59:59"}, {86399, "23:59:59"}, {-90061, "-01:01:01"}};
  for (const auto& c : cases) EXPECT_EQ(Messages::ui_format_duration(c.s), c.text) << c.s;
}

TEST(UiMessages, DateTimeIsLocalWithTheSixValuesInOrder) {
  UiRig r;
  // POSIX zone strings count westward, so JST-9 is nine hours ahead of UTC.
  r.m.zone = TimeZone::from_tz("JST-9");
  // 2026-12-20 01:00:05 UTC is 10:00:05 in Japan.
  const int64_t t = 1797728405;
  EXPECT_EQ(r.p.ui.ui_format_date_time(t, "%04d/%02d/%02d %02d:%02d:%02d"), "2026/12/20 10:00:05");
  EXPECT_EQ(r.p.ui.ui_format_date_time(t, "%02d%02d%02d"), "20261220");  // the first three only
  r.m.zone = TimeZone::from_tz("GMT0");
  EXPECT_EQ(r.p.ui.ui_format_date_time(t, "%d-%d-%d %d:%d:%d"), "2026-12-20 1:0:5");
}

// An argument of 0 remembers the current second; other arguments return the seconds since then
// minus the argument, without restarting: 4 - 10 = -6, then 13 - 10 = 3 and 13 - 13 = 0.
TEST(UiMessages, TimerCountsFromTheRememberedSecond) {
  UiRig r;
  EXPECT_EQ(r.p.ui.ui_timer(0), 0);
  r.host.advance(4000);
  EXPECT_EQ(r.p.ui.ui_timer(10), -6);  // six seconds still to go
  r.host.advance(9000);
  EXPECT_EQ(r.p.ui.ui_timer(10), 3);
  EXPECT_EQ(r.p.ui.ui_timer(13), 0);
}

}  // namespace
}  // namespace tw
