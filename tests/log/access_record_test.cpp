// The access record on the simulated machine: a call timed from carrier rise
// to fall and charged from QX.FEE, the line of QX.REC, blips, a number
// without a tariff, record files that cannot be written, the seconds of
// errono and the live display.
#include "log/access_record.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "log/log_rig.h"
#include "support/file_size_limit.h"

namespace tw {
namespace {

struct CallRig : LogRig {
  CallRig() {
    dir.file("QX.FEE", "local 180 60 45 10\r\n03- 180 60 45 10\r\n");
    dir.file("qx.cal", "12 23\r\n");
    p.book.entry_name = sjis("草の根");
    number("03-1234-5678");
    p.settings.logname = "X.LOG";
    at(2026, 12, 16, 10, 0);  // a Wednesday
  }
  void number(const std::string& n) {
    p.book.entry_numbers[0] = n;
    p.book.current_number = 0;
  }
  // A call of the given seconds from now (the carrier watch adds cdlost).
  void call(int seconds) {
    carrier(true);
    pass(seconds);
    carrier(false);
  }
  size_t count(std::string_view text) const {
    const std::string s = screen();
    size_t n = 0;
    for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
    return n;
  }
};

TEST(AccessRecord, CallIsTimedChargedAndRecorded) {
  CallRig r;
  r.p.log.open(true, false);
  r.call(180);  // 180 s and lag 10: 190 s, units at 0 and 180 s
  EXPECT_EQ(r.p.access.connection_time(), 190);
  EXPECT_EQ(r.file("QX.REC"),
            "Wed Dec 16 09:59:50 2026 [00:03:10] 0020yen  " + sjis("草の根") + "  03-1234-5678\r\n");
  EXPECT_TRUE(r.p.batch.batch_abort);
  EXPECT_FALSE(r.p.log.is_open());
  EXPECT_NE(r.file("X.LOG").find("++  Access : 00:03:10"), std::string::npos);
  EXPECT_EQ(r.count("回線切断"), 1u);
  EXPECT_EQ(r.count("access time : 00:03:10,  phone charge : 20 yen"), 1u) << r.screen();
  EXPECT_EQ(r.p.book.entry_name, "[NONAME]");  // the current entry is reset
  EXPECT_EQ(r.p.book.current_number_text(), "");
  EXPECT_EQ(r.p.access.logon_time(), 0);
  // A second call, recorded with the layout of a lower-case record name.
  r.p.access.set_record_names("rec.log", "");
  r.number("1234");
  r.call(30);
  EXPECT_EQ(r.file("rec.log"), "Wed Dec 16 10:02:50 2026 [00:00:40] 0010yen  [NONAME]\r\n");
}

// QXFILES=UTF8: the record line is written in UTF-8 (the tables read as
// UTF-8 too); without it, in Shift-JIS as ever.
TEST(AccessRecord, RecordLineInTheFilesEncoding) {
  const struct {
    bool utf8_files;
    std::string name;  // the entry's name as it lands in the file
  } cases[] = {
      {true, "草の根"},
      {false, sjis("草の根")},
  };
  for (const auto& c : cases) {
    CallRig r;
    r.p.state.utf8_files = c.utf8_files;
    if (c.utf8_files) {
      // UTF-8 tables with Japanese comments and a byte-order mark; today is a
      // holiday, whose rate (a unit of 60 s) is charged.
      r.dir.file("QX.FEE", "\xEF\xBB\xBF" "市内 180 60 45 10\r\n; 東京\r\n03- 180 60 45 10\r\n");
      r.dir.file("qx.cal", "\xEF\xBB\xBF" "12 16 休み\r\n");
    }
    r.call(180);
    const std::string want_charge = c.utf8_files ? "0040yen" : "0020yen";
    EXPECT_EQ(r.file("QX.REC"),
              "Wed Dec 16 09:59:50 2026 [00:03:10] " + want_charge + "  " + c.name + "  03-1234-5678\r\n")
        << c.utf8_files;
  }
}

TEST(AccessRecord, BlipDuringABatchStopsItAndRecordsNothing) {
  CallRig r;
  r.dir.file("QX.BCH", "#b\r\nwait \"never\",30\r\necho after\r\n");
  r.line.carrier(true).after(2000).carrier(false);  // lag 10 + 2 s: not more than lag + 3
  r.p.batch.call_batch("b", true);
  EXPECT_TRUE(r.p.batch.batch_abort);
  EXPECT_EQ(r.screen().find("after"), std::string::npos) << r.screen();
  EXPECT_EQ(r.file("QX.REC"), "<none>");
  EXPECT_EQ(r.count("access time"), 0u);  // no call ended
  EXPECT_NE(r.p.access.logon_time(), 0);
  EXPECT_EQ(r.p.book.current_number_text(), "03-1234-5678");
}

TEST(AccessRecord, NumberWithoutATariffIsSaidOncePerConnection) {
  CallRig r;
  r.number("06-1111-2222");
  r.carrier(true);
  r.pass(60);
  EXPECT_EQ(r.p.access.access_text(), "access time : 00:01:10");
  r.p.access.access_text();
  r.pass(60);
  r.carrier(false);
  EXPECT_EQ(r.count("この市外局番の料金表はありません"), 1u);
  EXPECT_NE(r.file("QX.REC").find("] 0000yen  "), std::string::npos);
  r.number("06-1111-2222");
  r.call(60);
  EXPECT_EQ(r.count("この市外局番の料金表はありません"), 2u);
  // TNC and no number are free without a look at the table.
  for (const char* number : {"TNC", ""}) {
    r.number(number);
    r.call(60);
  }
  EXPECT_EQ(r.count("この市外局番の料金表はありません"), 2u);
}

TEST(AccessRecord, RecordFileThatIsADirectory) {
  CallRig r;
  r.dir.dir("QX.REC");
  r.p.log.open(true, false);
  r.call(100);
  EXPECT_EQ(r.count("アクセス記録 QX.REC に書き込めません"), 1u) << r.screen();
  EXPECT_NE(r.file("X.LOG").find("++  Logoff : "), std::string::npos);  // the log still gets its block
  EXPECT_EQ(r.p.book.current_number_text(), "03-1234-5678");  // and the entry stays
}

// A record line that does not fit under the file-size limit leaves the file
// exactly as it was, its Ctrl-Z included.
TEST(AccessRecord, RecordLineIsWrittenWholeOrNotAtAll) {
  test::TempDir out;
  const std::string before = "old line\r\n\x1a";
  out.file("QX.REC", before);
  const int status = test::status_with_file_size_limit(before.size() + 20, [&] {
    CallRig r;
    r.m.files.set_root(out.path());
    r.m.files.set_current_dir(out.path());
    r.call(100);
    if (r.count("アクセス記録 QX.REC に書き込めません") != 1) return 10;
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream f(out / "QX.REC", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()), before);
}

TEST(AccessRecord, SecondsOfErronoAndTheLiveDisplay) {
  CallRig r;
  r.p.dispatcher.dispatch("set errono=sec", 1);
  EXPECT_EQ(r.p.settings.ERRORLEVEL, -1);  // no carrier
  r.carrier(true);
  r.pass(65);
  r.p.dispatcher.dispatch("set errono=sec", 1);
  EXPECT_EQ(r.p.settings.ERRORLEVEL, 75);

  r.p.dispatcher.dispatch("watch 3,4", 1);
  const auto at = [&](int col, size_t n) {  // characters of the bottom row, 1-based column
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(r.m.vram.ch(0, r.p.settings.lines - 1, col - 1 + static_cast<int>(i)));
    return s;
  };
  r.receive("\r\n");  // each received line updates it
  EXPECT_EQ(at(19, 6), " 1m15s");
  EXPECT_EQ(at(26, 6), " \\ 10.");
  r.pass(100 * 60);
  r.p.access.update_live_display();
  EXPECT_EQ(at(19, 7), "1h41m15");
  EXPECT_EQ(at(26, 6), " \\340.");  // 6075 s at 180 s units, estimated: 34 units
  r.p.dispatcher.dispatch("watch 8,11", 1);  // slot 8 at column 57; 11 is no slot
  r.pass(1);
  r.p.access.update_live_display();
  EXPECT_EQ(at(57, 7), "1h41m16");
}

}  // namespace
}  // namespace tw
