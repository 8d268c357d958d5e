// Batch files are outside input: over-long lines, unbalanced quotes, binary
// garbage and the sample batch file of the program's home.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "batch/batch_rig.h"

namespace tw {
namespace {

TEST(BatchBadInput, TheRestOfAnOverLongLineIsDroppedNotRun) {
  BatchRig r;
  // The bytes after the 255th would otherwise come back as a line of their own.
  const std::string line = "setusr v=" + std::string(246, 'x') + "add 100";
  r.section("t", line + "\nadd 1");
  r.call("t");
  EXPECT_EQ(r.errorlevel(), 1);
  EXPECT_EQ(r.var("v"), std::string(246, 'x'));
  EXPECT_NE(r.screen().find("バッチの行が長すぎます"), std::string::npos) << r.screen();
  EXPECT_FALSE(r.p.batch.batch_abort);
}

TEST(BatchBadInput, UnbalancedQuotesRunToTheEndOfTheLine) {
  BatchRig r;
  r.section("t", "sendln \"abc ; not a comment\nsetusr q='x;y\nif \"a == \"a setusr hit=1\nadd 1");
  r.call("t");
  EXPECT_EQ(r.line.sent(), "abc ; not a comment\r");
  EXPECT_EQ(r.var("q"), "x;y");
  EXPECT_EQ(r.errorlevel(), 1);
}

TEST(BatchBadInput, BinaryGarbageEndsWithoutHarm) {
  std::mt19937 rng(20261220);
  for (int round = 0; round < 20; ++round) {
    BatchRig r;
    std::string junk(2048, '\0');
    for (char& c : junk) c = static_cast<char>(rng() & 0xFF);
    // Some real words among the garbage, so that commands and keywords run.
    for (const char* w : {"\nadd 1\n", "\n%1%%%\n", "\nif \"\n", "\ngoto \x81\n", "\nloop\n", "\n:\n"}) {
      junk.insert(rng() % junk.size(), w);
    }
    r.dir.file("QX.BCH", "#junk\n" + junk);
    r.host.type("\x1B\x1B\x1B", 60000);  // anything that waits is broken off
    r.call("junk 1,2");
    EXPECT_EQ(r.p.batch.current_line, -1) << round;
    // Lines, arguments, locals and registers are given back; with the global
    // variables deleted nothing of the heap stays taken.
    r.p.dispatcher.dispatch("delusr", 0);
    EXPECT_EQ(r.p.batch.heap.used(), 0u) << round;
  }
}

// ESC leaves the loop; where ESC is the command's answer (batkey, readbox,
// waithook) a second ESC within a second does.
TEST(BatchBadInput, EscLeavesALoopAroundACommandThatReadsKeys) {
  const struct {
    const char* body;
    bool twice;
  } cases[] = {{"ssw", false},           {"set", false},        {"batkey 0,digit", true},
               {"batkey u,key", true},   {"readbox a", true},   {"waithook", true},
               {"wait 100", false},      {"wait \"x\",1", false}, {"waitf c", false},
               {"read v,0,1", false}};
  for (const auto& c : cases) {
    BatchRig r;
    r.line.carrier(true);
    r.section("t", std::string("loop\n") + c.body + "\nendloop");
    r.host.type("\x1B", 1000);
    if (c.twice) r.host.type("\x1B", 1500);
    r.call("t");
    EXPECT_TRUE(r.p.batch.batch_abort) << c.body;
    EXPECT_LT(r.m.now_ms(), 3000) << c.body;
  }
}

// One ESC is the answer: a cancelled readbox skips the question, batkey
// gives ESC's code, waithook ends without hanging up; the batch goes on.
TEST(BatchBadInput, EscIsTheAnswerAtReadboxBatkeyAndWaithook) {
  const struct {
    const char* line;
    int32_t errorlevel;
  } cases[] = {{"readbox a", 1}, {"batkey k,Key?", 28}, {"waithook", 1}};
  for (const auto& c : cases) {
    BatchRig r;
    r.line.carrier(true);
    r.section("t", std::string(c.line) + "\nadd 1");
    r.host.type("\x1B", 1000);
    const size_t dtr_changes = r.line.dtr_log().size();
    r.call("t");
    EXPECT_FALSE(r.p.batch.batch_abort) << c.line;
    EXPECT_EQ(r.errorlevel(), c.errorlevel) << c.line;
    EXPECT_EQ(r.line.dtr_log().size(), dtr_changes) << c.line;  // no hang-up
    EXPECT_EQ(r.var("a"), "<none>") << c.line;
  }
}

std::string sample_batch_file() {
  std::ifstream in(std::string(TW_SOURCE_DIR) + "/share/QX.BCH", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BatchBadInput, AnEndlessFileHangsNeitherFreadNorAWait) {
  // fopen takes regular files only: an endless device or a FIFO nobody
  // writes holds neither the open nor a read; the batch stops at the note.
  for (const bool fifo : {false, true}) {
    BatchRig r;
    const std::string path = r.dir / "endless.txt";
    ASSERT_EQ(fifo ? ::mkfifo(path.c_str(), 0600) : ::symlink("/dev/zero", path.c_str()), 0);
    r.section("t", "fopen endless.txt\nfread a\nsetusr done=1");
    r.call("t");
    EXPECT_EQ(r.var("done"), "<none>") << fifo;
    EXPECT_NE(r.screen().find("endless.txt: not a regular file, not read [t:1]"), std::string::npos) << r.screen();
  }
  // A wait on a file fed without end, each turn taking a millisecond as on
  // a line: its time-out comes, and so does ESC.
  struct Case {
    std::string wait;
    int64_t esc_at;  // -1: none
    int64_t ends_by;
  };
  for (const Case& c : {Case{"wait \"tarnwick never\",2", -1, 2000}, Case{"wait \"tarnwick never\"", 700, 700}}) {
    BatchRig r;
    ::symlink("/dev/urandom", (r.dir / "noise.txt").c_str());
    r.host.on_read_input = [&] { r.host.advance(1); };
    if (c.esc_at >= 0) r.host.type("\x1b", c.esc_at);
    r.section("t", "rsfile noise.txt\n" + c.wait + "\nsetusr after=1");
    r.call("t");
    EXPECT_GE(r.m.now_ms(), c.ends_by) << c.wait;
    EXPECT_LT(r.m.now_ms(), c.ends_by + 1500) << c.wait;  // the time-out counts whole seconds
    EXPECT_EQ(r.var("after"), c.esc_at >= 0 ? "<none>" : "1") << c.wait;
  }
}

TEST(SampleBatchFile, IsShiftJisWithCrLfLines) {
  const std::string text = sample_batch_file();
  ASSERT_FALSE(text.empty());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_EQ(text[i - 1], '\r') << "line end at " << i;
    }
  }
  EXPECT_NE(text.find(sjis("汎用ログイン")), std::string::npos);
}

TEST(SampleBatchFile, LoginAnswersThePromptsAndEndsAtTheShell) {
  BatchRig r;
  r.dir.file("QX.BCH", sample_batch_file());
  r.m.env.set("QXPASS", "pw-from-env");
  r.line.reply("Debian GNU/Linux 12\r\nhost login: ")
      .expect("taro\r")
      .reply("taro\r\n")
      .after(50)
      .reply("Password: ")
      .expect("pw-from-env\r")
      .reply("\r\nLast login: Sun Dec 20 on pts/1\r\ntaro@host:~$ ");
  r.call("login taro");
  EXPECT_EQ(r.line.sent(), "taro\rpw-from-env\r");
  EXPECT_FALSE(r.p.batch.batch_abort);
  EXPECT_LT(r.m.now_ms(), 5000) << r.screen();
}

// Called from the menu after the prompt was shown: the host is woken with a
// line end; the demo host's command prompt ends the login, and a later
// "Password:" is no longer answered.
TEST(SampleBatchFile, LoginWakesTheHostAndEndsAtTheDemoHostsPrompt) {
  BatchRig r;
  r.dir.file("QX.BCH", sample_batch_file());
  r.m.env.set("QXPASS", "pw");
  r.line.expect("\r")
      .reply("\r\nlogin: ")
      .expect("taro\r")
      .reply("Password: ")
      .expect("pw\r")
      .reply("\r\nHello, taro. You are the only caller today.\r\n\r\n  G  Goodbye (log off)\r\nCommand? ")
      .after(1000)
      .reply("Password: ");
  r.call("login taro");
  EXPECT_EQ(r.line.sent(), "\rtaro\rpw\r");
  EXPECT_FALSE(r.p.batch.batch_abort);
  EXPECT_LT(r.m.now_ms(), 8000) << r.screen();
}

// A failed login and a host that never prompts both say so, stop the
// batch and leave the colour as it was.
TEST(SampleBatchFile, LoginSaysWhatHappenedAndGivesTheColourBack) {
  const struct {
    const char* name;
    bool prompts;
    const char* message;
  } cases[] = {
      {"incorrect", true, "ログインできませんでした"},
      {"silent", false, "プロンプトが来ませんでした"},
  };
  for (const auto& c : cases) {
    BatchRig r;
    r.dir.file("QX.BCH", sample_batch_file());
    r.m.env.set("QXPASS", "wrong");
    if (c.prompts) {
      r.line.reply("login: ").expect("taro\r").reply("Password: ").expect("wrong\r").reply("\r\nLogin incorrect\r\n");
    }
    const uint8_t attr = r.m.work.display_attr;
    r.call("login taro");
    EXPECT_TRUE(r.p.batch.batch_abort) << c.name;
    EXPECT_NE(r.screen().find(c.message), std::string::npos) << c.name << "\n" << r.screen();
    EXPECT_EQ(r.m.work.display_attr, attr) << c.name;
    EXPECT_LT(r.m.now_ms(), 40000) << c.name;
    if (!c.prompts) {
      EXPECT_EQ(r.line.sent(), "\r\r") << c.name;  // woken twice
    }
  }
}

TEST(SampleBatchFile, LogsCountsTheLogFiles) {
  BatchRig r;
  r.dir.file("QX.BCH", sample_batch_file());
  r.dir.file("1220.LOG", "");
  r.dir.file("1221.LOG", "");
  r.call("logs");
  EXPECT_EQ(r.screen(), "1220.LOG\n1221.LOG\nログファイルの数: 2");
}

}  // namespace
}  // namespace tw
