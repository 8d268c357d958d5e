// The session log on the simulated machine: names by date, what the receive
// pump writes in raw and cooked mode, reopening, the line counter on f·5, the
// logon and logoff blocks, the batch commands, and a full disk for real (a
// child held by RLIMIT_FSIZE).
#include "log/session_log.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>

#include "log/log_rig.h"
#include "platform/key_event.h"
#include "support/file_size_limit.h"

namespace tw {
namespace {

TEST(SessionLog, DatePatternNameFollowsTheDayButAnOpenLogKeepsItsFile) {
  LogRig r;
  r.p.settings.logname = "*";
  r.at(2026, 12, 31, 23, 59, 50);
  ASSERT_TRUE(r.p.log.open(true, false));
  EXPECT_EQ(r.p.log.last_path(), "1261231.LOG");
  r.receive("before\r\n");
  r.pass(20);  // into 2027
  EXPECT_EQ(r.p.log.log_path(), "1270101.LOG");
  r.p.log.reopen();  // as the pump does every 512 lines: the same file
  r.receive("after\r\n");
  r.p.log.close();
  EXPECT_EQ(r.file("1261231.LOG"), "before\r\nafter\r\n");
  r.p.log.toggle();  // a new open takes today's name
  r.receive("new day\r\n");
  r.p.log.toggle();
  EXPECT_EQ(r.file("1270101.LOG"), "new day\r\n");
}

TEST(SessionLog, RawAndCookedBytesOfThePump) {
  const std::string sent = "ab\r\ncd\rx\bq\x1b[1mz\x0c";
  struct Case {
    int rawlog, binlog;
    std::string want;
  } cases[] = {
      // Cooked: what is shown; a lone CR gives nothing, BS stays, FF clears (LF).
      {0, 0, "ab\r\ncdx\bqz\r\n"},
      {0, 1, "ab\ncdx\bqz\n"},
      // Raw: every byte as received; text mode drops CR and writes CR LF for LF.
      {1, 0, "ab\r\ncdx\bq\x1b[1mz\x0c"},
      {1, 1, "ab\r\ncd\rx\bq\x1b[1mz\x0c"},
  };
  for (const Case& c : cases) {
    LogRig r;
    r.p.settings.rawlog = static_cast<uint16_t>(c.rawlog);
    r.p.settings.binlog = static_cast<uint16_t>(c.binlog);
    r.p.settings.logname = "X.LOG";
    ASSERT_TRUE(r.p.log.open(true, false));
    r.receive(sent);
    r.p.log.close();
    EXPECT_EQ(r.file("X.LOG"), c.want) << c.rawlog << c.binlog;
  }
}

TEST(SessionLog, OpeningAppendsAndTextModeWritesOverCtrlZ) {
  LogRig r;
  r.p.settings.logname = "X.LOG";
  r.dir.file("X.LOG", "one\r\n\x1a");
  r.p.log.open(true, false);
  r.p.log.put_text("two\n");
  r.p.log.close();
  EXPECT_EQ(r.file("X.LOG"), "one\r\ntwo\r\n");
  r.p.settings.binlog = 1;
  r.dir.file("X.LOG", "one\r\n\x1a");
  r.p.log.open(true, false);
  r.p.log.put_text("two\r\n");
  r.p.log.close();
  EXPECT_EQ(r.file("X.LOG"), "one\r\n\x1atwo\r\n");
}

TEST(SessionLog, TheFreeSpaceShownIsThatOfTheLogsOwnFileSystem) {
  // The log on another file system (a tmpfs) than the current directory.
  struct statvfs here{}, there{};
  struct stat a{}, b{};
  std::string tmpl = "/dev/shm/tw-log-XXXXXX";
  if (!::mkdtemp(tmpl.data())) GTEST_SKIP() << "no /dev/shm";
  const std::string other = tmpl;
  LogRig r;
  r.m.files.set_root("/");
  if (::stat(other.c_str(), &a) != 0 || ::stat(r.dir.path().c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    ::rmdir(other.c_str());
    GTEST_SKIP() << "/dev/shm is not a file system of its own here";
  }
  r.p.settings.logname = other + "/X.LOG";
  ASSERT_TRUE(r.p.log.open(true, true));
  r.p.log.close();
  ASSERT_EQ(::statvfs(other.c_str(), &there), 0);
  ASSERT_EQ(::statvfs(r.dir.path().c_str(), &here), 0);
  std::filesystem::remove_all(other);
  const std::string screen = r.screen();
  const size_t at = screen.find("Disk free space ");
  ASSERT_NE(at, std::string::npos) << screen;
  const double shown = std::stod(screen.substr(at + 16));
  const double log_fs = static_cast<double>(there.f_bavail) * there.f_frsize;
  const double cwd_fs = static_cast<double>(here.f_bavail) * here.f_frsize;
  // Others may write meanwhile: the figure is the one nearer the log's.
  EXPECT_LT(std::abs(shown - log_fs), std::abs(shown - cwd_fs)) << screen;
}

TEST(SessionLog, VerboseOpenAndFilesThatCannotBeMade) {
  LogRig r;
  r.p.settings.logname = "A:\\LOGS\\X.LOG";
  r.dir.dir("LOGS");
  ASSERT_TRUE(r.p.log.open(true, true));
  EXPECT_NE(r.screen().find("Open LOG [A:\\LOGS\\X.LOG] (cooked:text), Disk free space "), std::string::npos)
      << r.screen();
  r.p.log.close();
  for (const char* name : {"A:\\NOSUCH\\X.LOG", "A:\\LOGS"}) {  // a missing directory; a directory
    r.p.settings.logname = name;
    EXPECT_FALSE(r.p.log.open(true, false)) << name;
    EXPECT_FALSE(r.p.log.is_open());
    EXPECT_NE(r.screen().find("ログファイルをディスクにつくれません"), std::string::npos);
  }
  r.p.log.put_text("nothing\n");  // with no log open, nothing happens
}

TEST(SessionLog, LineCounterOnF5AndTheReopenEvery512Lines) {
  LogRig r;
  r.p.settings.logname = "X.LOG";
  r.p.settings.sw1 = 1;
  r.p.fkeys.set_label_set(FkeyLabels::kSetPlain);
  const std::string f5 = r.m.keydefs.get(SessionLog::kCounterKey);
  r.p.log.open(true, false);
  EXPECT_EQ(r.m.keydefs.get(SessionLog::kCounterKey), "\xFE" "0000 \xFE");
  std::string text;
  for (int i = 0; i < 600; ++i) text += "line\r\n";
  r.receive(text);
  EXPECT_EQ(r.p.log.log_lines(), 600u);  // the reopen at 511 keeps counting
  EXPECT_EQ(r.m.keydefs.get(SessionLog::kCounterKey), "\xFE" "0600 \xFE");
  EXPECT_NE(r.bottom_row().find("0600"), std::string::npos) << r.bottom_row();
  r.p.log.close();
  EXPECT_EQ(r.file("X.LOG").size(), 600u * 6);
  EXPECT_EQ(r.m.keydefs.get(SessionLog::kCounterKey), f5);
  // The same path again goes on counting; a new one starts at 0.
  r.p.log.open(true, false);
  r.receive("x\n");
  EXPECT_EQ(r.p.log.log_lines(), 601u);
  r.p.settings.logname = "Y.LOG";
  r.p.log.open(true, false);
  EXPECT_EQ(r.p.log.log_lines(), 0u);
  for (uint32_t i = 0; i < 123456; ++i) r.p.log.count_line();
  EXPECT_EQ(r.m.keydefs.get(SessionLog::kCounterKey), "\xFE" "23456\xFE");
}

// What the pump gives the log is gathered and written once a turn of the
// terminal loop (and whenever the buffer fills), not once a line.
TEST(SessionLog, ATurnsLinesReachTheFileTogether) {
  LogRig r;
  r.p.settings.logname = "T.LOG";
  ASSERT_TRUE(r.p.log.open(true, false));
  for (char c : std::string_view("one\r\ntwo\r\n")) r.p.pump.rx_line_byte(static_cast<uint8_t>(c));
  EXPECT_EQ(r.file("T.LOG"), "") << "written before the turn ended";
  r.line.feed("three\r\nfour\r\n");
  KeyEvent esc;
  esc.scan = scan::kEsc;
  esc.bytes = "\x1B";
  r.host.key_at(r.m.now_ms() + 50, esc);  // the menu key once the line's bytes are in
  r.p.term.terminal_loop();
  EXPECT_EQ(r.file("T.LOG"), "one\r\ntwo\r\nthree\r\nfour\r\n");
  // More than the buffer holds in one turn: every full buffer is written.
  const size_t before = r.file("T.LOG").size();
  r.p.log.put_text(std::string(SessionLog::kBufferBytes + 10, 'x'));
  EXPECT_EQ(r.file("T.LOG").size(), before + SessionLog::kBufferBytes);
  r.p.log.close();
  EXPECT_EQ(r.file("T.LOG").size(), before + SessionLog::kBufferBytes + 10);
}

TEST(SessionLog, LogonBlockOncePerConnectionAndTheOpenCommand) {
  LogRig r;
  r.at(1990, 1, 5, 12, 34, 56);
  r.p.settings.logname = "X.LOG";
  r.p.settings.lag = 0;
  r.carrier(true);  // no log open yet: no block
  r.pass(100);
  std::string args = "";
  cmd_open(r.p, args, 1);  // the open command writes it while the carrier is present
  r.p.log.toggle();
  r.p.log.toggle();  // toggled: not written again
  r.receive("hello\r\n");
  r.p.log.close();
  EXPECT_EQ(r.file("X.LOG"), "\r\n[NONAME]\r\n++  Logon  : Fri Jan 05 12:34:56 1990\r\n\r\nhello\r\n");
  args = "\"Y.LOG\"";
  cmd_open(r.p, args, 1);
  EXPECT_EQ(r.p.settings.logname, "Y.LOG");
  args = "\"text\\n\"";
  cmd_lputs(r.p, args, 1);
  r.pass(100);
  r.line.set_carrier(false);
  r.p.serial.rs_available();  // the call ends: the logoff block, the log closed
  EXPECT_FALSE(r.p.log.is_open());
  EXPECT_EQ(r.file("Y.LOG"),
            "text\r\n\r\n++  Logoff : Fri Jan 05 12:38:16 1990\r\n++  Access : 00:03:20\r\n\r\n////////////////\r\n");
  r.p.settings.redundancy = 0;
  r.carrier(true);
  args = "";
  cmd_open(r.p, args, 1);
  r.p.log.put_text("plain\n");
  cmd_close(r.p, args, 1);
  EXPECT_EQ(r.file("Y.LOG").substr(r.file("Y.LOG").size() - 7), "plain\r\n");
}

// The log on a file held to 2000 bytes: what fitted stays, the log closes
// with its message, echo is on and the text goes on reaching the screen;
// whether a turn brings one line or many.
TEST(SessionLog, DiskFullClosesTheLogAndLosesNothingWritten) {
  for (const int lines_per_turn : {1, 40}) {
    SCOPED_TRACE(lines_per_turn);
    test::TempDir out;
    const int status = test::status_with_file_size_limit(2000, [&] {
      LogRig r;
      r.m.files.set_root(out.path());
      r.m.files.set_current_dir(out.path());
      r.p.settings.logname = "FULL.LOG";
      r.p.settings.echo = 0;
      if (!r.p.log.open(true, false)) return 10;
      std::string turn;
      for (int i = 0; i < lines_per_turn; ++i) turn += "0123456789\r\n";
      for (int i = 0; i < 300 && r.p.log.is_open(); ++i) r.receive(turn);
      if (r.p.log.is_open() || !r.p.settings.echo) return 11;
      if (r.screen().find("Disk full! Closed logfile.") == std::string::npos) return 12;
      r.receive("still shown\r\n");
      if (r.screen().find("still shown") == std::string::npos) return 13;
      return 0;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string want;
    while (want.size() < 2000) want += "0123456789\r\n";
    want.resize(2000);
    std::ifstream f(out / "FULL.LOG", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()), want);
  }
}

}  // namespace
}  // namespace tw
