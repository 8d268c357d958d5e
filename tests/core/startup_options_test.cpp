#include <gtest/gtest.h>

#include "core/banner.h"
#include "platform/encoding.h"
#include "support/program_rig.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

// A program whose home lies in a temporary directory, with the calls of the
// start-up steps that the options make counted.
struct OptionsRig : ProgramRig {
  test::TempDir t;
  int rs_closes = 0;
  std::vector<std::vector<std::string>> lookups;
  // What the replaced lookup answers: 0 lets the sleep option go on, and the 1 used in the last
  // test becomes the exit code.
  int lookup_result = 0;
  OptionsRig() {
    m.files.set_root(t.path());
    m.files.set_current_dir(t.path());
    // Both lambdas hold this, so a rig must not be copied or moved once it is built.
    p.startup.steps.rs_close = [this] { ++rs_closes; };
    p.startup.steps.lookup_bbs_ids = [this](const std::vector<std::string>& ids, PhoneBook::LookupMode mode) {
      EXPECT_EQ(mode, PhoneBook::LookupMode::CheckAndReport);
      lookups.push_back(ids);
      return lookup_result;
    };
  }
  // Parses a command line after the program name; returns the plain arguments.
  std::vector<std::string> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "tarnwick");
    // The parser works on args in place: it drops the program name, packs the plain arguments at
    // the front and returns their count. What lies beyond the first n entries is of no use to the
    // caller.
    const int n = p.startup.parse_command_line(args);
    return {args.begin(), args.begin() + n};
  }
};

TEST(Options, EachOptionSetsWhatItNames) {
  struct Want {
    int nostop = 0;
    int autopilot = -1;
    std::string book = "QXV.DAT";
    int kind = -1;
    int size = -1;
    bool taken = false;
    int entry = -1;
    std::string line = "modem";
    bool skip_resume = false;
  };
  const struct {
    std::vector<std::string> args;
    Want want;
  } cases[] = {
      {{"-na5"}, {.nostop = 1, .autopilot = 5}},
      {{"-an"}, {.nostop = 1, .autopilot = 0}},  // the n is the number text
      {{"/N"}, {.nostop = 1}},
      {{"-A10"}, {.nostop = 1, .autopilot = 10}},
      {{"-dhost"}, {.book = "host.DAT"}},
      {{"-dhost.txt"}, {.book = "host.txt"}},
      {{"-dverylongname12"}, {.book = "verylongnam.DAT"}},  // 11 characters and .DAT fit 16 bytes
      {{"-dabcdefgh.datx"}, {.book = "abcdefgh.dat"}},      // the first 12 characters
      {{"-b"}, {.taken = true}},
      {{"-Bm"}, {.kind = 2, .taken = true}},
      {{"-bm", "-bg50"}, {.kind = 2, .taken = true}},  // the first -b counts
      {{"-bg-32"}, {.kind = 0, .size = 32, .taken = true}},
      {{"-b200"}, {.size = 200, .taken = true}},
      {{"-l3"}, {.entry = 3}},
      {{"-pexec:cat -u"}, {.line = "exec:cat -u"}},
      {{"-R"}, {.skip_resume = true}},
      {{"-", "/"}, {}},
  };
  for (const auto& c : cases) {
    OptionsRig r;
    r.parse(c.args);
    const std::string what = c.args[0];
    EXPECT_EQ(r.p.settings.nostop, c.want.nostop) << what;
    EXPECT_EQ(r.p.state.autopilot_minutes, c.want.autopilot) << what;
    EXPECT_EQ(r.p.state.phone_book_name, c.want.book) << what;
    EXPECT_EQ(r.p.state.scroll_kind, c.want.kind) << what;
    EXPECT_EQ(r.p.state.scroll_size, c.want.size) << what;
    EXPECT_EQ(r.p.state.scroll_option_taken, c.want.taken) << what;
    EXPECT_EQ(r.p.state.startup_entry, c.want.entry) << what;
    EXPECT_EQ(r.p.state.line_name, c.want.line) << what;
    EXPECT_EQ(r.p.state.skip_resume, c.want.skip_resume) << what;
    EXPECT_EQ(r.p.state.exit_code, -1) << what;
    EXPECT_TRUE(r.host.plain.empty()) << what;
  }
}

TEST(Options, PlainArgumentsMoveToTheFrontInOrder) {
  OptionsRig r;
  EXPECT_EQ(r.parse({"host1", "-n", "HOST2", "-l1", "h3"}), (std::vector<std::string>{"host1", "HOST2", "h3"}));
}

