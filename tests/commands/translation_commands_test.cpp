/*
 * Drives the commands that change and list the byte translation tables, and the one that prints
 * the receive counters. Commands reach the dispatcher as typed text and received bytes go in
 * through the pump; results are read from the simulated screen, the line or the tables. A received
 * byte is counted under its own code and shown under its translated one, while the send table acts
 * on what the sender puts on the line. Tests that need a machine build a fresh rig, so no table
 * entry carries over.
 */
#include "commands/translation_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/encoding.h"
#include "platform/sim/sim_line.h"
#include "support/program_rig.h"

namespace tw {
namespace {

// row() counts from 1 like the console, while screen_row counts from 0. clear() leaves the cursor
// at the top left, so the next command's output starts on row 1.
struct TransRig : ProgramRig {
  SimLine& line = attach_sim_line(m);
  TransRig() {
    p.con.con_set_window(1, 24);
    p.serial.rs_setup();
  }
  void run(std::string_view command, int from_batch = 0) { p.dispatcher.dispatch(command, from_batch); }
  std::string row(int n) const { return screen_row(m.vram, n - 1); }
  std::string screen() const { return screen_text(m.vram); }
  void clear() {
    p.con.con_clear_window();
    p.con.con_goto(1, 1);
  }
};

// Codes below 20h show as ^ and the code plus 40h: 1Bh gives 5Bh, which is '['. The blank, 7Fh and
// the high codes tested show in hex.
TEST(ShowByte, ShortFormsOfEveryRange) {
  const struct {
    uint8_t code;
    const char* shown;
  } cases[] = {{0x00, "^@"}, {0x1B, "^["}, {0x1F, "^_"}, {0x20, "20h"}, {0x21, "!"}, {'A', "A"},
               {0x7E, "~"},  {0x7F, "7Fh"}, {0xB1, "B1h"}, {0xFF, "FFh"}};
  for (const auto& c : cases) EXPECT_EQ(show_byte(c.code), c.shown) << int(c.code);
}

TEST(Rtrans, ReceivedCrActsAsLfUntilTheTableIsReset) {
  TransRig r;
  r.run("rtrans 13,10");
  for (char c : std::string("ab\rc")) r.p.pump.pump_byte(static_cast<uint8_t>(c));
  EXPECT_EQ(r.row(1), "ab");
  EXPECT_EQ(r.row(2), "  c");  // down a row, no return to the first column
  r.run("rtrans");
  EXPECT_EQ(r.p.trans.rtrans, TranslationTables::identity());
  for (char c : std::string("\rd")) r.p.pump.pump_byte(static_cast<uint8_t>(c));
  EXPECT_EQ(r.row(2), "d c");
}

TEST(Rtrans, QuestionFormsListTheChangedEntries) {
  TransRig r;
  r.run("rtrans ?");
  EXPECT_EQ(r.row(1), ":total=0");
  r.clear();
  r.run("rtrans 13,10");
  r.run("rtrans 13,?");
  EXPECT_EQ(r.row(1), "^M -> ^J");
  r.run("rtrans a,?");
  EXPECT_EQ(r.row(2), "a -> a");
  r.clear();
  // Nine changes: a new line after the eighth.
  for (const char* c : {"a,b", "200,32", "\"x\",y", "1,2", "2,3", "3,4", "4,5", "5,6"}) r.run(std::string("rtrans ") + c);
  r.run("rtrans ?");
  // Entries come in code order, not in the order typed, and each takes nine columns. C8h (200) is
  // the ninth, so it starts row 2 and the total follows it.
  EXPECT_EQ(r.row(1), " ^A->^B   ^B->^C   ^C->^D   ^D->^E   ^E->^F   ^M->^J    a->b     x->y");
  EXPECT_EQ(r.row(2), "C8h->20h :total=9");
}

TEST(Strans, SendTableTakesEveryByteWithoutKanjiCodeAndNoKanjiPair) {
  const struct {
    uint16_t skanji;
    const char* sent;
  } cases[] = {{kCodeNone, "bbcA\xA0"}, {kCodeSjis, "bbc\x82\xA0"}};
  for (const auto& c : cases) {
    TransRig r;
    r.p.settings.skanji = c.skanji;
    r.run("strans a,b");
    // 130 is 82h, the first byte of あ (82 A0). Without a kanji code it is a byte like the others
    // and becomes 'A'; A0 has no entry and stays.
    r.run("strans 130,65");  // a lead byte: pairs are not translated
    r.p.sender.send_string(sjis("abcあ"));
    r.m.delay_ms(100);
    EXPECT_EQ(r.line.sent(), c.sent) << c.skanji;
  }
}

TEST(TranslationCommands, GarbageChangesNothingAndSaysWhy) {
  const char* cases[] = {"300,1", "1,300", "256,?", "12x,1", ",1", "13", "13,", "-", "99999999999,1"};
  for (const char* arg : cases) {
    for (const char* command : {"rtrans ", "strans "}) {
      TransRig r;
      // Both tables start with a change of their own, so a bad argument that reset a table to
      // identity would show as well.
      r.run("rtrans 7,8");
      r.run("strans 7,8");
      const TranslationTables before = r.p.trans;
      r.clear();
      r.run(std::string(command) + arg);
      EXPECT_EQ(r.p.trans.rtrans, before.rtrans) << command << arg;
      EXPECT_EQ(r.p.trans.strans, before.strans) << command << arg;
      EXPECT_NE(r.row(1), "") << command << arg;
    }
  }
}

TEST(Ccount, SixteenBitCountersOfEveryReceivedByteBeforeTranslation) {
  TransRig r;
  r.run("rtrans x,y");
  for (int i = 0; i < 70'000; ++i) r.p.pump.pump_byte('x');
  r.clear();
  r.run("ccount");
  // With 32 lines scrolled through 24 rows, codes from 50h up are still visible; x (78h) is in the
  // 16th line, on row 6.
  const std::string s = r.screen();
  EXPECT_NE(s.find("  x: 4464   y:    0"), std::string::npos) << s;  // 70,000 wraps at 65,536
  EXPECT_EQ(r.row(24), "");
  // Eight codes a line, 32 lines and one more new line: the last two rows.
  EXPECT_EQ(r.row(22), "F8h:    0 F9h:    0 FAh:    0 FBh:    0 FCh:    0 FDh:    0 FEh:    0 FFh:    0");
  EXPECT_EQ(r.row(23), "");
}

}  // namespace
}  // namespace tw
