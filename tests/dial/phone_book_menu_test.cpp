// The phone-book menu: its grid, keys, marks, the cache and the views.
#include "dial/phone_book_menu.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

#include "console/key_codes.h"
#include "core/program.h"
#include "dial/dial_rig.h"
#include "platform/sim/sim_processes.h"

namespace tw {
namespace {

using test::DialRig;

// A cursor key as the console gives it: the prefix, then its code.
std::string pad(uint8_t code) { return {static_cast<char>(keycode::kPrefix), static_cast<char>(code)}; }
const std::string kRight = pad(keycode::kRight);
const std::string kDown = pad(keycode::kDown);
const std::string kUp = pad(keycode::kUp);
const std::string kDel = pad(keycode::kDelete);
const std::string kIns(1, static_cast<char>(PhoneBookMenu::kInsCode));

// n hosts named Host0.. with a comment each.
std::string hosts(int n) {
  std::string t = "Menu title,2400\n\n";
  for (int i = 0; i < n; ++i)
    t += "#id" + std::to_string(i) + "\nHost" + std::to_string(i) + ",2400," + std::to_string(100 + i) +
         "\n;note" + std::to_string(i) + "\n#\n\n";
  return t;
}

// Opens the menu and types keys; gives the screen as it stood once they were
// used up (what look adds, when given). ESC then leaves.
std::string screen_after(DialRig& r, const std::string& keys, const std::function<void()>& look = {}) {
  std::string seen;
  r.on_wait([&] {
    seen = r.screen();
    if (look) look();
  });
  r.type(keys);
  r.type_at(r.m.now_ms() + 1000, "\x1B");
  EXPECT_EQ(r.p.book_menu.menu().entry, -1);
  r.on_wait({});
  return seen;
}

TEST(PhoneBookMenu, GridOfNamesAndCommentsAndTheChosenEntry) {
  DialRig r;
  r.book(hosts(5));
  r.type(std::string(kRight) + kRight + kDown + "\r");  // 0 -> 1 -> 2 -> 4
  EXPECT_EQ(r.p.book_menu.menu().entry, 4);
  // The drawing, as the menu shows it: entries at columns 2 and 42.
  std::string row1, row2, row5, at2, at42;
  screen_after(r, "", [&] {
    row1 = r.row(1);
    row2 = r.row(2);
    row5 = r.row(5);  // three rows of entries in the frame
    at2 = r.text_at(2, 2, 5);
    at42 = r.text_at(42, 2, 5);
  });
  EXPECT_NE(row1.find("Menu title"), std::string::npos) << row1;
  EXPECT_EQ(at2, "Host0") << row2;
  EXPECT_NE(row2.find("note0"), std::string::npos) << row2;
  EXPECT_EQ(at42, "Host1") << row2;
  EXPECT_NE(row5.find(" ←→↑↓ INS,DEL,CLR,SPACE,D,X,I,L,E,N,T,P,HELP,ESC,RETURN "), std::string::npos) << row5;
}

TEST(PhoneBookMenu, MovesWrapAndTheBarIsKept) {
  DialRig r;
  r.book(hosts(5));  // rows: 0 1 / 2 3 / 4
  r.type(std::string(kUp) + "\r");  // from the top row to the bottom of its column
  EXPECT_EQ(r.p.book_menu.menu().entry, 4);
  r.type(std::string(kRight) + "\r");  // after the last back to 0
  EXPECT_EQ(r.p.book_menu.menu().entry, 0);
  r.type(std::string(kRight) + kUp + "\r");  // column 2 has no bottom cell: one row higher
  EXPECT_EQ(r.p.book_menu.menu().entry, 3);
  r.esc();
  EXPECT_EQ(r.p.book_menu.menu().entry, -1);
  r.type("\r");  // the bar stayed where it was
  EXPECT_EQ(r.p.book_menu.menu().entry, 3);
}

TEST(PhoneBookMenu, MarksWithStepsDeleteAndClear) {
  DialRig r;
  r.book(hosts(5));
  uint8_t blink_of_0 = 0, blink_of_3 = 0;
  // 3 marks 0 and moves to 3; INS marks 3 and moves 3 on, past the end to 0;
  // INS marks 0 again and moves to 3; DEL unmarks 3.
  screen_after(r, std::string("3") + kIns + kIns + kDel, [&] {
    blink_of_0 = r.attr(2, 2) & 0x02;
    blink_of_3 = r.attr(42, 3) & 0x02;
  });
  std::vector<int> marked;
  for (const DialRecord* rec : r.p.book_menu.list.in_order()) marked.push_back(rec->index);
  EXPECT_EQ(marked, (std::vector<int>{0, 0}));
  EXPECT_EQ(r.p.book_menu.step, 3);
  EXPECT_NE(blink_of_0, 0);
  EXPECT_EQ(blink_of_3, 0);
  screen_after(r, "\xFF\x19");  // CLR
  EXPECT_TRUE(r.p.book_menu.list.empty());
}

TEST(PhoneBookMenu, CacheIsReusedUntilThePhoneBookChanges) {
  DialRig r;
  r.book(hosts(3));
  ASSERT_NE(screen_after(r, "").find("Host0"), std::string::npos);
  // The same size and time: the menu is drawn from what it kept.
  struct stat st{};
  ::stat((r.dir / "QXV.DAT").c_str(), &st);
  std::string same = hosts(3);
  same.replace(same.find("Host0"), 5, "Xost0");
  r.book(same);
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(AT_FDCWD, (r.dir / "QXV.DAT").c_str(), times, 0);
  EXPECT_NE(screen_after(r, "").find("Host0"), std::string::npos);
  // Edited: read afresh.
  r.book(hosts(3) + "\nNew,2400,1\n");
  const std::string fresh = screen_after(r, "");
  EXPECT_NE(fresh.find("New"), std::string::npos) << fresh;
  // The comment switch changed: read afresh too.
  r.p.settings.comment = 0;
  EXPECT_EQ(screen_after(r, "").find("note0"), std::string::npos);
}

TEST(PhoneBookMenu, CommentSwitchDecidesColumnsAndHowMany) {
  DialRig r;
  r.book(hosts(100));
  std::string rows = screen_after(r, "");
  EXPECT_NE(rows.find("Host45"), std::string::npos);
  EXPECT_EQ(rows.find("Host46"), std::string::npos);
  r.p.settings.comment = 0;
  rows = screen_after(r, "");
  EXPECT_NE(rows.find("Host91"), std::string::npos) << rows;
  EXPECT_EQ(rows.find("Host92"), std::string::npos);
  EXPECT_EQ(rows.find("note1"), std::string::npos);
}

TEST(PhoneBookMenu, TwentyRowsHoldFewerEntries) {
  // The rows between the frame's edges hold the entries; none is offered
  // below the screen's last row.
  struct Case {
    bool comment;
    int most;
  };
  for (const Case c : {Case{true, 36}, Case{false, 72}}) {
    DialRig r;
    r.p.con.con_set_mode(1);
    r.p.settings.lines = 20;
    r.p.settings.comment = c.comment;
    r.book(hosts(100));
    const std::string last = "Host" + std::to_string(c.most - 1);
    const std::string rows = screen_after(r, "");
    EXPECT_NE(rows.find(last + " "), std::string::npos) << rows;
    EXPECT_EQ(rows.find("Host" + std::to_string(c.most) + " "), std::string::npos) << rows;
    r.type(std::string("\xFF\x13") + "\r");  // left from the first: the last one
    EXPECT_EQ(r.p.book_menu.menu().entry, c.most - 1);
    // The frame's lower edge, with the keys, is the screen's last row.
    std::string bottom;
    screen_after(r, "", [&] { bottom = r.row(20); });
    EXPECT_NE(bottom.find("INS,DEL,CLR"), std::string::npos) << bottom;
  }
}

TEST(PhoneBookMenu, AListEntryThatIsGoneLeavesTheSettingsAndGoesNoFurther) {
  // Hosts 0 and 2 were marked, then host 2 went from the file. Whoever fills
  // the list (D, a dial in the background, X) finds it gone, says so, puts
  // back what the load before it changed and goes no further.
  enum class Way { kDKey, kBackgroundDial, kXKey };
  for (const Way way : {Way::kDKey, Way::kBackgroundDial, Way::kXKey}) {
    SCOPED_TRACE(static_cast<int>(way));
    DialRig r;
    SimProcesses procs{r.host};
    r.m.use_processes(procs);
    r.line.set_device_path("/dev/ttyS0");
    r.p.settings.dialcmd = "DT";
    r.p.settings.speed = 1200;
    r.book("T\n\nHost0,9600,401\n#\nset dialcmd=DP\n\nHost1,2400,402\n#\n");
    r.p.book_menu.list.add(0);
    r.p.book_menu.list.add(2);
    std::string seen;
    r.on_wait([&] { seen += r.screen(); });
    if (way == Way::kBackgroundDial) {
      r.line.expect("ATZ\r").reply("ATZ\r\r\nOK\r\n");
      r.p.dialer.dial(MenuChoice{0, MenuChoice::Then::kBackground});
      seen += r.screen();
      r.p.settings.speed = 1200;  // the dial's own load of host 0 counts
    } else {
      r.type(way == Way::kDKey ? "D" : "X");
      r.type_at(r.m.now_ms() + 1000, "\x1B");
      EXPECT_FALSE(r.p.book_menu.menu().chosen());  // the menu stayed until ESC
    }
    EXPECT_NE(seen.find("電話帳にエントリ 2 がありません"), std::string::npos) << seen;
    EXPECT_FALSE(r.p.bg_redial.active());
    EXPECT_EQ(r.p.settings.dialcmd, "DT");
    EXPECT_EQ(r.p.settings.speed, 1200);
    EXPECT_TRUE(procs.requests.empty());
    EXPECT_EQ(r.p.state.quit_flag, 0);
    EXPECT_EQ(r.p.book.file(), nullptr);
    // Nothing was dialled with what an unfilled record holds.
    r.m.delay_ms(10000);
    EXPECT_EQ(r.line.sent().find("AT401"), std::string::npos) << r.line.sent();
  }
}

TEST(PhoneBookMenu, StampAndNumberViews) {
  DialRig r;
  r.book("T\n\nHost,2400,0120-1 0120-2\n;Host comment       - 2026/12/20 13:05  more\n#\n");
  std::string seen;
  r.on_wait([&] { seen += r.row(2) + "\n"; });
  r.type_at(1000, "T");
  r.type_at(2000, "P");
  r.type_at(3000, "P");
  r.type_at(4000, "\x1B");
  r.p.book_menu.menu();
  EXPECT_NE(seen.find("Host comment"), std::string::npos) << seen;
  EXPECT_NE(seen.find("- 2026/12/20 13:05"), std::string::npos) << seen;
  EXPECT_NE(seen.find("0120-1 0120-2"), std::string::npos) << seen;
}

TEST(PhoneBookMenu, BbsIdPromptFillsTheList) {
  DialRig r;
  r.book(hosts(4));
  r.type("\tid2,id3\r");  // all found: the menu is left to dial the list
  EXPECT_GE(r.p.book_menu.menu().entry, 0);
  std::vector<int> marked;
  for (const DialRecord* rec : r.p.book_menu.list.in_order()) marked.push_back(rec->index);
  EXPECT_EQ(marked, (std::vector<int>{2, 3}));
  r.type("\tnosuch\r\x1B");  // not found: the menu stays open
  EXPECT_EQ(r.p.book_menu.menu().entry, -1);
  EXPECT_EQ(r.p.book_menu.list.size(), 2u);
}

TEST(PhoneBookMenu, EditRequestGivesTheLineNumber) {
  DialRig r;
  r.book(hosts(3));  // Host1's header is line 9
  r.type(std::string(kRight) + "E");
  const MenuChoice c = r.p.book_menu.menu();
  EXPECT_EQ(c.entry, 9);
  EXPECT_EQ(c.then, MenuChoice::Then::kEdit);
}

TEST(PhoneBookMenu, MissingPhoneBookReturnsAtOnce) {
  DialRig r;
  EXPECT_EQ(r.p.book_menu.menu().entry, -1);
  EXPECT_NE(r.screen().find("電話帳ファイル QXV.DAT がありません"), std::string::npos);
}

}  // namespace
}  // namespace tw