TEST(Options, ScrollSwitchOfTheGraphicsDisplayActsAtOnce) {
  OptionsRig r;
  r.parse({"-bg+"});
  EXPECT_TRUE(r.m.crt.graphics_on);
  r.p.startup.scroll_option("-");  // a later -b text (the phone-book header) is ignored
  EXPECT_TRUE(r.m.crt.graphics_on);
  OptionsRig off;
  // Switched on first, so that the change made by "-B-" can be seen.
  off.m.crt_graphics(true);
  off.parse({"-B-"});
  EXPECT_FALSE(off.m.crt.graphics_on);
}

TEST(Options, UnknownLetterPrintsTheRestOfTheArgumentAndEndsWithZero) {
  const struct {
    std::string arg, shown;
  } cases[] = {{"-x", "x"}, {"-x12", "x12"}, {"-nq", "q"}, {"/Zap", "Zap"}};
  // The message shows the argument from the unknown letter on. In "-nq" the n is accepted and only
  // "q" is printed, while "-x12" is shown as "x12" and "/Zap" keeps its capitals.
  for (const auto& c : cases) {
    OptionsRig r;
    r.parse({c.arg, "-dlater"});
    EXPECT_EQ(utf8(r.host.plain), "'" + c.shown + "': 無効なオプションがあります. QX/h for help\n") << c.arg;
    EXPECT_EQ(r.p.state.exit_code, 0) << c.arg;
    EXPECT_EQ(r.rs_closes, 1) << c.arg;
    EXPECT_EQ(r.p.state.phone_book_name, "QXV.DAT") << c.arg;  // nothing after it is read
  }
}

TEST(Options, HelpPrintsTheBannerAndEveryHelpLine) {
  for (const char* arg : {"-h", "-?", "/H"}) {
    OptionsRig r;
    r.parse({arg});
    const std::string out = utf8(r.host.plain);
    EXPECT_EQ(out.rfind(kBanner, 0), 0u) << arg;
    for (const char* line : {"-b[-][96] : スクロールバッファを指定キロバイト確保します",
                             "-bg[-][96]: G-VRAM bank 0 を使用します．- でグラフィック表示を消します",
                             "-bm[96]   : メインメモリを使用します", "\t\t既定値は G-VRAM bank 1, 96kbytes",
                             "-eA:\\QX   : QXHOME ディレクトリを指定します", "-dQX.DAT  : ＢＢＳリスト名を指定します",
                             "-s2400MNP : ボーレートを指定します（オプション MNP または ARQ）",
                             "-n        : マルチダイアルをノンストップで実行（オートパイロット）",
                             "-a10      : 立ち上げ後 XX 分経過した時点で終了",
                             "-t04:00   : 指定時刻までスリープします（-a より前に記述して下さい）", "-pmodem   : "})
      EXPECT_NE(out.find(line), std::string::npos) << arg << " lacks " << line;
    EXPECT_NE(r.host.plain.find(sjis("-a        : オートパイロット完了後，ＭＳ−ＤＯＳに戻る\n")), std::string::npos);
    EXPECT_EQ(r.p.state.exit_code, 0) << arg;
  }
  // The version, in the long form too; nothing after it is read.
  for (const char* arg : {"-v", "/V", "--version"}) {
    OptionsRig v;
    v.parse({arg, "-dlater"});
    EXPECT_EQ(v.host.plain, kBanner) << arg;
    EXPECT_EQ(v.p.state.exit_code, 0) << arg;
    EXPECT_EQ(v.p.state.phone_book_name, "QXV.DAT") << arg;
  }
}

TEST(Options, SpeedStringOfTheFirstDashSCounts) {
  OptionsRig r;
  r.parse({"-s9600mnp", "-s2400ARQ"});
  // Had the second option been read as well, the speed would be 2400. The small letters of "mnp"
  // are accepted too.
  EXPECT_EQ(r.p.settings.speed, 9600u);
  EXPECT_EQ(r.p.settings.relccmd, "\\N2\\V1");
  EXPECT_EQ(r.p.settings.unrelcmd, "\\N0");
}

