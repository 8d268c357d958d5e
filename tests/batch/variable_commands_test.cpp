// Variables, registers, string commands, for, batkey, readbox and the text
// file commands.
#include <gtest/gtest.h>

#include "batch/batch_rig.h"

namespace tw {
namespace {

// The quoted comma survives in c, while the plus, the unquoted comma and the blank only separate
// pieces, so "x,y", z and w join to x,yzw.
TEST(Setusr, ErrorlevelIsTakenOnlyUnquoted) {
  BatchRig r;
  r.p.settings.ERRORLEVEL = -3;
  r.p.dispatcher.dispatch("setusr a=ERRORLEVEL", 1);
  r.p.dispatcher.dispatch("setusr b=\"ERRORLEVEL\"", 1);
  r.p.dispatcher.dispatch("setusr c=\"x,y\"+z, w", 1);  // joined pieces
  EXPECT_EQ(r.var("a"), "-3");
  EXPECT_EQ(r.var("b"), "ERRORLEVEL");
  EXPECT_EQ(r.var("c"), "x,yzw");
  EXPECT_TRUE(r.p.batch.vars_changed);
}

TEST(Setusr, AssignmentChangesAnExistingLocalVariable) {
  BatchRig r;
  r.section("t", "local a=1\nsetusr a=x\nsetusr seen=%a%");
  r.call("t");
  EXPECT_EQ(r.var("seen"), "x");
  EXPECT_EQ(r.var("a"), "<none>");  // the local one went with the batch
}

// A named variable prints its bare value, and the list without a name prints name = value. An
// undefined name prints nothing, not even an empty row, so the list follows directly after two.
TEST(Setusr, ShowsOneOrEveryGlobalVariable) {
  BatchRig r;
  r.p.dispatcher.dispatch("setusr a=1", 0);
  r.p.dispatcher.dispatch("setusr bb=two", 0);
  r.p.dispatcher.dispatch("setusr bb", 0);
  r.p.dispatcher.dispatch("setusr missing", 0);
  r.p.dispatcher.dispatch("setusr", 0);
  EXPECT_EQ(r.screen(), "two\na = 1\nbb = two");
  EXPECT_FALSE(r.p.batch.vars_changed);  // typed at the prompt
}

TEST(Setusr, UsrsetSendsSetAssignmentsToTheVariables) {
  BatchRig r;
  r.p.settings.usrset = 1;
  r.p.dispatcher.dispatch("set speed=9600", 1);
  r.p.dispatcher.dispatch("ssw echo=off", 1);
  EXPECT_EQ(r.var("speed"), "9600");
  EXPECT_EQ(r.var("echo"), "OFF");
}

TEST(Delusr, OneOrAllGlobals) {
  BatchRig r;
  for (const char* l : {"setusr a=1", "setusr b=2", "setusr c=3", "delusr b"}) r.p.dispatcher.dispatch(l, 1);
  EXPECT_EQ(r.var("b"), "<none>");
  EXPECT_EQ(r.var("a"), "1");
  r.p.dispatcher.dispatch("delusr", 1);
  EXPECT_TRUE(r.p.batch.vars.globals().empty());
  EXPECT_EQ(r.p.batch.heap.used(), 0u);
}

// Quotes keep the comma in x from starting another definition. The repeated a on the third line
// stops the batch, so never stays undefined.
TEST(Local, DefinitionsAndTheDuplicateError) {
  BatchRig r;
  r.section("t", "local x=\"a,b\",y=2\nsetusr out='%x%/%y%'\nlocal a=1,a=2\nsetusr never=1");
  r.call("t");
  EXPECT_EQ(r.var("out"), "a,b/2");
  EXPECT_EQ(r.row(1), "  二重定義エラー [t:3]");
  EXPECT_EQ(r.var("never"), "<none>");
}

// A caller's locals are hidden from the called batch, not inherited: %v% expands to nothing in
// inner until it defines its own v.
TEST(Local, ACalledBatchHasItsOwnLocalsAndTheCallersComeBack) {
  BatchRig r;
  r.file("QX.BCH", "#outer\nlocal v=outer\ncall inner\nsetusr after=%v%\n#inner\nsetusr in=[%v%]\nlocal v=inner\n");
  r.call("outer");
  EXPECT_EQ(r.var("in"), "[]");
  EXPECT_EQ(r.var("after"), "outer");
}

// Positions count from 1: start 2 with length 3 takes bcd. Start 261 becomes 5, and without a
// length the rest of the text is taken, giving ef. An empty search text is found at the start
// position itself.
TEST(StringCommands, CopyPosLength) {
  const struct {
    const char* line;
    const char* var;    // checked variable, or "" for ERRORLEVEL
    const char* value;
  } cases[] = {
      {"copy s=abcdef,2,3", "s", "bcd"},
      {"copy s=abcdef,0,0", "s", "abcdef"},
      {"copy s=abcdef,9,2", "s", ""},
      {"copy s=abcdef,ERRORLEVEL,1", "s", "e"},  // ERRORLEVEL is 261: its low byte 5
      {"copy s=abcdef,261", "s", "ef"},          // modulo 256
      {"pos cd,abcdef,0", "", "3"},
      {"pos cd,abcdef,4", "", "0"},
      {"pos x,abc", "", "0"},
      {"pos ,abc,2", "", "2"},
      {"length \"a, b\"", "", "4"},
  };
  for (const auto& c : cases) {
    BatchRig r;
    r.p.settings.ERRORLEVEL = 261;
    r.p.dispatcher.dispatch(c.line, 1);
    if (*c.var) {
      EXPECT_EQ(r.var(c.var), c.value) << c.line;
    } else {
      EXPECT_EQ(std::to_string(r.errorlevel()), c.value) << c.line;
    }
  }
}

TEST(StringCommands, PosStepsOverDoubleByteCharacters) {
  BatchRig r;
  // 表 is 0x95 0x5C; a search for a backslash must not stop at its second byte.
  r.p.dispatcher.dispatch("pos \"\\\\\"," + sjis("表") + "\\", 1);
  // The character fills bytes 1 and 2, so the real backslash is at 3; a bytewise search would
  // report 2.
  EXPECT_EQ(r.errorlevel(), 3);
}

// Both registers start at 0. After the first swap and add 1, ERRORLEVEL is 1 and temp_register is
// -2, and push saves the pair. The next add and swap make them -2 and 11, and pop restores 1 and
// -2. The second pop finds the stack empty and changes neither.
TEST(Registers, AddSwapPushPop) {
  BatchRig r;
  r.section("t", "add 5\nadd -7\nswap\nadd 1\npush\nadd 10\nswap\npop\nadd 0\npop");
  r.call("t");
  EXPECT_EQ(r.row(1), "1  POP が多過ぎます [t:10]");
  EXPECT_EQ(r.errorlevel(), 1);
  EXPECT_EQ(r.p.settings.temp_register, -2);
}

// Only items with wildcards are looked up on disk; extra is passed on though no such file exists.
// Matches keep the directory as typed and take the file's name from the disk, hence logs\D.LOG.
TEST(ForCommand, FilesThenPlainItems) {
  BatchRig r;
  r.dir.file("A.LOG", "");
  r.dir.file("B.LOG", "");
  r.dir.file("C.TXT", "");
  r.dir.file("LOGS/D.LOG", "");
  r.section("t", "for %%f in (*.LOG,extra, logs\\*.log) do echo %%f");
  r.call("t");
  EXPECT_EQ(r.screen(), "A.LOG\nB.LOG\nextra\nlogs\\D.LOG");
}

TEST(ForCommand, AnEmptyItemEndsTheList) {
  BatchRig r;
  r.p.dispatcher.dispatch("for %x in (a,,b) do echo %x", 0);
  EXPECT_EQ(r.screen(), "a");
}

// Each line breaks one rule: the percent sign, the word in, the parentheses, the blank before do,
// do itself, and a variable name that is not a digit.
TEST(ForCommand, SyntaxErrors) {
  for (const char* line : {"for x in (a) do echo", "for %x on (a) do echo", "for %x in a do echo",
                           "for %x in (a)do echo", "for %x in (a) echo %x", "for %1 in (a) do echo"}) {
    BatchRig r;
    r.p.dispatcher.dispatch(line, 1);
    EXPECT_EQ(r.row(1), "  文法が違います. [#:0]") << line;
  }
}

TEST(ForCommand, AStoppedCommandEndsTheLoop) {
  BatchRig r;
  r.p.dispatcher.dispatch("for %x in (1,2,3) do pop", 1);
  EXPECT_EQ(r.screen(), "  POP が多過ぎます [#:0]");
}

// Keys that do not fit the kind are skipped without an echo. For kind n, x is dropped and the
// backspace removes the 2, so 1, 3 and the minus remain on screen and the value is 13.
TEST(Batkey, KindsOfAnswer) {
  const struct {
    const char* line;
    const char* keys;
    int32_t value;
    const char* shown;
  } cases[] = {
      {"batkey 0,Digit?", "x5", 5, "Digit?5"},
      {"batkey y,Go?", "qn", 255, "Go?No"},
      {"batkey Y,Go?", "Y", 0, "Go?Yes"},
      {"batkey 1,Go?", "y", 0, "Go?Yes"},
      {"batkey n,Number?", "1x2\b3-\r", 13, "Number?13-"},
      {"batkey u,Key?", "a", 'A', "Key?"},
      {"batkey k,Key?", "a", 'a', "Key?"},
  };
  for (const auto& c : cases) {
    BatchRig r;
    // No row expects -1, so an answer of 0 for Yes proves that ERRORLEVEL was really written.
    r.p.settings.ERRORLEVEL = -1;
    r.host.type(c.keys, 100);
    r.p.dispatcher.dispatch(c.line, 1);
    EXPECT_EQ(r.errorlevel(), c.value) << c.line;
    EXPECT_EQ(r.row(2), c.shown) << c.line;
  }
}

TEST(Batkey, ATimeOutLeavesErrorlevel) {
  BatchRig r;
  r.p.settings.ERRORLEVEL = 7;
  r.p.dispatcher.dispatch("batkey y,Continue?,10", 1);
  EXPECT_EQ(r.errorlevel(), 7);
  // The limit of 10 is in seconds, measured on the simulated clock.
  EXPECT_GE(r.m.now_ms(), 10000);
  EXPECT_LE(r.m.now_ms(), 11000);
}

TEST(Readbox, TheTextEnteredGoesToTheVariable) {
  BatchRig r;
  r.host.type("secret\r", 100);
  r.p.dispatcher.dispatch("readbox pw,Password", 1);
  EXPECT_EQ(r.var("pw"), "secret");

  // Escape leaves the variable undefined, which differs from storing an empty text.
  BatchRig c;
  c.host.type("\x1B", 100);
  c.p.dispatcher.dispatch("readbox pw", 1);
  EXPECT_EQ(c.var("pw"), "<none>");
}

// Several names split the line at commas and drop its leading blanks; a single name takes the line
// unchanged except for its line end. Names without a field become empty. ERRORLEVEL tells the
// outcome: 0 for a line read, 1 at the end of the file, 2 with no file open.
TEST(TextFile, FreadSplitsIntoFieldsOrTakesTheWholeLine) {
  BatchRig r;
  r.dir.file("DATA.TXT", "  one,two\r\n  one,two\r\nx\n");
  r.p.dispatcher.dispatch("fread a", 1);
  EXPECT_EQ(r.errorlevel(), 2);  // no file open
  r.p.dispatcher.dispatch("fopen data.txt", 1);
  r.p.dispatcher.dispatch("fread a,b", 1);
  EXPECT_EQ(r.var("a"), "one");
  EXPECT_EQ(r.var("b"), "two");
  EXPECT_EQ(r.errorlevel(), 0);
  r.p.dispatcher.dispatch("fread a", 1);
  EXPECT_EQ(r.var("a"), "  one,two");
  r.p.dispatcher.dispatch("fread a,b,c", 1);
  EXPECT_EQ(r.var("a"), "x");
  EXPECT_EQ(r.var("b"), "");
  r.p.dispatcher.dispatch("fread a", 1);
  EXPECT_EQ(r.errorlevel(), 1);
  r.p.dispatcher.dispatch("fclose", 1);
  r.p.dispatcher.dispatch("fread a", 1);
  EXPECT_EQ(r.errorlevel(), 2);
  r.p.dispatcher.dispatch("fopen none.txt", 1);
  EXPECT_EQ(r.row(1), "  該当ファイルが見つかりません [#:0]");
}

// QXFILES=UTF8: fread takes UTF-8 lines as Shift-JIS; a line longer than a
// piece is cut between characters, never inside one.
TEST(TextFile, FreadOfAUtf8FileUnderQxfilesUtf8) {
  std::string kanji85, kanji15;
  for (int i = 0; i < 85; ++i) kanji85 += "漢";
  for (int i = 0; i < 15; ++i) kanji15 += "漢";
  const struct {
    bool utf8_files;
    std::string file;
    std::vector<std::string> reads;
  } cases[] = {
      {true, "名前,値\r\n", {"名前"}},
      // 1 + 84 * 3 bytes, then the piece ends two bytes into the 85th.
      {true, "a" + kanji85 + kanji15 + "\n", {"a" + kanji85, kanji15}},
      {false, sjis("名前,値") + "\r\n", {"名前"}},
  };
  for (const auto& c : cases) {
    BatchRig r;
    r.p.state.utf8_files = c.utf8_files;
    r.dir.file("DATA.TXT", c.file);
    r.p.dispatcher.dispatch("fopen data.txt", 1);
    for (const std::string& want : c.reads) {
      r.p.dispatcher.dispatch(c.reads.size() == 1 ? "fread a,b" : "fread a", 1);
      EXPECT_EQ(r.var("a"), want) << c.utf8_files;
      EXPECT_EQ(r.errorlevel(), 0);
    }
    if (c.reads.size() == 1) {
      EXPECT_EQ(r.var("b"), "値");
    }
  }
}

}  // namespace
}  // namespace tw
