#include "core/command_menu.h"

#include <gtest/gtest.h>

#include "core/banner.h"
#include "platform/encoding.h"
#include "platform/sim/sim_line.h"
#include "support/program_rig.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

// The feature line as the screen shows it (the trailing blank is not seen).
constexpr const char* kFeatures = "ASM QXVDBG VT100 SCRL RESUME DIAL EMS";

struct MenuRig : ProgramRig {
  test::TempDir dir;  // where the L key's log goes
  MenuRig() {
    m.files.set_root(dir.path());
    m.files.set_current_dir(dir.path());
    p.con.con_set_window(1, 24);
    // A terminal screen to come back to: every row different, one coloured.
    for (int row = 1; row <= 24; ++row) {
      p.con.con_goto(1, row);
      if (row == 3) p.con.con_set_attr(0x45);
      p.con.con_printf("terminal row %d", row);
      if (row == 3) p.con.con_normal_attr();
    }
    p.con.con_goto(7, 20);
  }
  std::vector<std::string> text() {
    std::vector<std::string> v;
    for (int r = 0; r < 25; ++r) v.push_back(screen_row(m.vram, r));
    return v;
  }
  std::vector<std::vector<uint8_t>> attrs() {
    std::vector<std::vector<uint8_t>> v;
    for (int r = 0; r < 25; ++r) v.push_back(screen_attrs(m.vram, r));
    return v;
  }
  // Shows the menu window as the last run left it, then swaps it out again.
  std::vector<std::string> window_rows() {
    p.menu.menu_window(1);
    std::vector<std::string> v;
    for (int r = 0; r < 12; ++r) v.push_back(screen_row(m.vram, r));
    p.menu.menu_window(0);
    return v;
  }
};

// A menu with the simulated line plugged in and the port set up.
struct LineMenuRig : MenuRig {
  SimLine& line = attach_sim_line(m);
  explicit LineMenuRig(bool carrier) {
    m.work.fkey_line = 0;  // the bottom row is the program's, as with sw1 ON
    line.set_carrier(carrier);
    p.serial.rs_setup();
    p.settings.novice = 0;
  }
  bool dtr_dropped() const {
    for (const auto& c : line.dtr_log()) {
      if (!c.on) return true;
    }
    return false;
  }
};

TEST(MenuWindow, OpensOverTheTopTwelveRowsWithTheStatusBar) {
  MenuRig r;
  r.p.menu.menu_window(1);
  EXPECT_TRUE(r.p.menu.window_shown());
  for (int row = 0; row < 11; ++row) EXPECT_EQ(screen_row(r.m.vram, row), "") << row;
  // Status bar: no access text, no unrecognised sequences, SJIS both ways.
  EXPECT_EQ(screen_row(r.m.vram, 11), std::string(75, ' ') + "[SS]");
  EXPECT_EQ(screen_attrs(r.m.vram, 11)[40], 0xA1 | 0x04);  // lowvideo, reversed
  EXPECT_EQ(screen_row(r.m.vram, 12), "terminal row 13");
  EXPECT_EQ(r.m.work.fkey_line, 0);
  EXPECT_EQ(r.p.con.con_window_bottom(), 11);
  r.p.menu.menu_window(0);
}

TEST(MenuWindow, StatusBarMarksUnrecognisedSequencesAndShowsTheCodes) {
  MenuRig r;
  for (char c : std::string("\x1B#8Q")) r.p.pump.rx_line_byte(static_cast<uint8_t>(c));
  ASSERT_GT(r.p.vt.unrecognised().size(), 0);
  r.p.set_commands.set("skanji=jis", 1);
  r.p.set_commands.set("rkanji=euc", 1);
  r.p.menu.menu_window(1);
  EXPECT_EQ(screen_row(r.m.vram, 11), std::string(74, ' ') + "*[JE]");
  r.p.menu.menu_window(0);
}

