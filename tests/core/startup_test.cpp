#include "core/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/banner.h"
#include "platform/encoding.h"
#include "platform/sim/sim_line.h"
#include "support/program_rig.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

// 2026-12-20 10:00:00 in Japan, the zone of a machine without TZ.
constexpr int64_t kTenOClockMs = SimHost::kDefaultEpochMs;

// What a terminal shows of plain text: each CR goes back to the column 1
// of its line, what follows overwrites; trailing blanks do not count.
std::vector<std::string> terminal_lines(std::string_view out) {
  // Starts with one empty line, and each newline adds another, so text that ends in a newline
  // yields an empty last element: "Good bye..\n" gives two.
  std::vector<std::string> lines{""};
  size_t col = 0;
  for (char c : out) {
    if (c == '\r') {
      col = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      col = 0;
    } else {
      std::string& l = lines.back();
      // The column never runs past the end of the line by more than one, so this grows the line by
      // a single cell; after a carriage return the old cells are overwritten instead.
      if (l.size() <= col) l.resize(col + 1, ' ');
      l[col++] = c;
    }
  }
  // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // line is erased.
  for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  return lines;
}

// Gives each test a disk of its own: the files of the simulated machine live in a temporary
// directory, which is both its root and its current directory.
struct Rig : ProgramRig {
  test::TempDir t;
  Rig() {
    m.files.set_root(t.path());
    m.files.set_current_dir(t.path());
  }
};

TEST(SleepUntil, TwentySecondsOfVirtualTimePassInTheIdlePoll) {
  Rig r;
  // The clock stands at 10:00:40, so 10:01 is 20 seconds away.
  r.host.set_epoch_ms(kTenOClockMs + 40 * 1000);
  const int64_t t0 = r.m.now_ms();
  r.p.startup.sleep_until("10:01");
  EXPECT_GE(r.m.now_ms() - t0, 20000);
  EXPECT_LT(r.m.now_ms() - t0, 21000);
  EXPECT_EQ(r.p.state.exit_code, -1);  // the program goes on
  const std::string& out = r.host.plain;
  // rfind with position 0 can match only at the very start, so this is a prefix test: the first
  // output is a sleep line that already carries the current second.
  EXPECT_EQ(out.rfind("\rZzz.. I'm sleeping (until 10:01). Now 10:00:40. Zzz...", 0), 0u);
  EXPECT_NE(out.find("Now 10:00:59. Zzz..."), std::string::npos);
  // One line a second, then the carriage return that ends the sleep.
  size_t lines = 0;
  // Counts only returns followed by a sleep line; the last return, which ends the sleep, has no
  // such text after it and is left out.
  for (size_t at = out.find("\rZzz.."); at != std::string::npos; at = out.find("\rZzz..", at + 1)) ++lines;
  EXPECT_EQ(lines, 21u);  // 10:00:40 to 10:01:00
  // The sleep line is blanked before the program takes the screen.
  EXPECT_EQ(terminal_lines(out), std::vector<std::string>{""});
  EXPECT_TRUE(r.m.crt.cursor_shown);
}

TEST(SleepUntil, SeparatorsAndATimeAlreadyReached) {
  const struct {
    const char* text;
    int64_t epoch_ms;
    // Whole seconds, rounded up from the virtual milliseconds that passed.
    int64_t waited_s;
  } cases[] = {
      {"10/00", kTenOClockMs, 0},           // reached at the first look
      {"10-01", kTenOClockMs + 59000, 1},
      {"9:59", kTenOClockMs + 23 * 3600 * 1000 + 58 * 60 * 1000, 60},  // tomorrow's 09:59
  };
  // The third case starts 23 h 58 min after 10:00, at 09:58 on the next day, so 9:59 is 60 seconds
  // off. The first two show that / and - separate hours and minutes as well as a colon.
  for (const auto& c : cases) {
    Rig r;
    r.host.set_epoch_ms(c.epoch_ms);
    const int64_t t0 = r.m.now_ms();
    r.p.startup.sleep_until(c.text);
    // Adding 999 before the division rounds up: only a wait of exactly 0 ms gives 0, while 1 to
    // 1000 ms give 1. A sleep that ran even 1 ms over its full second would fail.
    EXPECT_EQ((r.m.now_ms() - t0 + 999) / 1000, c.waited_s) << c.text;
  }
}

