// QXFILES=UTF8: batch files and the phone book kept in UTF-8, turned into
// Shift-JIS line by line as they are read; the access stamp written into a
// UTF-8 phone book at the bytes its columns take there; the text log written
// as UTF-8. A UTF-8 batch whose case patterns answer a host that speaks UTF-8.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "batch/batch_file.h"
#include "batch/batch_rig.h"
#include "core/program.h"
#include "dial/dial_rig.h"
#include "log/log_rig.h"

namespace tw {
namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Utf8Files, LinesComeAsShiftJisAndAreCutAsShiftJis) {
  test::TempDir dir;
  std::string kanji200;
  for (int i = 0; i < 200; ++i) kanji200 += "漢";
  dir.file("f", "漢字ｱ\r\n" + kanji200 + "\r\nbad \xFF byte\nlast");
  std::FILE* f = std::fopen((dir / "f").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  TextLine line;
  ASSERT_TRUE(read_text_line(f, line, true));
  EXPECT_EQ(line.text, sjis("漢字ｱ") + "\n");
  ASSERT_TRUE(read_text_line(f, line, true));
  EXPECT_TRUE(line.cut);  // 400 bytes of Shift-JIS
  EXPECT_EQ(line.text, sjis(kanji200).substr(0, kBatchLineMax));
  ASSERT_TRUE(read_text_line(f, line, true));
  EXPECT_EQ(line.text, "bad ? byte\n");
  ASSERT_TRUE(read_text_line(f, line, true));
  EXPECT_EQ(line.text, "last");
  EXPECT_FALSE(read_text_line(f, line, true));
  std::fclose(f);
}

TEST(Utf8Files, AUtf8BatchAnswersAUtf8Host) {
  BatchRig r;
  r.p.state.utf8_files = true;
  r.p.settings.rkanji = kCodeUtf8;
  r.p.settings.skanji = kCodeUtf8;
  // Written as a Linux editor writes it: UTF-8, LF line ends.
  r.dir.file("QX.BCH",
             "#ログイン\n"
             "case 30\n"
             "\"お名前は？\" : sendln ゲスト\n"
             "\"合言葉：\" : sendln 山と川\n"
             "\"ようこそ\" : exit\n"
             "end\n"
             "setusr 結果=入れた\n");
  r.line.reply("お名前は？ ")
      .expect("ゲスト\r")
      .reply("\r\n合言葉： ")
      .expect("山と川\r")
      .reply("\r\nようこそ、ゲストさん\r\n");
  r.call("ログイン");
  EXPECT_EQ(r.line.sent(), "ゲスト\r山と川\r");  // UTF-8 on the line
  EXPECT_EQ(r.var("結果"), "入れた");
  EXPECT_NE(r.screen().find("合言葉："), std::string::npos) << r.screen();
}

TEST(Utf8Files, AUtf8PhoneBookIsReadAndStampedInPlace) {
  test::DialRig r;
  r.p.state.utf8_files = true;
  const std::string book =
      "UTF-8 の電話帳,2400\n"
      "setusr 起動=済み\n"
      "#\n"
      "\n"
      "体験局,9600,0120-0000\n"
      ";漢字の説明です     - ----/--/-- --:--  その後\n"
      "setusr 局=体験\n"
      "#\n";
  r.dir.file("QXV.DAT", book);
  r.p.book.read_at_startup();
  EXPECT_NE(r.screen().find("UTF-8 の電話帳"), std::string::npos) << r.screen();
  const std::string* started = r.p.batch.vars.lookup_variable(sjis("起動"));
  EXPECT_EQ(started ? utf8(*started) : "", "済み");
  ASSERT_TRUE(r.p.book.open());
  r.p.book.skip_to_entries();
  ASSERT_EQ(r.p.book.load_entry(0), PhoneBook::kLoaded);
  EXPECT_EQ(utf8(r.p.book.entry_name), "体験局");
  const std::string* host = r.p.batch.vars.lookup_variable(sjis("局"));
  EXPECT_EQ(host ? utf8(*host) : "", "体験");
  r.p.book.close();
  r.p.book.write_access_stamp("2026/12/20 13:05");
  std::string expected = book;
  expected.replace(expected.find("- ----"), 18, "- 2026/12/20 13:05");
  EXPECT_EQ(contents(r.dir / "QXV.DAT"), expected);
}

// A pair cut by the log's buffer is written whole; the raw log keeps the
// line's bytes (here JIS).
TEST(Utf8Files, TheTextLogIsUtf8) {
  const std::string many(4095, 'a');
  for (const uint16_t raw : {0, 1}) {
    LogRig r;
    r.p.state.utf8_files = true;
    r.p.settings.rkanji = kCodeJis;
    r.p.settings.rawlog = raw;
    r.p.settings.logname = "X.LOG";
    ASSERT_TRUE(r.p.log.open(true, false));
    const std::string jis = "\x1B$B4A;z\x1B(B\r\n" + many + "\x1B$B$\"\x1B(B\r\n";
    r.receive(jis);
    r.p.log.close();
    EXPECT_EQ(r.file("X.LOG"), raw ? jis : "漢字\r\n" + many + "あ\r\n") << raw;
  }
}

}  // namespace
}  // namespace tw