TEST(MenuWindow, ClosingBringsTheTerminalRowsAndCursorBackExactly) {
  MenuRig r;
  const auto text = r.text();
  const auto attrs = r.attrs();
  r.host.type("?\x1B");
  r.p.menu.command_menu(1);
  EXPECT_FALSE(r.p.menu.window_shown());
  EXPECT_EQ(r.text(), text);
  EXPECT_EQ(r.attrs(), attrs);
  EXPECT_EQ(r.p.con.con_where_x(), 7);
  EXPECT_EQ(r.p.con.con_where_y(), 20);
  EXPECT_EQ(r.p.con.con_window_bottom(), 24);
  EXPECT_EQ(r.m.work.fkey_line, 0);  // sw1 ON: the program draws its own labels
}

TEST(MenuWindow, KeepsTheMenuScreenAndCursorBetweenShowings) {
  MenuRig r;
  r.p.settings.novice = 0;
  r.host.type("Z\x1B");
  r.p.menu.command_menu(1);
  r.host.type("\x1B");
  r.p.menu.command_menu(1);
  const auto rows = r.window_rows();
  EXPECT_EQ(rows[0] + "\n", kBanner);  // the banner and system information of the first showing only
  EXPECT_EQ(rows[1].rfind("coreleft = ", 0), 0u);
  EXPECT_EQ(rows[2], kFeatures);
  EXPECT_EQ(rows[3], "*Z");
  EXPECT_EQ(rows[4], "*");  // ESC is not echoed
  EXPECT_EQ(rows[5], "*");  // the second showing goes on where the first ended
  EXPECT_EQ(rows[6], "");
}
TEST(CommandMenu, IShowsTheBannerAndSystemInformation) {
  MenuRig r;
  r.p.settings.novice = 0;
  r.host.type("I\x1B");
  r.p.menu.command_menu(1);
  const auto rows = r.window_rows();
  EXPECT_EQ(rows[3], "*I");
  EXPECT_EQ(rows[4] + "\n", kBanner);
  EXPECT_EQ(rows[5].rfind("coreleft = 65535byte(65535min), farcoreleft = ", 0), 0u) << rows[5];
  EXPECT_EQ(rows[6], kFeatures);
  EXPECT_EQ(rows[7], "*");
}
TEST(CommandMenu, ShownInNoviceModeWithTheHelpAndPrompt) {
  MenuRig r;
  r.host.type("\x1B");
  r.p.menu.command_menu(1);
  // Banner, system information, nine help lines and the prompt overfill the
  // eleven rows: the help and the prompt stay.
  const auto rows = r.window_rows();
  EXPECT_EQ(rows[0], utf8(sjis("A:uto .... 自動ログイン [f.1]       E:ditor .. エディタ [f.4]")));
  EXPECT_EQ(rows[5], utf8(sjis("D:os ..... ＭＳ−ＤＯＳ [S-f.4]     0: ....... 画面消去")));
  EXPECT_EQ(rows[8], utf8(sjis("Q:uit .... ＱＸを終わる         [ESC]: ....... 通信画面に戻る")));
  EXPECT_EQ(rows[9], "*");
  EXPECT_EQ(rows[10], "");
}
TEST(CommandMenu, WhichKeysLeaveTheWindowOpen) {
  // Each key is followed by ESC: a key that leaves the window open lets the
  // menu read that ESC; a key that closes it returns with the ESC unread.
  const struct {
    std::string keys;
    bool stays_open;
  } cases[] = {
      {"B\x1B", true},  // batch prompt, ended by ESC
      {"D\x1B", true},   {"E\x1B", true},  {"H", true},     {"I", true},
      {"L", true},       {"\xFE", true},   {"M\x1B", true},     {"On", true},  // hang up? no
      {"?", true},       {"@", true},      {"\x08", true},  {"\xFF", true},
      {"X", true},       {"R", true},      {"Z", true},
      {"C\x1B", true},   {"T\x1B", true},  {"T\r", true},  // prompts given up or left empty
      {"Oy", false},     {"Q", false},     {"\x11", false}, {"+", false},
      {"0", false},      {"1\x1B", false},  // line mode ended by ESC
      {"\x1B", false},
  };
  for (const auto& c : cases) {
    MenuRig r;
    r.p.settings.novice = 0;
    r.p.settings.disconnect = 0;  // Q would empty the keyboard buffer
    r.host.type(c.keys + "\x1B");
    r.p.menu.command_menu(1);
    EXPECT_FALSE(r.p.menu.window_shown());
    EXPECT_EQ(r.m.keyboard.has_key(), !c.stays_open) << testing::PrintToString(c.keys);
  }
}

