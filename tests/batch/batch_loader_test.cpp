// Finding batches by name, loading and cleaning their lines, arguments and
// substitution.
#include <gtest/gtest.h>

#include "batch/batch_file.h"
#include "batch/batch_rig.h"

namespace tw {
namespace {

// Runs small batches on a simulated machine and reads what they leave in errorlevel, in variables
// and on the screen. The batch text is written to files in a temporary directory, then a call
// finds the section or file, loads and cleans its lines, fills in arguments and variables, and
// runs them. The add amounts differ from place to place, so the final number tells which lines
// ran. Some tests skip the run and call the line cleaner, the expansion or the line reader
// directly, comparing the text they return.
TEST(BatchCall, NamesFindASectionOfTheDefaultFileOrAFileOfTheirOwn) {
  const struct {
    const char* qx;    // QX.BCH
    const char* pc;    // PC.BCH ("" = none)
    const char* call;
    int32_t ran;       // which one ran (its add)
  } cases[] = {
      {"#logon\nadd 1\n", "", "logon", 1},
      {"#other\nadd 5\n", "", "logon", 2},          // no section: LOGON.BCH
      {"#logon\nadd 1\n", "", "#logon", 1},         // one leading '#' is dropped
      {"#LogOn\nadd 1\n", "", "LOGON", 1},          // names compare in lower case
      {"#logon\nadd 1\n", "#logon\nadd 3\n", "pc#logon", 3},
      {"#logon\nadd 1\n", "#x\nadd 4\n", "pc#logon", 2},  // then the file LOGON.BCH
      {"#logon, the host's login\nadd 1\n", "", "logon", 1},
      {"#logon(a,b)\nadd 1\n", "", "logon", 1},
  };
  for (const auto& c : cases) {
    BatchRig r;
    r.file("QX.BCH", c.qx);
    if (*c.pc) r.file("PC.BCH", c.pc);
    r.file("LOGON.BCH", "add 2\n");
    r.call(c.call);
    EXPECT_EQ(r.errorlevel(), c.ran) << c.call << " in " << c.qx;
    EXPECT_FALSE(r.p.batch.batch_abort) << c.call;
    // With no batch running the line is -1 and the name "#", which an error report shows as [#:0].
    // The call must put both back when it ends.
    EXPECT_EQ(r.p.batch.current_line, -1);
    EXPECT_EQ(r.p.batch.batch_name, "#");
  }
}

TEST(BatchCall, MissingFileAndUnknownNameAreReported) {
  BatchRig r;
  r.call("pc#logon");
  EXPECT_EQ(r.row(1), "バッチファイル[pc.BCH]が見つかりません  ERROR in [#:0]");
  EXPECT_TRUE(r.p.batch.batch_abort);

  BatchRig n;
  n.section("logon", "add 1");
  n.call("nothing");
  EXPECT_EQ(n.row(1), "  コマンド／バッチ名が間違っています [#:0]");
  EXPECT_TRUE(n.p.batch.batch_abort);
}

TEST(BatchCall, EmptyCallTextDoesNothing) {
  BatchRig r;
  r.call("   ");
  EXPECT_EQ(r.screen(), "");
  EXPECT_FALSE(r.p.batch.batch_abort);
}

TEST(BatchCall, SectionsEndAtAnEmptyLineOrTheNextHashLine) {
  BatchRig r;
  r.file("QX.BCH",
         "add 100\n"  // before any header: not part of a section
         "#a\nadd 1\n\nadd 10\n"
         "#b\nadd 2\n# separator, not a header\nadd 20\n"
         "#c\nadd 3\n#d\nadd 30\n");
  // The calls share one rig, so errorlevel adds up: 1 from a, 2 from b and 3 from c. The empty
  // line stops a before add 10, the separator stops b before add 20, and #d stops c.
  for (const char* s : {"a", "b", "c"}) r.call(s);
  EXPECT_EQ(r.errorlevel(), 6);
}

TEST(BatchCall, AFileOfItsOwnRunsFromItsFirstLineToTheFirstEmptyLine) {
  BatchRig r;
  r.file("QX.BCH", "#x\nadd 9\n");
  // A line holding nothing but CR LF counts as empty, so 1 + 2 run and add 4 does not.
  r.file("HOST.BCH", "add 1\r\nadd 2\r\n\r\nadd 4\r\n");  // CR LF lines as MS-DOS writes them
  r.call("host");
  EXPECT_EQ(r.errorlevel(), 3);
}

TEST(BatchCall, DefaultBatchFileFollowsBchf) {
  BatchRig r;
  r.file("MINE.BCH", "#go\nadd 7\n");
  r.p.dispatcher.dispatch("set bchf=mine", 1);
  // The path keeps the lower case of the setting, yet the call below finds MINE.BCH, because file
  // names match in any case.
  EXPECT_EQ(r.p.batch.batch_path(""), "mine.BCH");
  r.call("go");
  EXPECT_EQ(r.errorlevel(), 7);
  EXPECT_EQ(r.p.batch.batch_path("", ""), "QX.BCH");  // an empty name is the default again
  EXPECT_EQ(r.p.batch.batch_path("A:\\BAT\\X"), "A:\\BAT\\X.BCH");  // a directory: as given
}

TEST(BatchLines, CleaningKeepsQuotedSemicolonsAndDropsComments) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  \t sendln abc ; greet", "sendln abc"},
      {"sendln \"a;b\" ; c", "sendln \"a;b\""},
      {"sendln 'a;b' ; c", "sendln 'a;b'"},
      {"sendln \"a\\\";b\";c", "sendln \"a\\\";b\""},  // \" inside double quotes
      {"sendln 'it\"s;x' ;c", "sendln 'it\"s;x'"},    // a double quote inside single ones
      {"; only a comment", ""},
      {"sendln abc   \r\n", "sendln abc"},
      {"sendln \"open ; to the end", "sendln \"open ; to the end"},  // unbalanced: no comment
      {"echo \x95\\;x", "echo \x95\\"},  // the 0x5C of a kanji does not escape
  };
  // A semicolon starts a comment only outside quotes. Blanks at the start of the line and in front
  // of the comment go too, as does the line end.
  for (const auto& c : cases) EXPECT_EQ(BatchRunner::clean_line(c.in), c.out) << c.in;
}

