// Text upload against a scripted host on virtual time: line ends, the
// waitchar wait with its keys and resend, lndelay, '#' lines, folding and
// the kanji code on the line, the f·3 counter, the summary and its log line,
// the batch's error reports.
#include "commands/upload.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "batch/batch_rig.h"
#include "platform/control_codes.h"
#include "platform/sim/sim_host.h"

namespace tw {
namespace {

struct UploadRig : BatchRig {
  // Uploads a file of UTF-8 text (stored as Shift-JIS) as the menu's T does.
  void upload(std::string_view text, std::string_view args = "up.txt") {
    file("up.txt", text);
    p.upload.sendtext(args);
  }
  bool shows(std::string_view utf8_text) const { return screen().find(utf8_text) != std::string::npos; }
  std::string summary(int lines) const { return "[ 転送行数 " + std::to_string(lines) + ", 所用時間 "; }
  // Sending in the code skanji (JIS with ESC $ @ and ESC ( B), no echo waited for.
  void send_code(uint16_t skanji) {
    p.settings.waitchar.clear();
    p.settings.skanji = skanji;
    p.settings.kin = "\x1B$@";
    p.settings.kout = "\x1B(B";
  }
};

TEST(Upload, EachLineGoesWithTheLineEndAndWaitsForTheEcho) {
  const struct {
    const char* name;
    const char* text;
    uint16_t txterm;
    std::string sent;
    int lines;
  } cases[] = {
      {"LF file, CR sent", "ab\ncd\n", kEndCr, "ab\rcd\r", 2},
      {"CR LF file, CR sent", "ab\r\ncd\r\n", kEndCr, "ab\rcd\r", 2},
      {"CR LF sent", "ab\ncd\n", kEndCrLf, "ab\r\ncd\r\n", 2},
      {"no final line end: the last line has none and no wait", "ab\ncd", kEndCr, "ab\rcd", 2},
      {"a 200-character line counts three screen lines", nullptr, kEndCr, std::string(200, 'x') + "\r", 3},
      {"empty file", "", kEndCr, "", 0},
  };
  for (const auto& c : cases) {
    UploadRig r;
    r.p.settings.txterm = c.txterm;
    const std::string text = c.text ? c.text : std::string(200, 'x') + "\n";
    // The host echoes each line when its line end has come, and only then.
    const std::string end = c.txterm == kEndCr ? "\r" : "\r\n";
    for (size_t from = 0; from < c.sent.size();) {
      const size_t at = c.sent.find(end, from);
      if (at == std::string::npos) break;
      r.line.expect(c.sent.substr(from, at + end.size() - from)).reply(c.sent.substr(from, at - from) + "\r\n");
      from = at + end.size();
    }
    const std::string f3 = r.m.keydefs.get(Upload::kCounterKey);
    r.upload(text);
    EXPECT_EQ(r.line.sent(), c.sent) << c.name;
    EXPECT_TRUE(r.shows(r.summary(c.lines) + "00:00:00 ]")) << c.name << "\n" << r.screen();
    EXPECT_EQ(r.m.keydefs.get(Upload::kCounterKey), f3) << c.name;
  }
}

TEST(Upload, AMissingFileIsSaidAndIsNoBatchError) {
  UploadRig r;
  r.section("t", "sendtext nosuch.txt\nadd 1");
  r.call("t");
  EXPECT_EQ(r.line.sent(), "");
  EXPECT_TRUE(r.shows("文書ファイルが見つかりません"));
  EXPECT_EQ(r.errorlevel(), 1);
}

// Keys while the line waits for its echo: CTRL-R sends it again at once,
// CTRL-N goes on without the echo, ESC ends the upload; other keys go to
// the host.
TEST(Upload, KeysDuringTheWaitForWaitchar) {
  const struct {
    const char* key;
    std::vector<std::pair<std::string, std::string>> then;  // what the host expects next and answers
    std::string sent;
    int lines;
  } cases[] = {
      {"\x12", {{"ab\r", "ab\r\n"}, {"cd\r", "cd\r\n"}}, "ab\rab\rcd\r", 2},
      {"\x0E", {{"cd\r", "cd\r\n"}}, "ab\rcd\r", 2},
      {"\x1B", {}, "ab\r", 0},
      {"z", {{"z", "\r\n"}, {"cd\r", "cd\r\n"}}, "ab\rzcd\r", 2},
  };
  for (const auto& c : cases) {
    UploadRig r;
    r.p.settings.waitchar = "\r\n";
    r.line.expect("ab\r").reply("ab\r");  // CR alone does not confirm the line
    r.host.type(c.key, 1000);
    for (const auto& [expect, reply] : c.then) r.line.expect(expect).reply(reply);
    r.upload("ab\ncd\n");
    EXPECT_EQ(r.line.sent(), c.sent) << c.key;
    EXPECT_TRUE(r.shows(r.summary(c.lines))) << c.key;
    EXPECT_EQ(r.shows("再送信"), c.key[0] == Upload::kCtrlR) << c.key;
  }
}

// resend seconds without the echo send the line again; an echo that comes
// late but within them is taken. Typed from the menu, no other limit.
TEST(Upload, ResendAfterTheSecondsWithoutAnswer) {
  const struct {
    int resend;
    int64_t echo_ms;  // when the host answers the first sending (-1: never)
    std::string sent;
  } cases[] = {
      {2, 1500, "ab\rcd\r"},
      {2, -1, "ab\rab\rcd\r"},
      {0, 400'000, "ab\rcd\r"},
  };
  for (const auto& c : cases) {
    UploadRig r;
    r.p.settings.resend = static_cast<uint16_t>(c.resend);
    r.line.expect("ab\r");
    if (c.echo_ms >= 0) r.line.after(c.echo_ms).reply("ab\r\n");
    else r.line.expect("ab\r").reply("ab\r\n");
    r.line.expect("cd\r").reply("cd\r\n");
    r.upload("ab\ncd\n");
    EXPECT_EQ(r.line.sent(), c.sent) << c.resend << " " << c.echo_ms;
    if (c.echo_ms < 0) {
      EXPECT_TRUE(r.shows("再送信"));
      EXPECT_EQ(r.m.now_ms(), 3000);  // more than 2 whole seconds
    } else {
      EXPECT_EQ(r.m.now_ms(), c.echo_ms);
    }
  }
}

TEST(Upload, InABatchTheWaitEndsAfter255SecondsWithAnError) {
  UploadRig r;
  r.section("t", "sendtext up.txt\nadd 1");
  r.file("up.txt", "ab\ncd\n");
  r.call("t");
  EXPECT_EQ(r.line.sent(), "ab\r");
  EXPECT_GT(r.m.now_ms(), 255'000);
  EXPECT_LE(r.m.now_ms(), 256'000);
  EXPECT_TRUE(r.shows("ERROR in [t:1]"));
  EXPECT_EQ(r.errorlevel(), 0);
}

TEST(Upload, EscInABatchIsAUsersBreakAfterTheLinesThatWent) {
  UploadRig r;
  r.section("t", "sendtext up.txt\nadd 1");
  r.file("up.txt", "one\ntwo\nthree\n");
  r.line.expect("one\r").reply("one\r\n").expect("two\r").reply("two\r\n");
  r.host.type("\x1B", 5000);
  r.call("t");
  EXPECT_EQ(r.line.sent(), "one\rtwo\rthree\r");
  EXPECT_TRUE(r.shows(r.summary(2)));
  EXPECT_TRUE(r.shows("User's Break in [t:1]"));
  EXPECT_EQ(r.errorlevel(), 0);
}

// ESC ends the upload at once wherever it comes: while a line goes out,
// while the line waits for its echo, in the pause after it. The summary
// counts the lines that went whole.
TEST(Upload, EscStopsAtOnceAndTheSummaryCountsWhatWent) {
  const struct {
    const char* name;
    int64_t esc_ms;
    uint16_t lndelay, sw2;
    std::string sent;
    int lines;
  } cases[] = {
      {"in the pause", 1500, 5000, 0, "first line\r", 1},
      {"while the second line is waited for", 1500, 0, 0, "first line\rsecond\r", 1},
      {"while a paced line goes out", 35, 0, 1, "firs", 0},
  };
  for (const auto& c : cases) {
    UploadRig r;
    r.p.settings.lndelay = c.lndelay;
    r.p.settings.sw2 = c.sw2;  // 10 ms after each byte
    r.line.expect("first line\r").reply("first line\r\n");
    r.host.type("\x1B", c.esc_ms);
    r.upload("first line\nsecond\nthird\n");
    EXPECT_EQ(r.line.sent(), c.sent) << c.name;
    EXPECT_TRUE(r.shows(r.summary(c.lines))) << c.name << "\n" << r.screen();
    EXPECT_LT(r.m.now_ms(), c.esc_ms + 100) << c.name;
  }
}

TEST(Upload, LocalEchoShowsTheLinesAsTheyGo) {
  UploadRig r;
  r.p.settings.localecho = 1;
  r.p.settings.waitchar.clear();
  r.upload("echoed here\n");
  EXPECT_EQ(r.line.sent(), "echoed here\r");
  EXPECT_TRUE(r.shows("echoed here")) << r.screen();
}

// lndelay pauses after each line; a '#' line with xcmd ON is a command
// (here changing the pause) and is not sent.
TEST(Upload, LndelayAndCommandLines) {
  UploadRig r;
  r.p.settings.waitchar.clear();
  r.p.settings.lndelay = 1000;
  r.upload("a\nb\n");
  EXPECT_EQ(r.line.sent(), "a\rb\r");
  EXPECT_GE(r.m.now_ms(), 2 * 1000 - 2 * Sender::kStepMs);

  UploadRig x;
  x.p.settings.waitchar.clear();
  x.p.settings.lndelay = 1000;
  x.p.settings.xcmd = 1;
  x.upload("#set lndelay=100 ; comment\na\nb\n#nosuch 1\n");
  EXPECT_EQ(x.line.sent(), "a\rb\r#nosuch 1\r");  // an unknown command is text
  EXPECT_EQ(x.p.settings.lndelay, 100);
  EXPECT_LT(x.m.now_ms(), 1000);

  UploadRig off;  // xcmd OFF: every line is text
  off.p.settings.waitchar.clear();
  off.upload("#set lndelay=100\n");
  EXPECT_EQ(off.line.sent(), "#set lndelay=100\r");
  EXPECT_EQ(off.p.settings.lndelay, 0);
}

TEST(Upload, ACommandLineThatStopsTheBatchEndsTheUploadWithAnError) {
  UploadRig r;
  r.p.settings.waitchar.clear();
  r.p.settings.xcmd = 1;
  r.section("t", "sendtext up.txt\nadd 1");
  r.file("up.txt", "a\n#abort\nb\n");
  r.call("t");
  EXPECT_EQ(r.line.sent(), "a\r");
  EXPECT_TRUE(r.shows("ERROR in [t:1]"));
  EXPECT_EQ(r.errorlevel(), 0);
}

// The width after the file name folds; the line goes out in the send code
// with the kin and kout sequences around the kanji.
TEST(Upload, FoldedLinesInTheSendCode) {
  const struct {
    uint16_t skanji;
    std::string sent;
  } cases[] = {
      {kCodeSjis, sjis("aaaa漢") + "\r" + sjis("字、") + "\r"},
      {kCodeEuc, "aaaa\xB4\xC1\r\xBB\xFA\xA1\xA2\r"},
      {kCodeJis, "aaaa\x1B$@\x34\x41\x1B(B\r\x1B$@\x3B\x7A\x21\x22\x1B(B\r"},
  };
  for (const auto& c : cases) {
    UploadRig r;
    r.send_code(c.skanji);
    r.upload("aaaa漢字、\n", "up.txt 5");
    EXPECT_EQ(r.line.sent(), c.sent) << c.skanji;
  }
}

// QXFILES=UTF8: the text file is UTF-8 (a byte-order mark skipped) and goes
// out in the line's code as a Shift-JIS file does.
TEST(Upload, AUtf8TextFileGoesInTheLinesCode) {
  const std::string utf8_file = "\xEF\xBB\xBF" "aaaa漢字、\r\n";
  const struct {
    uint16_t skanji;
    std::string sent;
  } cases[] = {
      {kCodeJis, "aaaa\x1B$@\x34\x41\x3B\x7A\x21\x22\x1B(B\r"},
      {kCodeSjis, sjis("aaaa漢字、") + "\r"},
      {kCodeEuc, "aaaa\xB4\xC1\xBB\xFA\xA1\xA2\r"},
  };
  for (const auto& c : cases) {
    UploadRig r;
    r.send_code(c.skanji);
    r.p.state.utf8_files = true;
    r.dir.file("up.txt", utf8_file);
    r.p.upload.sendtext("up.txt");
    EXPECT_EQ(r.line.sent(), c.sent) << c.skanji;
  }
}

// The count shows on f·3 while the upload runs (seen here when the host
// stops answering the third line), and the key's own definition comes back.
TEST(Upload, TheCounterOnTheLabelOfF3) {
  UploadRig r;
  const std::string x100(100, 'x');
  r.line.expect(x100 + "\r").reply(x100 + "\r\n").expect("b\r").reply("b\r\n");
  r.file("up.txt", x100 + "\nb\nc\n");
  const std::string own = r.m.keydefs.get(Upload::kCounterKey);
  EXPECT_THROW(r.p.upload.sendtext("up.txt"), SimStuck);
  EXPECT_EQ(r.m.keydefs.get(Upload::kCounterKey), "\xFE" "0003 \x01" "B");

  UploadRig done;
  done.p.settings.waitchar.clear();
  done.upload("a\n");
  EXPECT_EQ(done.m.keydefs.get(Upload::kCounterKey), own);
}

TEST(Upload, TheSummaryGoesToTheLogWithRedundancy) {
  for (const uint16_t redundancy : {1, 0}) {
    UploadRig r;
    r.p.settings.waitchar.clear();
    r.p.settings.redundancy = redundancy;
    r.p.settings.logname = "up.log";
    ASSERT_TRUE(r.p.log.open(true, false));
    r.upload("a\n");
    r.p.log.close();
    std::ifstream f(r.dir / "up.log", std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    EXPECT_EQ(log.find(sjis("[ 転送行数 1, 所用時間 00:00:00 ]")) != std::string::npos, redundancy == 1)
        << log;
  }
}

}  // namespace
}  // namespace tw