TEST(CommandMenu, NotShownRunsOneTypedAheadCommandWithoutDrawing) {
  MenuRig r;
  const auto text = r.text();
  r.p.con.con_stuff_keys("\xFF\x08");
  r.p.menu.command_menu(0);
  EXPECT_FALSE(r.p.menu.window_shown());
  EXPECT_EQ(r.text(), text);  // nothing drawn
  EXPECT_EQ(r.p.con.con_peek_stuffed(), 0x08);  // one command per call
  r.p.menu.command_menu(0);
  EXPECT_EQ(r.p.settings.lines, 20);
  EXPECT_EQ(r.p.con.con_peek_stuffed(), 0);
}
TEST(CommandMenu, BatchFromATypedAheadKeyOpensTheWindowOnlyForThePrompt) {
  MenuRig r;
  const auto text = r.text();
  r.p.con.con_stuff_keys("B");
  r.host.type("\x1B");
  r.p.menu.command_menu(0);
  EXPECT_FALSE(r.p.menu.window_shown());
  EXPECT_EQ(r.text(), text);
  EXPECT_EQ(r.window_rows()[0], "batch>");
}

TEST(CommandMenu, BackspaceTogglesBetweenTwentyAndTwentyFiveRows) {
  MenuRig r;
  r.host.type("\x08\x1B");
  r.p.menu.command_menu(1);
  EXPECT_EQ(r.p.settings.lines, 20);
  EXPECT_EQ(r.m.crt.rows(), 20);
  // The terminal's cursor (row 20) comes back inside the shorter window, the
  // rows above it moved up with it.
  EXPECT_EQ(r.p.con.con_where_x(), 7);
  EXPECT_EQ(r.p.con.con_where_y(), 19);
  EXPECT_EQ(screen_row(r.m.vram, 18), "terminal row 20");
  EXPECT_EQ(screen_row(r.m.vram, 0), "terminal row 2");
  r.host.type("\x08\x1B");
  r.p.menu.command_menu(1);
  EXPECT_EQ(r.p.settings.lines, 25);
  EXPECT_EQ(r.m.crt.rows(), 25);
}

TEST(CommandMenu, KeysWithoutACommandPrintTheMenuLineInNoviceMode) {
  const std::string menu_line =
      "A:uto, B:atch, C:all, D:os, E:ditor, H:elp, I:nfo, L:og, M:acro, O:nhook, Q:uit,R:b, T:ext, "
      "X:file, 0:clrscr, 1:ledit, +:break, ?:menu,       [ESC]:main window.";
  for (const char* key : {"x", "R"}) {
    MenuRig r;
    r.host.type(std::string(key) + "\x1B");
    r.p.menu.command_menu(1);
    const auto rows = r.window_rows();
    // The line has no newline of its own: the next prompt follows it.
    EXPECT_EQ(rows[6], std::string("*") + key);
    EXPECT_EQ(rows[7], menu_line.substr(0, 80));
    EXPECT_EQ(rows[8], menu_line.substr(80));
    EXPECT_EQ(rows[9], "*");
  }
  MenuRig quiet;
  quiet.p.settings.novice = 0;
  quiet.host.type("X\x1B");
  quiet.p.menu.command_menu(1);
  const auto rows = quiet.window_rows();
  EXPECT_EQ(rows[3], "*X");
  EXPECT_EQ(rows[4], "*");  // nothing printed between the two prompts
}