std::string lines_of(int n) {
  std::string s;
  // One is added per line, so errorlevel equals the number of lines that ran. The trailing comment
  // makes each line pass through the cleaning as well.
  for (int i = 0; i < n; ++i) s += "add 1 ; a line\n";
  return s;
}

TEST(BatchLines, SixtyFourLinesLoadAndTheSixtyFifthIsRefused) {
  for (int n : {64, 65}) {
    BatchRig r;
    r.file("QX.BCH", "#many\n; comment lines take no slot\n" + lines_of(n));
    r.call("many");
    // The result is 64 in both rounds: the surplus line is dropped with a message, but the 64
    // lines before it still run.
    EXPECT_EQ(r.errorlevel(), 64) << n;
    EXPECT_EQ(r.screen().find("バッチの行数が多すぎます") != std::string::npos, n == 65) << r.screen();
  }
}

TEST(BatchSubstitution, ArgumentsAndThePathOfTheBatch) {
  const struct {
    const char* call;
    const char* out;
  } cases[] = {
      {"args one,two", "[one][two][][QX.BCH]"},
      {"args(one,two)", "[one][two][][QX.BCH]"},
      {"args \"a,b\", c", "[a,b][c][][QX.BCH]"},
      {"args ERRORLEVEL", "[-3][][][QX.BCH]"},
  };
  for (const auto& c : cases) {
    BatchRig r;
    // Set before the call, because the word ERRORLEVEL in the call text is replaced by this value
    // on the way to %1.
    r.p.settings.ERRORLEVEL = -3;
    // The brackets make an empty slot visible: %5 is never given and must come out as [].
    r.section("args", "setusr out=\"[%1][%2][%5][%0]\"");
    r.call(c.call);
    EXPECT_EQ(r.var("out"), c.out) << c.call;
  }
}

TEST(BatchSubstitution, CallqKeepsQuotesAndTheWordErrorlevel) {
  BatchRig r;
  // The template stands in single quotes so that the double quotes and the backslash that %1
  // brings along survive setusr.
  r.file("QX.BCH", "#outer\ncallq inner \"a\\\"b\",ERRORLEVEL\n#inner\nsetusr out='%1|%2'\n");
  r.call("outer");
  EXPECT_EQ(r.var("out"), "\"a\\\"b\"|ERRORLEVEL");
}