// The target 04:00 is 18 hours ahead of the 10:00 start, so only the blank typed at 5000 ms can
// end this sleep.
TEST(SleepUntil, AKeyEndsTheProgramAtOnceWithGoodBye) {
  Rig r;
  int rs_closes = 0;
  // The counter stands in for the real close, to show that leaving through the key closes the line
  // exactly once.
  r.p.startup.steps.rs_close = [&] { ++rs_closes; };
  r.host.type(" ", 5000);
  r.p.startup.sleep_until("04:00");
  EXPECT_EQ(r.m.now_ms(), 5000);
  EXPECT_EQ(r.p.state.exit_code, 0);
  const std::string& out = r.host.plain;
  // Everything from the last carriage return on is compared, so nothing may be printed after the
  // farewell.
  EXPECT_EQ(out.substr(out.rfind('\r')), "\rGood bye..\n");
  // "Good bye.." is shorter than the sleep line it overwrites; the rest of that line has to be
  // blanked first or its tail would still show here.
  EXPECT_EQ(terminal_lines(out), (std::vector<std::string>{"Good bye..", ""}));  // no tail of the sleep line
  EXPECT_NE(out.find("Now 10:00:04. Zzz..."), std::string::npos);
  EXPECT_EQ(rs_closes, 1);
  EXPECT_TRUE(r.m.crt.cursor_shown);
}