TEST(CommandMenu, QuitWithoutCarrierAsksNothing) {
  const struct {
    bool disconnect;
    bool keys_left;  // with disconnect ON the keyboard buffer is emptied
  } cases[] = {{true, false}, {false, true}};
  for (const auto& c : cases) {
    MenuRig r;
    r.p.settings.novice = 0;
    r.p.settings.disconnect = c.disconnect;
    r.host.type("Qzz");
    r.p.menu.command_menu(1);
    EXPECT_EQ(r.p.state.quit_flag, 1);
    EXPECT_FALSE(r.p.menu.window_shown());
    EXPECT_EQ(r.m.keyboard.has_key(), c.keys_left);
    const auto rows = r.window_rows();
    EXPECT_EQ(rows[3], "*Q");  // after the banner and system information; no question follows
    EXPECT_EQ(rows[4], "");
  }
}

TEST(CommandMenu, QuitWithCarrierAsksOnlyWithDisconnectOn) {
  const struct {
    bool disconnect;
    const char* keys;
    int quit;
    bool asked;
    bool dtr_dropped;
  } cases[] = {
      {true, "Qy", 1, true, true},
      {true, "Qn\x1B", 0, true, false},
      {false, "Q", 1, false, false},  // the line and the log are left as they are
  };
  for (const auto& c : cases) {
    LineMenuRig r(true);
    r.p.settings.disconnect = c.disconnect;
    r.host.type(c.keys);
    r.p.menu.command_menu(1);
    EXPECT_EQ(r.p.state.quit_flag, c.quit) << c.keys;
    EXPECT_EQ(r.dtr_dropped(), c.dtr_dropped) << c.keys;
    const std::string question = utf8(sjis("終了してもいいですか ? [Y/N]:"));
    EXPECT_EQ(r.window_rows()[4].find(question) != std::string::npos, c.asked) << c.keys;
  }
}

TEST(CommandMenu, QuitAnsweredYesDropsDtrAndWaitsBeforeTheEnd) {
  LineMenuRig r(true);
  const int64_t t0 = r.m.now_ms();
  r.host.type("Qy");
  r.p.menu.command_menu(1);
  EXPECT_FALSE(r.line.dtr());
  EXPECT_GE(r.m.now_ms() - t0, CommandMenu::kHangUpPauseMs);
}

TEST(CommandMenu, CtrlQQuitsAtOnceKeepingAConnectedLineUp) {
  const struct {
    bool carrier;
    bool dtr;
    bool rts;
  } cases[] = {{true, true, false}, {false, false, false}};  // DTR off drops RTS too
  for (const auto& c : cases) {
    LineMenuRig r(c.carrier);
    r.host.type("\x11");
    r.p.menu.command_menu(1);
    EXPECT_EQ(r.p.state.quit_flag, 1);
    EXPECT_EQ(r.m.serial.dtr(), c.dtr) << c.carrier;
    EXPECT_EQ(r.line.rts(), c.rts) << c.carrier;
  }
}

TEST(CommandMenu, OnHookAnsweredYesDropsDtrForASecond) {
  LineMenuRig r(true);
  const int64_t t0 = r.m.now_ms();
  r.host.type("Oy");
  r.p.menu.command_menu(1);
  EXPECT_FALSE(r.p.menu.window_shown());
  ASSERT_GE(r.line.dtr_log().size(), 2u);
  const auto& log = r.line.dtr_log();
  const auto off = log[log.size() - 2], on = log.back();
  EXPECT_FALSE(off.on);
  EXPECT_LE(off.at_ms - t0, SerialChips::kDtrDropMs);
  EXPECT_TRUE(on.on);
  EXPECT_EQ(on.at_ms - t0, CommandMenu::kHangUpPauseMs);
  // With the carrier present there is no notice before the question.
  EXPECT_EQ(r.window_rows()[2].find(utf8(sjis("既にキャリア断です"))), std::string::npos);
}

TEST(CommandMenu, PlusSendsABreakAndClosesTheWindow) {
  LineMenuRig r(true);
  r.host.type("+");
  r.p.menu.command_menu(1);
  EXPECT_FALSE(r.p.menu.window_shown());
  ASSERT_EQ(r.line.break_log().size(), 2u);
  EXPECT_EQ(r.line.break_log()[1].at_ms - r.line.break_log()[0].at_ms, CommandMenu::kBreakMs);
}