TEST(BatchSubstitution, PercentForms) {
  const struct {
    const char* line;
    const char* out;
  } cases[] = {
      {"100%%", "100%"},
      {"50%x", "50x"},         // no further '%': the '%' goes
      {"trail %", "trail "},   // a lone '%' at the end
      {"[%g%]", "[global]"},
      {"[%l%]", "[local]"},    // a local variable first
      {"[%HOMEDIR%]", "[/home/q]"},  // then the environment
      {"[%none%]", "[]"},
      {"%1%2", "argone"},
  };
  for (const auto& c : cases) {
    BatchRig r;
    // HOMEDIR exists in the environment but not as a batch variable, so it is reached after the
    // variable lookups have missed.
    r.m.env.set("HOMEDIR", "/home/q");
    r.p.batch.vars.assign_variable("g", "global");
    // The same name is also made local inside the batch. If the global one were looked up first,
    // the row with %l% would give "global".
    r.p.batch.vars.assign_variable("l", "global");
    r.section("t", std::string("local l=local\nsetusr out='") + c.line + "'");
    r.call("t arg,one");
    EXPECT_EQ(r.var("out"), c.out) << c.line;
  }
}

TEST(BatchSubstitution, WithoutArgumentsPercentZeroIsThePhoneBook) {
  BatchRig r;
  LoadedBatch b(r.p.batch.heap);
  EXPECT_EQ(r.p.batch.expand(b, "[%0][%1]"), "[QXV.DAT][]");
}

TEST(BatchSubstitution, ExpansionsAreCutAt255Bytes) {
  BatchRig r;
  r.p.batch.vars.assign_variable("big", std::string(300, 'x'));
  // A batch object built by hand has no arguments, and expand works on it without anything being
  // run. The full text would be 1 + 300 + 1 = 302 bytes, so the cut falls inside the variable's
  // value.
  LoadedBatch b(r.p.batch.heap);
  EXPECT_EQ(r.p.batch.expand(b, "a%big%b").size(), BatchRunner::kExpansionMax);
}

TEST(BatchSubstitution, ChangedVariablesReachTheLinesAfterThem) {
  BatchRig r;
  // Each line is expanded when its turn comes, not when the batch is loaded. The last line
  // therefore sees out=1 and n=2 and joins them to "12".
  r.section("t", "setusr n=1\nsetusr out=%n%\nsetusr n=2\nsetusr out=%out%%n%");
  r.call("t");
  EXPECT_EQ(r.var("out"), "12");
}

TEST(BatchSubstitution, LabelsAreLowerCasedSoGotoFindsThemInAnyCase) {
  BatchRig r;
  // The first goto skips add 100 and lands on :Start, giving 1. The second finds ":st here", where
  // the words after the blank are not part of the label, giving 3.
  r.section("t", "goto START\nadd 100\n:Start\nadd 1\ngoto \"sT\" \n:st here\nadd 2");
  r.call("t");
  EXPECT_EQ(r.errorlevel(), 3);
}

TEST(BatchMemory, LowestFreeMemoryIsNotedAndEverythingIsGivenBack) {
  BatchRig r;
  r.section("t", "local a=1\nsetusr g=2");
  r.call("t");
  EXPECT_LT(r.p.batch.lowest_free_memory, BatchHeap::kCapacity);
  // Only the global variable stays.
  EXPECT_EQ(r.p.batch.heap.used(), BatchHeap::cost(std::string("g").size() + 1 + 1));
  // The local variable went away with its batch, while g is still counted in the heap's use above.
  EXPECT_EQ(r.var("a"), "<none>");
}

TEST(BatchFile, TextLinesAsMsdosReadsThem) {
  test::TempDir t;
  using namespace std::string_literals;
  // The s suffix keeps the NUL byte inside the string; a plain literal would end there. "\x1A" and
  // "after" are separate literals because the 'a' would otherwise be read as another hex digit.
  t.file("F", "one\r\ntwo\rx\n"s + std::string(300, 'L') + "\nnul\0tail\nlast\x1A" "after\n"s);
  // Binary mode, so that CR and 0x1A reach the reader unchanged on every platform.
  FilePtr f(std::fopen((t / "F").c_str(), "rb"));
  std::vector<std::pair<std::string, bool>> got;
  TextLine line;
  while (read_text_line(f.get(), line)) got.emplace_back(line.text, line.cut);
  // CR LF becomes "\n" but a lone CR stays. Of the 300 bytes, 255 are returned with the cut mark
  // and the other 45 are skipped, not returned as a line of their own. A NUL hides the rest of its
  // line, and 0x1A ends the file, so "after" is never seen.
  const std::vector<std::pair<std::string, bool>> want{{"one\n", false},
                                                       {"two\rx\n", false},
                                                       {std::string(255, 'L'), true},
                                                       {"nul", false},
                                                       {"last", false}};
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace tw