TEST(ScrollStart, DefaultsFillWhatTheOptionsLeftOpen) {
  const struct {
    std::vector<std::string> args;
    ScrollStore::Kind kind;
    int32_t size;
    int bank;
  } cases[] = {
      {{}, ScrollStore::Kind::Persistent, 96, 1},
      {{"-b"}, ScrollStore::Kind::Persistent, 96, 1},
      {{"-b0"}, ScrollStore::Kind::Persistent, 0, 1},  // a given 0 stays 0
      {{"-bg200"}, ScrollStore::Kind::Persistent, 200, 0},
      {{"-bm5000"}, ScrollStore::Kind::Plain, 5000, 0},
  };
  for (const auto& c : cases) {
    Rig r;
    std::vector<std::pair<ScrollStore::Kind, int32_t>> opened;
    // Takes the place of the real opening, so kind and size are seen as scroll_start passes them
    // on.
    r.p.startup.steps.scroll_open = [&](ScrollStore::Kind k, int32_t s) { opened.emplace_back(k, s); };
    std::vector<std::string> args{"tarnwick"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    r.p.startup.parse_command_line(args);
    r.p.startup.scroll_start();
    // An assertion that stops the test, because the lines below index the first element.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, c.kind);
    EXPECT_EQ(opened[0].second, c.size);
    EXPECT_EQ(r.m.pmem.selected_bank(), c.bank);
    // An argument of -1 goes back to the bank found at start-up rather than naming a bank.
    r.p.startup.gvram_bank_select(-1);
    EXPECT_EQ(r.m.pmem.selected_bank(), 0);  // the bank selected at start-up
  }
}

TEST(ScrollStart, PersistentMemoryLivesInTheHomeDirectory) {
  Rig r;
  r.t.dir("QX");
  // The option gives the directory in lower case with a drive letter, while the directory made
  // above is QX at the root: the lookup has to ignore case.
  std::vector<std::string> args{"tarnwick", "-eA:\\qx"};
  r.p.startup.parse_command_line(args);
  r.p.startup.scroll_start();
  auto g = r.m.pmem.gvram();
  ASSERT_FALSE(g.empty());
  g[0] = 'k';
  // The file is looked for while the program is still alive, so the changed memory is written out
  // first.
  r.m.pmem.flush();
  EXPECT_TRUE(std::filesystem::exists(r.t / "QX/TARNWICK.GV1"));
}

TEST(LocateFkeyTables, DefinesThePhoneHookAndQuitKeysAndTakesTheLabelColour) {
  Rig r;
  // Two bytes per cell: 0x0F96 / 2 is 1995, which is 24 * 80 + 75, counted from 0. The attribute
  // 0x45 put there comes back as the low byte of fcolor().
  r.m.vram.atr[0x0F96 / 2] = 0x45;  // row 25, column 76
  r.p.startup.locate_fkey_tables();
  // The literal is split before A because a hex escape takes every hex digit that follows; "\xFFA"
  // would be read as one number.
  EXPECT_EQ(r.m.keydefs.get(1), "\xFE" "Phone\xFF" "A");
  EXPECT_EQ(r.m.keydefs.get(11), "\xFE" "Hook \xFF" "O");
  EXPECT_EQ(r.m.keydefs.get(42), "\xFE" "Quit \xFF" "Q");
  EXPECT_EQ(r.p.fkeys.fcolor(), 0x2245);
  // The label is the part of the definition before the 0xFF; the Q that the key types is not in
  // it.
  const auto quit = r.p.fkeys.label_of(42);
  EXPECT_EQ(std::string(quit.begin(), quit.end()), "\xFE" "Quit ");
  EXPECT_TRUE(r.host.plain.empty());  // no MS-DOS version message
}

TEST(BreakCheck, TakesTheFlagAndGivesItBack) {
  Rig r;
  // Set to 1 beforehand so that both the taking and the giving back change the value.
  r.m.dos_break_flag = 1;
  r.p.startup.break_check(0);
  EXPECT_EQ(r.m.dos_break_flag, 0);
  r.p.startup.break_check(1);
  EXPECT_EQ(r.m.dos_break_flag, 1);
}

TEST(UserScreen, KeptAtEntryAndGivenBackWithCursorAndAttribute) {
  Rig r;
  // Written through the machine's own character output, as a command line would be. The 12
  // characters leave the cursor in column 12, which is checked at the end.
  for (char c : std::string("C:\\>tarnwick")) r.m.int29(static_cast<uint8_t>(c));
  r.m.work.display_attr = 0x81;
  // Has to come before the clearing below, which destroys what is to be kept. Text, cursor and
  // attribute are all changed afterwards, so each has to be restored to pass.
  r.p.startup.user_screen_keep();
  r.p.con.con_clear_window();
  r.p.con.con_puts("something else");
  r.p.con.con_put_attr_raw(0xE1);
  r.p.startup.user_screen_give_back();
  EXPECT_EQ(screen_row(r.m.vram, 0), "C:\\>tarnwick");
  EXPECT_EQ(r.m.work.cursor_col, 12);
  EXPECT_EQ(r.m.work.display_attr, 0x81);
}

// Runs the program on the real modules and notes what they have done when
// the scroll-back is opened (set-up), when the main loop first reads the keys
// and when the line is closed (shutdown); the start-up dial's steps are
// recorded in their place. ESC Q, typed at one second, ends the main loop.
struct EntryRig : Rig {
  std::vector<std::string> calls;
  int lookup_result = 0;
  int menu_entry = -1;
  std::string screen_in_loop;
  const std::string user_f1 = m.keydefs.get(1);
  EntryRig() {
    StartupSteps& steps = p.startup.steps;
    steps.scroll_open = [this](ScrollStore::Kind, int32_t) { calls.push_back(seen("scroll_open")); };
    steps.lookup_bbs_ids = [this](const std::vector<std::string>& ids, PhoneBook::LookupMode) {
      calls.push_back("lookup_bbs_ids " + std::to_string(ids.size()));
      return lookup_result;
    };
    steps.dial = [this](const MenuChoice& c) {
      calls.push_back("dial " + std::to_string(c.entry));
      return p.dialer.quit_when_done();
    };
    steps.phone_book_menu = [this] {
      calls.push_back("phone_book_menu");
      return MenuChoice{menu_entry};
    };
    steps.rs_close = [this] { calls.push_back(seen("rs_close")); };
    host.on_read_input = [this] {
      if (p.state.stage != ProgramState::Stage::kRunning || !screen_in_loop.empty()) return;
      screen_in_loop = screen_text(m.vram);
      calls.push_back(seen("terminal_loop"));
    };
    host.type("\x1Bq", 1000);
  }
  // The start-up's effects that can be seen from outside the modules.
  std::string seen(const std::string& step) const {
    const auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
    return step + ": quit_when_done " + std::to_string(p.dialer.quit_when_done()) + ", own keys " +
           flag(m.keydefs.get(1) != user_f1) + ", ctrl mode " + std::to_string(m.work.ctrl_fkey_mode) +
           ", labels " + std::to_string(p.fkeys.label_set()) + ", line " + flag(static_cast<bool>(m.serial.irq4)) +
           ", book title " + flag(screen_text(m.vram).find(" : The book") != std::string::npos);
  }
};

TEST(ProgramEntry, RunsStartUpMainLoopAndShutdownInTheirOrder) {
  EntryRig r;
  r.t.file("QXV.DAT", "The book\r\n\r\nHost0,9600,401\r\n#\r\n");
  r.m.env.set("TZ", "GMT0");
  EXPECT_EQ(r.p.main({"tarnwick", "-a10"}), 0);
  const std::vector<std::string> want{
      "scroll_open: quit_when_done 1, own keys 1, ctrl mode 1, labels 0, line 1, book title 1",
      "terminal_loop: quit_when_done 1, own keys 1, ctrl mode 1, labels 1, line 1, book title 1",
      "rs_close: quit_when_done 1, own keys 0, ctrl mode 0, labels 0, line 1, book title 1"};
  EXPECT_EQ(r.calls, want);
  EXPECT_EQ(r.m.zone.name(), "GMT");
  EXPECT_EQ(r.host.reclaimed, 1);  // the terminal taken for the screen
  EXPECT_EQ(r.host.released, 1);   // and given back at the end
  EXPECT_NE(r.screen_in_loop.find("Tarnwick version"), std::string::npos);
  EXPECT_EQ(screen_text(r.m.vram), "");  // the user's (empty) screen is back
}

// A line that cannot be had ends the program before the screen is taken,
// with one plain line that says why.
TEST(ProgramEntry, TheLineComesFromDashPElseFromQxline) {
  const struct {
    std::string qxline, option, asked;
  } cases[] = {
      {"nonsense", "", "nonsense"},
      {"nonsense", "-pexec:", "exec:"},
      {"", "-ptcp:127.0.0.1:1", "tcp:127.0.0.1:1"},
  };
  for (const auto& c : cases) {
    EntryRig r;
    std::string asked;
    // Fails in two ways, with no line at all or, for tcp:, with a line whose status holds the
    // reason. Both have to end in the same message and exit code 1.
    r.m.line_opener = [&asked, &r](std::string_view text, const std::string&, std::string& error) {
      asked = text;
      error = "no line " + asked;
      // A connection that failed is a line all the same, one that says why.
      if (!asked.starts_with("tcp:")) return std::unique_ptr<Line>();
      auto line = std::make_unique<SimLine>(r.host);
      line->set_status(error);
      return std::unique_ptr<Line>(std::move(line));
    };
    // Left unset when empty, so the last case has only the option to go by; the second has both,
    // and the option wins.
    if (!c.qxline.empty()) r.m.env.set("QXLINE", c.qxline);
    std::vector<std::string> args{"tarnwick"};
    if (!c.option.empty()) args.push_back(c.option);
    EXPECT_EQ(r.p.main(args), 1) << c.asked;
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(utf8(r.host.plain), "Tarnwick: the line cannot be opened: no line " + c.asked + "\n");
    // Neither the terminal was taken nor a frame drawn, as the sum is 0 only when both counts are.
    EXPECT_EQ(r.host.reclaimed + r.host.frames, 0) << "the screen was taken for " << c.asked;
  }
  // What the opener noticed of a line that works is shown after the banner.
  EntryRig r;
  r.m.line_opener = [&r](std::string_view, const std::string&, std::string& error) {
    // The same string that explains a failure is here a mere notice, since a line is returned with
    // it; the program goes on and exits with 0.
    error = "QXMODEM.DIR line 3: not understood";
    return std::unique_ptr<Line>(std::make_unique<SimLine>(r.host));
  };
  EXPECT_EQ(r.p.main({"tarnwick"}), 0);
  EXPECT_NE(r.screen_in_loop.find("QXMODEM.DIR line 3: not understood"), std::string::npos) << r.screen_in_loop;
}

// With no home named, the home is the user's own in the XDG place, made
// from the samples at the first start and said once on the screen; QXHOME
// and -e name another, which is not made. Without HOME the current
// directory stays the home.
TEST(ProgramEntry, WithoutAHomeNamedTheUsersOwnIsMadeAndSaidOnce) {
  const test::TempDir t;
  t.file("share/QXV.DAT", "Sample,9600\r\n#\r\n!\r\n");
  const struct {
    const char* qxhome;
    std::vector<std::string> args;
    bool home_set;
    std::string dir;  // the program's home, relative to t
    bool made;
  } cases[] = {
      {nullptr, {"tarnwick"}, true, "u/.local/share/tarnwick/", true},
      {nullptr, {"tarnwick", "-eqx/"}, true, "qx/", false},
      {"qx/", {"tarnwick"}, true, "qx/", false},
      {nullptr, {"tarnwick"}, false, "", false},
  };
  for (const auto& c : cases) {
    EntryRig r;
    std::error_code ec;
    std::filesystem::remove_all(t / "u", ec);
    if (c.home_set) r.m.env.set("HOME", t / "u");
    if (c.qxhome) r.m.env.set("QXHOME", t / c.qxhome);
    r.m.installed = InstalledFiles{t / "share/", t / "libexec/"};
    std::vector<std::string> args = c.args;
    if (args.size() > 1) args[1] = "-e" + t / "qx/";
    EXPECT_EQ(r.p.main(args), 0);
    EXPECT_EQ(r.p.state.program_dir, c.dir.empty() ? "" : t / c.dir) << c.dir;
    EXPECT_EQ(std::filesystem::exists(t / "u/.local/share/tarnwick/QXV.DAT"), c.made) << c.dir;
    EXPECT_EQ(r.screen_in_loop.find("を作りました") != std::string::npos, c.made) << r.screen_in_loop;
  }
  // The second start finds the home and says nothing of it.
  for (const bool made : {true, false}) {
    EntryRig r;
    r.m.env.set("HOME", t / "u");
    r.m.installed = InstalledFiles{t / "share/", t / "libexec/"};
    ASSERT_EQ(r.p.main({"tarnwick"}), 0);
    EXPECT_EQ(r.screen_in_loop.find("を作りました") != std::string::npos, made);
  }
}

TEST(ProgramEntry, StartUpDialFollowsTheEntryOrTheBbsIds) {
  const struct {
    std::vector<std::string> args;
    int lookup, menu;
    std::vector<std::string> dial_calls;
    bool loop_ran;
  } cases[] = {
      {{"-l2", "host1"}, 0, -1, {"dial 2"}, true},
      {{"-a5", "host1", "host2"}, 0, -1, {"lookup_bbs_ids 2", "dial -1"}, false},  // -a run done: quit
      {{"host1"}, 0, -1, {"lookup_bbs_ids 1", "dial -1"}, true},
      {{"host1"}, 1, 4, {"lookup_bbs_ids 1", "phone_book_menu", "dial 4"}, true},
      {{"host1"}, 1, -1, {"lookup_bbs_ids 1", "phone_book_menu"}, true},
      {{"host1"}, 2, -1, {"lookup_bbs_ids 1"}, true},
      {{}, 0, -1, {}, true},
  };
  for (const auto& c : cases) {
    EntryRig r;
    r.lookup_result = c.lookup;
    r.menu_entry = c.menu;
    std::vector<std::string> args{"tarnwick"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(r.p.main(args), 0);
    std::vector<std::string> dialing;
    bool loop_ran = false;
    for (const auto& call : r.calls) {
      if (call.rfind("lookup", 0) == 0 || call.rfind("dial ", 0) == 0 || call == "phone_book_menu")
        dialing.push_back(call);
      loop_ran |= call.starts_with("terminal_loop");
    }
    EXPECT_EQ(dialing, c.dial_calls) << args.size();
    EXPECT_EQ(loop_ran, c.loop_ran) << args.size();
    EXPECT_EQ(r.p.state.bbs_ids.size(), c.args.size() - (c.args.empty() || c.args[0][0] != '-' ? 0 : 1));
  }
}

TEST(ProgramEntry, MainLoopQuitsOnEscapeQAndOnCtrlF1) {
  for (bool ctrl_f1 : {false, true}) {
    // A plain Rig, without recorders, so the real shutdown has to restore the flag, label line,
    // key definitions and screen set here.
    Rig r;
    for (char c : std::string("A>")) r.m.int29(static_cast<uint8_t>(c));
    r.m.dos_break_flag = 1;
    r.m.work.fkey_line = 1;
    const auto user_f1 = r.m.keydefs.get(1);
    if (ctrl_f1) {
      KeyEvent ev;
      ev.scan = scan::kF1;
      ev.shift = shiftbit::kCtrl;
      r.host.key_at(2000, ev);
    } else {
      r.host.type("x\x1Bq", 2000);  // a key for the line, then the menu and its Q
    }
    EXPECT_EQ(r.p.main({"tarnwick"}), 0) << ctrl_f1;
    // The program did not quit on its own before the key arrived.
    EXPECT_GE(r.m.now_ms(), 2000);
    EXPECT_EQ(r.m.dos_break_flag, 1);
    EXPECT_EQ(r.m.work.fkey_line, 1);
    EXPECT_EQ(r.m.keydefs.get(1), user_f1);  // the user's definitions are back
    EXPECT_EQ(r.m.work.ctrl_fkey_mode, 0);
    EXPECT_EQ(screen_row(r.m.vram, 0), "A>");
    EXPECT_EQ(r.p.settings.lines, 25);
  }
}

TEST(Shutdown, GivesBackRowsLabelLineAndGraphicsBank) {
  Rig r;
  r.m.work.fkey_line = 1;
  // Comes before startup_init, which notes the row count it finds as the one to return to.
  r.m.crt_set_mode(1);  // MS-DOS was in 20-row mode
  r.p.startup.startup_init();
  EXPECT_EQ(r.p.state.startup_rows, 20);
  EXPECT_EQ(r.m.work.fkey_line, 0);
  r.p.startup.scroll_start();
  EXPECT_EQ(r.m.pmem.selected_bank(), 1);
  // Moves away from the 20 rows found at the start, so that shutdown has a change to undo in both
  // the setting and the screen.
  r.p.settings.lines = 25;
  r.p.con.con_apply_lines();
  r.p.con.con_set_cursor_form(0);
  r.p.startup.shutdown();
  EXPECT_EQ(r.p.settings.lines, 20);
  EXPECT_EQ(r.p.con.con_sense_lines(), 20);
  EXPECT_EQ(r.m.work.fkey_line, 1);
  EXPECT_EQ(r.p.con.con_window_bottom(), 19);
  EXPECT_TRUE(r.m.crt.cursor_shown);
  EXPECT_EQ(r.m.pmem.selected_bank(), 0);
}

}  // namespace
}  // namespace tw