TEST(CommandMenu, OnHookTellsTheCarrierIsGoneAndStillAsks) {
  MenuRig r;
  r.p.settings.novice = 0;
  r.host.type("On\x1B");
  r.p.menu.command_menu(1);
  const auto rows = r.window_rows();
  EXPECT_EQ(rows[3], "*O");
  EXPECT_EQ(rows[4], "");
  EXPECT_EQ(rows[5], utf8(sjis("既にキャリア断です")));
  EXPECT_EQ(rows[6], utf8(sjis("回線を切断してもいいですか ? [Y/N]:No")));  // its own line, from column 1
}

TEST(CommandMenu, BatchAbortIsClearedAtEveryPass) {
  MenuRig r;
  r.p.batch.batch_abort = true;
  r.host.type("\x1B");
  r.p.menu.command_menu(1);
  EXPECT_FALSE(r.p.batch.batch_abort);
}

TEST(BatchList, WithoutTheDefaultBatchFileOnlyTheMessage) {
  MenuRig r;
  test::TempDir dir;
  r.m.files.set_root(dir.path());
  r.m.files.set_current_dir(dir.path());
  r.p.menu.menu_window(1);
  r.p.menu.batch_list();
  EXPECT_EQ(screen_row(r.m.vram, 0), utf8(sjis("バッチファイル[QX.BCH]が見つかりません")));
  EXPECT_EQ(r.p.con.con_peek_stuffed(), 0);
  r.p.menu.menu_window(0);
}

TEST(CommandMenu, AtSendsTheRestOfAMacroToTheLineWithoutTheWindow) {
  LineMenuRig r(true);
  const auto text = r.text();
  r.p.con.con_stuff_keys("@ATDT123\r");
  r.p.menu.command_menu(0);
  r.m.delay_ms(100);
  EXPECT_EQ(r.line.sent(), "ATDT123\r");
  EXPECT_EQ(r.p.con.con_peek_stuffed(), 0);
  EXPECT_EQ(r.text(), text);
  // Typed at the shown menu, the key sends nothing.
  r.host.type("@\x1B");
  r.p.menu.command_menu(1);
  r.m.delay_ms(100);
  EXPECT_EQ(r.line.sent(), "ATDT123\r");
}

TEST(CommandMenu, OneWithShiftSendsAnEditedLineWithoutLineEnd) {
  LineMenuRig r(true);
  KeyEvent one;  // the menu's 1 with SHIFT held (as SHIFT+INS gives it)
  one.scan = scan::kDigit1;
  one.shift = shiftbit::kShift;
  one.bytes = "1";
  r.host.key(one);
  r.host.type("hello\r", 1000);
  r.p.menu.command_menu(1);
  r.m.delay_ms(100);
  EXPECT_EQ(r.line.sent(), "hello") << screen_text(r.m.vram);
}

TEST(CommandMenu, LineModeSendsEachLineWithTheLineEndUntilEsc) {
  LineMenuRig r(true);
  r.p.set_commands.set("txterm=crlf", 1);
  // Keys come after the line has been sent: a send polls the keyboard.
  r.host.type("1");
  r.host.type("one\r", 1000);
  r.host.type("two\r", 2000);
  r.host.type("\x1B", 3000);
  r.p.menu.command_menu(1);
  r.m.delay_ms(100);
  EXPECT_EQ(r.line.sent(), "one\r\ntwo\r\n");
  EXPECT_FALSE(r.p.menu.window_shown());
}

TEST(BatchList, OffersTheLabelsAndTypesTheChosenNameAhead) {
  MenuRig r;
  test::TempDir dir;
  dir.file("QX.BCH", "#logon\r\nsendln x\r\n# note\n#2nd(x)\n#zmodem,x\n;#no\n#\n");
  r.m.files.set_root(dir.path());
  r.m.files.set_current_dir(dir.path());
  r.p.menu.menu_window(1);
  r.host.type("\x18\r");  // down to the second label, Return
  r.p.menu.batch_list();
  std::string typed;
  while (r.p.con.con_peek_stuffed() != 0) typed += static_cast<char>(r.p.con.con_read_command_key());
  EXPECT_EQ(typed, "2nd");
  EXPECT_EQ(r.p.picks.size(), 0u);  // the list is freed
  // The new line after the list scrolled the heading out.
  EXPECT_EQ(screen_row(r.m.vram, 0), " logon");
  EXPECT_EQ(screen_row(r.m.vram, 1), " 2nd(x)");
  EXPECT_EQ(screen_row(r.m.vram, 2), " zmodem,x");
  EXPECT_EQ(screen_row(r.m.vram, 3), "");
  r.p.menu.menu_window(0);
}

