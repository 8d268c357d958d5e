#include "commands/set_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/encoding.h"
#include "platform/sim/sim_line.h"
#include "support/program_rig.h"

namespace tw {
namespace {

struct SetRig : ProgramRig {
  // From a batch, so that novice mode does not list the settings afterwards.
  void set(std::string_view args) { p.set_commands.set(args, 1); }
  // Comparing the whole screen with an empty string shows that a command printed nothing;
  // comparing it with one message shows that nothing else was printed.
  std::string screen() { return screen_text(m.vram); }
};

// Takes a long so that 16-bit words, 32-bit numbers and signed values all pass through one
// function; temp=-3 keeps its sign.
std::string num(long v) { return std::to_string(v); }

// The lines run in order on one rig and only the final settings are read, so a case can first
// prepare a state: esc=a, then esc=@ shows the flag going back to 0.
struct SetCase {
  std::vector<std::string> lines;
  // Gives text for every kind of setting, so that numbers, strings and pairs such as "2,1" fit one
  // table.
  std::function<std::string(const Settings&)> read;
  std::string expected;
};

// Speed 70000 becomes 38400 because 75 x 2^9 = 38400 fits and 75 x 2^10 = 76800 does not; 115200
// is kept although it is not in that series. The video numbers go into the top three bits:
// lowvideo=2 gives 2 x 32 + 1 = 0x41, while 9 does not fit and gives the default 0xA1.
TEST(SetCommand, ValueOfEverySettingKind) {
  using S = const Settings&;
  const auto speed = [](S s) { return num(s.speed); };
  const auto rsmode = [](S s) { return s.rsmode; };
  // Two characters are packed with the first one high: AB is 0x41 x 256 + 0x42 = 16706. The
  // setting spcchr packs the other way round, so ab gives 0x6261. With errono=spe the value comes
  // from the speed, 2400 on a fresh rig.
  const auto errorlevel = [](S s) { return num(s.ERRORLEVEL); };
  // The register has 16 bits and is read as signed: 40000 - 65536 = -25536. A value that is no
  // number leaves the old 5 in place, whereas speed=abc falls to 75.
  const auto temp = [](S s) { return num(s.temp_register); };
  // skanji comes first, rkanji second. The name kanji sets both, so kanji=euc gives 3,3;
  // skanji=jis gives 2,1 because rkanji keeps its default 1.
  const auto codes = [](S s) { return num(s.skanji) + "," + num(s.rkanji); };
  // Quotes decide how a text is read: inside them \e becomes the byte 1B and a comma is kept,
  // outside them \e stays two characters and a comma only separates, so kinsoku=.,!? stores three
  // marks. Texts that are too long are cut without a message: kout to 4 bytes, counting the escape
  // as one, and dialcmd to 23.
  const SetCase cases[] = {
      // The port takes the largest 75 x 2^k not above the number (at least 75).
      {{"speed 9600"}, speed, "75"},  // no '=': the value is empty, stored as 0
      {{"speed=9600"}, speed, "9600"},
      {{"SPEED=1200"}, speed, "1200"},
      {{"speedy=300"}, speed, "300"},
      {{"speed = 1200"}, speed, "1200"},  // blanks around the delimiter
      {{"speed=70000"}, speed, "38400"},  // held whole, then the rule
      {{"speed=115200"}, speed, "115200"},
      {{"speed=abc"}, speed, "75"},
      {{"rsmode=E71"}, rsmode, "E71RN"},
      {{"rsmode=N82XS"}, rsmode, "N82XN"},  // shift mode needs 7 data bits
      {{"rsmode=n71xs"}, rsmode, "N71XS"},
      {{"rsmode=O"}, rsmode, "O81RN"},
      {{"rsmode=N71XSEXTRA"}, rsmode, "N71XS"},
      {{"txterm=lf"}, [](S s) { return num(s.txterm); }, "2"},
      {{"txterm=x"}, [](S s) { return num(s.txterm); }, "1"},
      {{"txterm=Cr+Lf"}, [](S s) { return num(s.txterm); }, "3"},
      {{"rxterm="}, [](S s) { return num(s.rxterm); }, "3"},
      {{"rxterm=cr"}, [](S s) { return num(s.rxterm); }, "1"},
      {{"busywait=0"}, [](S s) { return num(s.busywait); }, "2"},
      {{"busywait=-4"}, [](S s) { return num(s.busywait); }, "2"},
      {{"busywait=30"}, [](S s) { return num(s.busywait); }, "30"},
      {{"height=0"}, [](S s) { return num(s.height); }, "20"},
      {{"height=12"}, [](S s) { return num(s.height); }, "12"},
      {{"lowvideo=9"}, [](S s) { return num(s.lowvideo); }, num(0xA1)},
      {{"lowvideo=2"}, [](S s) { return num(s.lowvideo); }, num(0x41)},
      {{"highvideo=0"}, [](S s) { return num(s.highvideo); }, num(0x05)},  // reverse bit kept
      {{"scrlvideo=7"}, [](S s) { return num(s.scrlvideo); }, num(0xE1)},
      {{"lines=1", "lines=1"}, [](S s) { return num(s.lines); }, "25"},
      {{"lines=1"}, [](S s) { return num(s.lines); }, "20"},
      {{"lines=30"}, [](S s) { return num(s.lines); }, "25"},
      {{"errono=AB"}, errorlevel, "16706"},
      {{"errono=A"}, errorlevel, "65"},
      {{"errono=-5"}, errorlevel, "-5"},
      {{"errono=100000"}, errorlevel, "100000"},  // 32 bits
      {{"errono="}, errorlevel, "0"},
      {{"errono=spe"}, errorlevel, "2400"},
      {{"errono=sec"}, errorlevel, "-1"},  // no carrier
      {{"temp=9", "errono=tem"}, errorlevel, "9"},
      {{"errono=7", "temp=errono"}, temp, "7"},
      {{"temp=-3"}, temp, "-3"},
      {{"temp=40000"}, temp, "-25536"},  // 16 bits, sign-extended
      {{"temp=5", "temp=abc"}, temp, "5"},
      {{"kanji=euc"}, codes, "3,3"},
      {{"skanji=jis"}, codes, "2,1"},
      {{"rkanji=ACOS"}, codes, "1,4"},
      {{"skanji=x"}, codes, "1,1"},
      {{"kin=\\e$B"}, [](S s) { return s.kin; }, "\\e$B"},
      {{"kin=\"\\e$B\""}, [](S s) { return s.kin; }, "\x1B$B"},
      {{"kout=\"\\e(Jxyz\""}, [](S s) { return s.kout; }, "\x1B(Jx"},  // cut to 4
      {{"kinsoku=.,!?"}, [](S s) { return s.kinsoku; }, ".!?"},
      {{"kinsoku=\".,!?\""}, [](S s) { return s.kinsoku; }, ".,!?"},
      {{"initcmd=\"ATZ\"+\"\\r\""}, [](S s) { return s.initcmd; }, "ATZ\r"},
      {{"initcmd=ATZ,\"\\r\""}, [](S s) { return s.initcmd; }, "ATZ\r"},
      {{"dialcmd=" + std::string(30, 'D')}, [](S s) { return s.dialcmd; }, std::string(23, 'D')},
      {{"relcmd=&M5"}, [](S s) { return s.relccmd; }, "&M5"},
      {{"waitchar=\"\\r\\n\""}, [](S s) { return s.waitchar; }, "\r\n"},
      {{"spcchr=ab"}, [](S s) { return num(s.spcchr); }, num(0x6261)},
      {{"spcchr=ab", "spcchr="}, [](S s) { return num(s.spcchr); }, "0"},
      {{"esc=a"}, [](S s) { return num(s.esc) + "," + num(s.esc_flag); }, "1,1"},
      {{"esc=a", "esc=@"}, [](S s) { return num(s.esc) + "," + num(s.esc_flag); }, "0,0"},
      {{"logdir=C:\\LOG"}, [](S s) { return s.logdir; }, "C:\\LOG\\"},
      {{"logdir=A:"}, [](S s) { return s.logdir; }, "A:"},
      {{"downdir=dl/"}, [](S s) { return s.downdir; }, "dl/"},
      {{"logdir=x", "logdir="}, [](S s) { return s.logdir; }, ""},
      {{"recname=MY.REC(MY.FEE)"}, [](S s) { return s.recname + "," + s.feename; }, "MY.REC,MY.FEE"},
      {{"recname=[B.FEE]"}, [](S s) { return s.recname + "," + s.feename; }, "QX.REC,B.FEE"},
      {{"bchf=MINE", "bchf="}, [](S s) { return s.bchf; }, "QX.BCH"},
      {{"logname=TODAY.LOG"}, [](S s) { return s.logname; }, "TODAY.LOG"},
  };
  // A failure names only the last line of its case. Two cases end in lines=1; the expected height,
  // 25 or 20, tells them apart.
  for (const SetCase& c : cases) {
    SetRig r;
    for (const std::string& line : c.lines) r.set(line);
    EXPECT_EQ(c.read(r.p.settings), c.expected) << c.lines.back();
  }
}

// The number ends at the first character that is no digit, and a word after it can set the link
// flag. 14400hst therefore gives 9600, since the next step, 19200, is above 14400, and still sets
// the flag. MNP in capitals leaves it at 0.
TEST(SetCommand, ReliableLinkFollowsTheSmallLetterWordsOfTheSpeedValue) {
  const struct {
    const char* line;
    uint32_t speed;
    int reliable;
  } cases[] = {{"speed=2400mnp", 2400, 1}, {"speed=2400MNP", 2400, 0}, {"speed=9600 arq", 9600, 1},
               {"speed=9600rel", 9600, 1},  {"speed=14400hst", 9600, 1}, {"speed=1200", 1200, 0}};
  for (const auto& c : cases) {
    SetRig r;
    r.set(c.line);
    EXPECT_EQ(r.p.settings.speed, c.speed) << c.line;
    EXPECT_EQ(r.p.book.reliable_link, c.reliable) << c.line;
  }
}

// Reads the format from the simulated line and not from the settings, so an assignment that is
// stored but never reaches the port fails here.
TEST(SetCommand, SpeedAndRsmodeReprogramThePort) {
  SetRig r;
  SimLine& line = attach_sim_line(r.m);
  r.p.serial.rs_setup();
  r.set("speed=9600");
  r.set("rsmode=E72");
  EXPECT_EQ(line.format().speed, 9600u);
  r.set("speed=115200");  // beyond the 8253: the line gets it as given
  EXPECT_EQ(line.format().speed, 115200u);
  // These three still come from E72, set before the last speed change: a new speed must not
  // disturb parity, data bits or stop bits.
  EXPECT_EQ(line.format().parity, 'E');
  EXPECT_EQ(line.format().data_bits, 7);
  EXPECT_EQ(line.format().stop_bits, 2);
}

// The value 1 toggles the height, so its result depends on the line before it: after 20 it gives
// 25. The check asks the CRT, because storing the number alone would not change the screen.
TEST(SetCommand, LinesSwitchesTheScreenHeight) {
  SetRig r;
  r.set("lines=20");
  EXPECT_EQ(r.m.crt.rows(), 20);
  r.set("lines=1");
  EXPECT_EQ(r.m.crt.rows(), 25);
}

// A name that the setting table does not know is tried as a switch. Echo starts ON, so echo=yes
// has to clear it before echo=on can show a change.
TEST(SetCommand, NamesUnknownToTheSettingTableGoToTheSwitches) {
  SetRig r;
  r.set("echo=yes");
  EXPECT_EQ(r.p.settings.echo, 0);
  r.set("echo=on");
  EXPECT_EQ(r.p.settings.echo, 1);
  r.set("spe=1200");  // three characters find no setting
  EXPECT_EQ(r.p.settings.speed, 2400u);
  // No switch begins with spe either, so the fallback reports it. This is the whole screen, which
  // also shows that the two echo lines printed nothing.
  EXPECT_EQ(r.screen(), "unknown variable : spe");
}

// A switch is found by the beginning of its name, in either case, if only one fits. The typed word
// may not be longer than the name: visiblex fails, although speedy finds speed in the setting
// table. The value ends at a comma, so "on,ignored" counts as on.
TEST(SswCommand, PrefixRuleAndMessages) {
  const struct {
    const char* args;
    std::function<int(const Settings&)> read;  // the switch expected to change to ON
    const char* screen;
  } cases[] = {
      {"sw1=on", [](const Settings& s) { return s.sw1; }, ""},
      {"visi=On", [](const Settings& s) { return s.visible; }, ""},
      {"vi=ON", [](const Settings& s) { return s.vi; }, ""},  // exact after the prefix of visible
      {"Trace=on,ignored", [](const Settings& s) { return s.trace; }, ""},
      {"sw=on", nullptr, "unidentical variable : sw"},
      {"Nosuch=on", nullptr, "unknown variable : Nosuch"},  // the name as typed
      {"visiblex=on", nullptr, "unknown variable : visiblex"},
  };
  for (const auto& c : cases) {
    SetRig r;
    // sw1 is ON by default and has to be cleared for the first case to show a change; visible, vi
    // and trace start OFF.
    r.p.settings.sw1 = 0;
    r.p.set_commands.ssw(c.args, 1);
    if (c.read) {
      EXPECT_EQ(c.read(r.p.settings), 1) << c.args;
    }
    EXPECT_EQ(r.screen(), c.screen) << c.args;
  }
}

// The value is compared whole, so onx is not on, and a wrong value switches off without an error.
// Audible starts ON, which makes the 0 a real change.
TEST(SswCommand, AnyValueButOnClearsTheSwitch) {
  for (const char* value : {"off", "yes", "1", "", "onx"}) {
    SetRig r;
    r.p.set_commands.ssw(std::string("audible=") + value, 1);
    // An empty value shows the switch instead of changing it (but not from a batch).
    EXPECT_EQ(r.p.settings.audible, *value ? 0 : 1) << value;
  }
}

// Both calls share one rig, and the silent one comes first so that the screen is still empty when
// it is checked.
TEST(SswCommand, NameWithoutValueShowsTheSwitchAtThePromptOnly) {
  SetRig r;
  r.p.set_commands.ssw("echo", 1);
  EXPECT_EQ(r.screen(), "");
  r.p.set_commands.ssw("echo", 0);
  EXPECT_EQ(r.screen(), "echo      = ON");
  // The shown switch ends with a line break, so whatever is printed next starts on row 1.
  EXPECT_EQ(r.m.work.cursor_row, 1);
}

// The place in the message comes from batch_running, not from the argument 1: the tests that pass
// 1 without a running batch get the bare message.
TEST(SswCommand, UnknownNameInsideABatchReportsAndAborts) {
  SetRig r;
  r.p.batch.batch_running = true;
  r.p.batch.batch_name = "logon";
  // Counted from 0, so the message gives this line as 12.
  r.p.batch.current_line = 11;
  r.p.set_commands.ssw("bogus=on", 1);
  EXPECT_EQ(r.screen(), "unknown variable : bogus  ERROR in [logon:12]");
  EXPECT_TRUE(r.p.batch.batch_abort);
}

// usrset has to be on before the assignment it should record. The variable keeps the name as
// typed, but the switch value is stored in capitals: Echo=off gives the variable Echo the text
// OFF.
TEST(SetCommand, WithUsrsetEveryAssignmentIsAlsoAUserVariable) {
  SetRig r;
  r.p.set_commands.ssw("usrset=on", 1);
  r.set("speed=1200");
  r.p.set_commands.ssw("Echo=off", 1);
  const std::string* speed = r.p.batch.vars.lookup_variable("speed");
  // An unknown name gives a null pointer, so the test must stop here before it reads the text.
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(*speed, "1200");
  const std::string* echo = r.p.batch.vars.lookup_variable("Echo");  // the name as typed
  ASSERT_NE(echo, nullptr);
  EXPECT_EQ(*echo, "OFF");
  // usrset is OFF by default, so the same assignment must leave no variable behind.
  SetRig off;
  off.set("speed=1200");
  EXPECT_EQ(off.p.batch.vars.lookup_variable("speed"), nullptr);
}

// A list starting with # stores the names, and later calls fill them by position. The list stays
// in force: two calls use it here, the first with fewer values than names.
TEST(XsetCommand, AssignsByPositionAndSkipsEmptyValues) {
  SetRig r;
  r.p.set_commands.xset("#,speed,rsmode,kin");
  r.p.set_commands.xset("9600,E71");
  EXPECT_EQ(r.p.settings.speed, 9600u);
  EXPECT_EQ(r.p.settings.rsmode, "E71RN");
  r.p.set_commands.xset(",N81XN,\"\\e$@\"");  // quotes reach set
  // The empty first value skips speed and still counts as a position, so N81XN reaches rsmode.
  EXPECT_EQ(r.p.settings.speed, 9600u);
  EXPECT_EQ(r.p.settings.rsmode, "N81XN");
  EXPECT_EQ(r.p.settings.kin, "\x1B$@");
  EXPECT_EQ(r.screen(), "");  // from a batch: no listing
}

// This rig never got a # list, so 9600 has no name to go to and the speed keeps its default.
TEST(XsetCommand, WithoutAListDoesNothing) {
  SetRig r;
  r.p.set_commands.xset("9600");
  EXPECT_EQ(r.p.settings.speed, 2400u);
}

// The listings of the default settings, row by row as they stand on the screen.
std::vector<std::string> rows(const SetRig& r, int from, int to) {
  // Both ends are included: 0 to 18 gives the 19 strings of the settings listing.
  std::vector<std::string> v;
  for (int i = from; i <= to; ++i) v.push_back(screen_row(r.m.vram, i));
  return v;
}

// The queued blank answers the prompt after ten rows, and the xfl row then takes the prompt's
// place in row 10. The video words are shown by their top three bits: 0xA1 as 5, 0xE5 as 7 and
// 0x81 as 4.
TEST(ListSettings, DefaultSettingsExactly) {
  SetRig r;
  r.host.type(" ");
  r.p.set_commands.list_settings();
  // The kinsoku rows pass through Shift-JIS and back, because CP932 returns the minus sign as
  // another character than the one written here. The list is too long for one row and runs on into
  // row 13.
  const std::vector<std::string> expected = {
      "speed     = 2400    rsmode    = N81RN   rxterm    = CR+LF   txterm    = CR",
      "initcmd   = S0=0E1F1M1Q0V1X4            modemcmd  =",
      "relcmd    =                             unrelcmd  =",
      "dialcmd   = D                           editor    = +ez",
      "qxdir     =                             downdir   =",
      "logdir    =                             logname   =",
      "bchfile   = QX.BCH                      recname   = QX.REC",
      "flying    = 0       tab       = 0       lndelay   = 0       waitchar  = \\n",
      "busywait  = 10      maxdial   = 0       nocarrier = 0       resend    = 0",
      "lag       = 10      clrchar   = \\^L\\^Z  esc       = CTRL-   jump      = ' -'",
      "xfl       = 0       cdlost    = 200     xscript   = 1       height    = 20",
      "lowvideo  = 5       highvideo = 7       scrlvideo = 4       lines     = 25",
      utf8(sjis("atwait    = 200     kinsoku   = .,!?;:-)}]､｡･ｰ｣ｧｨｩｪｫｯｬｭｮﾝﾞﾟ\\r\\n’”．，！？；：")),
      utf8(sjis("−）｝］、。・ー」ぁぃぅぇぉっゃゅょんァィゥェォッャュョン")),
      "bksla     = 0       boxtype   = 1       scr range =  1 - 24 fep_type  = 0",
      "kin       = \\e$B    kout      = \\e(J    skanji    = SJIS    rkanji    = SJIS",
      "G0   = ROMAN GL     G1   =  KANA LS1    G2   =  KANA UNUSE  G3   = KANJI UNUSE",
      "GL,GR     = G0,G1",
      "",
  };
  EXPECT_EQ(rows(r, 0, 18), expected);
}

// A stop key leaves the prompt standing in row 10 and prints nothing below it. The key is reported
// as a number, since ESC and the bytes above 7F would not be readable.
TEST(ListSettings, StopKeysEndTheListingAtTheMorePrompt) {
  for (const char* key : {"n", "N", "q", "Q", "\x1B", "\xD0", "\xC0"}) {
    SetRig r;
    r.host.type(key);
    r.p.set_commands.list_settings();
    EXPECT_EQ(screen_row(r.m.vram, 10), "More ?") << static_cast<int>(key[0]);
    EXPECT_EQ(screen_row(r.m.vram, 11), "");
  }
}

TEST(ListSwitches, DefaultSwitchesExactly) {
  SetRig r;
  r.host.type("x");
  r.p.set_commands.list_switches();
  const std::vector<std::string> expected = {
      "audible   = ON      visible   = OFF     redundancy= ON      holiday   = OFF",
      "comment   = ON      vanupl    = OFF     chcnv     = OFF     rbclr     = OFF",
      "localecho = OFF     novice    = ON      crtswap   = OFF     bgauto    = ON",
      "nostop    = OFF     automark  = OFF     printer   = OFF     trace     = OFF",
      "echo      = ON      diskbios  = OFF     usrset    = OFF     xcmd      = OFF",
      "lt        = OFF     nobkq     = OFF     emultbkq  = OFF     vt100     = ON",
      "atwrap    = ON      keypad    = OFF     cursor    = OFF     metakey   = OFF",
      "reverse   = OFF     origin    = ON      binlog    = OFF     rawlog    = OFF",
      "rkeiconv  = ON      skeiconv  = ON      glreset   = ON      disconnect= ON",
      "verbose   = ON      crkline   = ON      bsstop    = OFF     autobs    = ON",
      "sw0       = ON      sw1       = ON      sw2       = OFF     sw3       = ON",
      "selfloop  = OFF     vi        = OFF     quietesc  = OFF     vt102     = OFF",  // ours after the 46
      "",
  };
  EXPECT_EQ(rows(r, 0, 12), expected);
  EXPECT_EQ(r.m.work.cursor_row, 12);
}

TEST(ListSwitches, StopKeyEndsAfterFortySwitches) {
  SetRig r;
  r.host.type("q");
  r.p.set_commands.list_switches();
  // Row 10 holds sw0 to sw3 when the listing goes on, so the prompt standing there shows that it
  // stopped.
  EXPECT_EQ(screen_row(r.m.vram, 10), "More ?");
}

// The listing already shows 9600, so the value is stored before the rows are printed. It also
// stops at the prompt, which is why a blank is queued; with novice off nothing is listed and no
// key is needed.
TEST(SetCommand, AtThePromptInNoviceModeTheListingFollows) {
  SetRig r;
  r.host.type(" ");
  r.p.set_commands.set("speed=9600", 0);
  EXPECT_EQ(screen_row(r.m.vram, 0).substr(0, 16), "speed     = 9600");
  EXPECT_EQ(screen_row(r.m.vram, 17), "GL,GR     = G0,G1");
  SetRig quiet;
  quiet.p.settings.novice = 0;
  quiet.p.set_commands.set("speed=9600", 0);
  EXPECT_EQ(quiet.screen(), "");
}

// The argument 1 holds back only the output that follows an assignment or a single name. An empty
// argument asks for the listing itself and gets it from a batch too.
TEST(SetCommand, EmptyArgumentListsTheSettingsAndSswListsTheSwitches) {
  SetRig r;
  r.host.type("q");
  r.p.set_commands.set("", 1);
  EXPECT_EQ(screen_row(r.m.vram, 0).substr(0, 16), "speed     = 2400");
  SetRig s;
  s.host.type("q");
  s.p.set_commands.ssw("", 1);
  EXPECT_EQ(screen_row(s.m.vram, 0).substr(0, 14), "audible   = ON");
}

// Only a known code given to rkanji, or to kanji, which sets both, resets the state. An unknown
// name must leave it alone, or a typing error would disturb the text being received.
TEST(SetCommand, SettingTheReceiveCodeResetsTheCodeSetState) {
  const struct {
    const char* line;
    bool reset;
  } cases[] = {{"kanji=jis", true}, {"rkanji=euc", true}, {"skanji=jis", false}, {"kanji=bogus", false}};
  for (const auto& c : cases) {
    ProgramRig r;
    // A fresh rig has Roman in G0, so it is changed first; otherwise a missing reset would go
    // unnoticed.
    r.p.kanji.cs.g[0] = Charset::Kanji;
    r.p.set_commands.set(c.line, 1);
    EXPECT_EQ(r.p.kanji.cs.g[0] == Charset::Roman, c.reset) << c.line;
  }
}

}  // namespace
}  // namespace tw