TEST(HomeDir, DirectoryGetsItsSeparatorAndAFileNamesThePhoneBookToo) {
  const struct {
    std::string arg, dir, book;
  } cases[] = {
      {"-eA:\\QX", "A:\\QX\\", "QXV.DAT"},       // an existing directory, no file of that name
      {"-eA:\\QX\\", "A:\\QX\\", "QXV.DAT"},     // used unchanged
      {"-eA:\\QX\\LOG", "A:\\QX\\LOG\\", "QXV.DAT"},
      {"-eA:\\QX\\MY.DAT", "A:\\QX\\", "MY.DAT"},
      {"-ea:\\qx\\my.dat", "a:\\qx\\", "my.dat"},  // found in any case, kept as given
      {"-eA:", "A:", "QXV.DAT"},
      {"-e", "", "QXV.DAT"},
      {"-e" + sjis("\\表"), sjis("\\表\\"), "QXV.DAT"},  // 表 ends in 5C, which is no separator
  };
  // The last part of the path becomes the phone book only if it names an existing file:
  // "A:\QX\MY.DAT" splits into "A:\QX\" and "MY.DAT", while the directory "A:\QX\LOG" just gets a
  // separator. A bare drive such as "A:" gets none, and an empty path stays empty.
  for (const auto& c : cases) {
    OptionsRig r;
    r.t.file("QX/MY.DAT");
    r.t.dir("QX/LOG");
    r.parse({c.arg});
    EXPECT_EQ(r.p.state.program_dir, c.dir) << c.arg;
    EXPECT_EQ(r.p.state.phone_book_name, c.book) << c.arg;
    // Batch scripts see the home directory through this variable, so it has to agree with
    // program_dir, which is checked again after the lookup.
    const std::string* qxdir = r.p.batch.vars.lookup_variable("QxDir");
    ASSERT_NE(qxdir, nullptr) << c.arg;
    EXPECT_EQ(*qxdir, c.dir) << c.arg;
    EXPECT_EQ(r.p.state.program_dir, c.dir) << c.arg;
  }
}

TEST(HomeDir, APathThatDoesNotFitIsRefusedNotCut) {
  // The limit is 63 characters with the closing separator. A '\' and 61 letters make 62, and the
  // added separator brings them to 63, which fits; with 62 letters the total is 64 and the path is
  // refused. A separator already given counts the same way.
  const std::string dir62(62, 'd');
  const struct {
    std::string path;
    bool accepted;
  } cases[] = {
      {"\\" + dir62.substr(1), true},           // 62 characters and the '\' make 63
      {"\\" + dir62, false},                    // 63 and the '\' would be 64
      {"\\" + dir62.substr(1) + "\\", true},
      {"\\" + dir62 + "\\", false},
      {"\\LONGBOOKNAME1234.DAT", false},        // the phone-book part would not fit 16 bytes
  };
  for (const auto& c : cases) {
    OptionsRig r;
    // The file has to exist for its name to be taken as a phone book; its 20 characters are then
    // too many.
    r.t.file("LONGBOOKNAME1234.DAT");
    r.parse({"-e" + c.path, "-dlater"});
    EXPECT_EQ(r.p.state.program_dir.empty(), !c.accepted) << c.path;
    EXPECT_EQ(r.p.state.exit_code, c.accepted ? -1 : 1) << c.path;
    // A refused path ends the parsing with exit code 1, so "-dlater" is read only after an
    // accepted one.
    EXPECT_EQ(r.p.state.phone_book_name, c.accepted ? "later.DAT" : "QXV.DAT") << c.path;
    if (!c.accepted) {
      EXPECT_NE(utf8(r.host.plain).find("長すぎます"), std::string::npos) << c.path;
    }
  }
}

TEST(HomeDir, TooLongQxhomeStopsTheProgramWithItsMessage) {
  OptionsRig r;
  // With the slash this makes 71 characters, well over the 63 allowed, and here the path comes
  // from the environment and not from an option.
  const std::string home = "/" + std::string(70, 'h');
  r.m.env.set("QXHOME", home);
  EXPECT_EQ(r.p.main({"tarnwick"}), 1);
  EXPECT_EQ(utf8(r.host.plain), "'" + home + "': ホームディレクトリ名が長すぎます（63 文字まで）\n");
  EXPECT_EQ(r.host.released + r.host.reclaimed, 0);  // the terminal was never taken
}

TEST(SleepOption, ChecksOnlyTheBbsIdsBeforeIt) {
  OptionsRig before;
  before.lookup_result = 1;
  before.parse({"host1", "-t04:00"});
  // The sleep option looks up the plain arguments collected so far, so host1 is checked because it
  // stands before -t.
  EXPECT_EQ(before.lookups, (std::vector<std::vector<std::string>>{{"host1"}}));
  EXPECT_EQ(before.p.state.exit_code, 1);  // a wrong ID: no sleep
  EXPECT_EQ(before.host.plain.find("Zzz"), std::string::npos);

  OptionsRig after;
  // The key arrives after 3000 ms of simulated time; it has to be queued beforehand because parse
  // does not return until the sleep is over.
  after.host.type("k", 3000);  // ends the sleep
  after.parse({"-t04:00", "host1", "-dnot.read"});
  // This is one lookup with an empty list, not an absence of lookups: host1 stands behind -t and
  // is not checked.
  EXPECT_EQ(after.lookups, (std::vector<std::vector<std::string>>{{}}));
  EXPECT_NE(after.host.plain.find("Good bye.."), std::string::npos);
  // Nothing behind the sleep option is read once a key has ended it, so the phone book keeps its
  // default name.
  EXPECT_EQ(after.p.state.phone_book_name, "QXV.DAT");
}

}  // namespace
}  // namespace tw