TEST(BatchList, ReadsTheLabelsAsTheBatchLoaderDoes) {
  // UTF-8 files under QXFILES=UTF8 and Shift-JIS ones otherwise give the same
  // labels; the rest of an over-long line is no label of its own.
  const std::string long_line = "#a" + std::string(253, 'x') + "#fake\n";
  struct Case {
    const char* name;
    std::string file;
    bool utf8;
  };
  const Case cases[] = {
      {"UTF-8", "#ログイン\n" + long_line + "#zmodem\n", true},
      {"Shift-JIS", sjis("#ログイン\r\n") + long_line + "#zmodem\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRig r;
    test::TempDir dir;
    dir.file("QX.BCH", c.file);
    r.m.files.set_root(dir.path());
    r.m.files.set_current_dir(dir.path());
    r.p.state.utf8_files = c.utf8;
    r.p.menu.menu_window(1);
    r.host.type("\r");
    r.p.menu.batch_list();
    while (r.p.con.con_peek_stuffed() != 0) r.p.con.con_read_command_key();
    EXPECT_EQ(screen_row(r.m.vram, 0), " ログイン");
    EXPECT_EQ(screen_row(r.m.vram, 1).substr(0, 4), " axx");
    EXPECT_EQ(screen_row(r.m.vram, 2), " zmodem");
    r.p.menu.menu_window(0);
  }
}

TEST(CommandMenu, CallChosenFromTheLabelListRunsThatBatch) {
  MenuRig r;
  test::TempDir dir;
  dir.file("QX.BCH", "#logon\nset speed=1200\n#second\nset speed=300\n");
  r.m.files.set_root(dir.path());
  r.m.files.set_current_dir(dir.path());
  r.p.settings.novice = 0;
  r.p.settings.verbose = 0;  // no status-line frame around the batch
  r.host.type("C\r");      // the Call prompt answered with an empty line: the list
  r.host.type("\x18\r");  // the second label
  r.host.type("\r");       // the Call prompt again, holding its name: called
  r.p.menu.command_menu(1);
  EXPECT_EQ(r.p.settings.speed, 300u);
  EXPECT_FALSE(r.p.menu.window_shown());  // a name closes the window
  EXPECT_FALSE(r.m.keyboard.has_key());
}

TEST(BatchPrompt, TypedLinesGoToTheDispatcherUntilEsc) {
  MenuRig r;
  r.host.type("B");
  r.host.type("ssw novice=off\r");
  r.host.type("SET SPEED=1200 ; a comment\r");
  r.host.type("   \r");
  r.host.type("abort\r");
  r.host.type("\x1B\x1B");
  r.p.menu.command_menu(1);
  EXPECT_EQ(r.p.settings.speed, 1200u);
  EXPECT_EQ(r.p.settings.novice, 0);
  EXPECT_FALSE(r.p.batch.batch_abort);
  EXPECT_FALSE(r.m.keyboard.has_key());
}

TEST(BatchPrompt, LinesFromPendingMacroKeysCountAsFromABatch) {
  MenuRig r;
  // novice is ON, but a line typed by a macro does not list the settings.
  r.p.con.con_stuff_keys("B" "set speed=300\r" "abort\r");
  r.host.type("\x1B");
  r.p.menu.command_menu(0);
  EXPECT_EQ(r.p.settings.speed, 300u);
  EXPECT_FALSE(r.p.batch.batch_abort);  // cleared after the line
  const auto rows = r.window_rows();
  EXPECT_EQ(rows[0], "batch>set speed=300");
  EXPECT_EQ(rows[1], "batch>abort");
  EXPECT_EQ(rows[2], "batch>");
}

}  // namespace
}  // namespace tw
