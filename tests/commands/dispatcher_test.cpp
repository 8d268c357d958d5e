/*
 * Checks the path of a typed or batch line: it is split into a lower-cased command word and its
 * argument text, the word is looked up in the command table, and the handler's effect is read from
 * settings, batch state or the simulated screen. The second argument of dispatch is 0 for the
 * prompt and 1 for a batch, and some commands and error messages depend on it. A result of 1 stops
 * the batch; batch_abort is a separate flag that abort sets and an unknown command does not. Tests
 * that dispatch build a fresh ProgramRig, so no state passes between them.
 */
#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "platform/encoding.h"
#include "support/program_rig.h"

namespace tw {
namespace {

TEST(CommandTable, SixtyNamesInTheirOrder) {
  const std::string_view names[] = {
      "?",      "set",    "ssw",      "xset",   "setusr",  "delusr", "key",    "fkey",   "fcolor",
      "mkey",   "open",   "close",    "send",   "sendln",  "wait",   "nop",    "break",  "sendtext",
      "for",    "rb",     "add",      "sendf",  "waitf",   "swap",   "push",   "pop",    "batkey",
      "waithook", "onhook", "echo",   "check",  "cursor",  "watch",  "tee",    "read",   "fopen",
      "fread",  "fclose", "readbox",  "auto",   "abort",   "local",  "macro",  "call",   "callq",
      "copy",   "length", "pos",      "lputs",  "msdos",   "rtrans", "strans", "kinit",  "fepon",
      "fepoff", "fepfon", "fepfoff",  "rsfile", "pesc",    "ccount"};
  const auto& table = command_table();
  ASSERT_EQ(std::size(names), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].name, names[i]);
    // Comparing addresses also catches a name entered twice, since the lookup could return only
    // one of the two entries.
    EXPECT_EQ(find_command(names[i]), &table[i]);
    EXPECT_NE(table[i].handler, nullptr) << names[i];
  }
  EXPECT_EQ(find_command("SET"), nullptr);  // callers lower-case first
  EXPECT_EQ(find_command("se"), nullptr);
}

// The whole run of blanks after the word is skipped, but blanks at the end of the arguments stay.
// A line that starts with a blank has an empty command word.
TEST(Dispatcher, SplitsTheCommandWordAtTheFirstBlank) {
  const struct {
    const char* line;
    const char* word;
    const char* args;
  } cases[] = {
      {"set speed=1200", "set", "speed=1200"},
      {"SENDLN \t hello  world ", "sendln", "hello  world "},
      {"kinit", "kinit", ""},
      {"ssw\techo=on", "ssw", "echo=on"},
      {"  set x", "", "set x"},
  };
  for (const auto& c : cases) {
    std::string word, args;
    Dispatcher::split(c.line, word, args);
    EXPECT_EQ(word, c.word) << c.line;
    EXPECT_EQ(args, c.args) << c.line;
  }
}

// Only single-byte letters change case; the full-width letter keeps both its bytes.
TEST(Dispatcher, CommandWordIsLowerCasedButKanjiKept) {
  std::string word, args;
  const std::string hyo = sjis("表");  // second byte 0x5C
  Dispatcher::split("AB" + sjis("Ａ") + hyo + " x", word, args);
  EXPECT_EQ(word, "ab" + sjis("Ａ") + hyo);
}

TEST(Dispatcher, UpperCaseCommandAndSettingNamesWork) {
  ProgramRig r;
  EXPECT_EQ(r.p.dispatcher.dispatch("SET SPEED=1200", 1), 0);
  EXPECT_EQ(r.p.settings.speed, 1200u);
}

// Ignored means silent success: the result is 0 and nothing is printed, even for call with a batch
// name.
TEST(Dispatcher, BatchOnlyCommandsAreIgnoredAtThePrompt) {
  for (const char* line : {"abort", "local x=1", "macro A", "call logon", "callq logon x"}) {
    ProgramRig r;
    EXPECT_EQ(r.p.dispatcher.dispatch(line, 0), 0) << line;
    EXPECT_FALSE(r.p.batch.batch_abort) << line;
    EXPECT_EQ(screen_text(r.m.vram), "") << line;
  }
}

TEST(Dispatcher, AbortInABatchStopsItAfterTheLine) {
  ProgramRig r;
  EXPECT_EQ(r.p.dispatcher.dispatch("abort", 1), 1);
  EXPECT_TRUE(r.p.batch.batch_abort);
}

TEST(Dispatcher, RbAtThePromptDoesNothing) {
  ProgramRig r;
  EXPECT_EQ(r.p.dispatcher.dispatch("rb x y", 0), 0);
  EXPECT_EQ(screen_text(r.m.vram), "");
}

TEST(Dispatcher, UnknownCommandFromABatchStopsItWithoutTheAbortFlag) {
  ProgramRig r;
  EXPECT_EQ(r.p.dispatcher.dispatch("FROB it", 1), 1);
  EXPECT_FALSE(r.p.batch.batch_abort);
  EXPECT_EQ(screen_text(r.m.vram), "Unkown command : frob");
}

TEST(Dispatcher, UnknownCommandAtThePromptPointsToTheHelp) {
  ProgramRig r;
  EXPECT_EQ(r.p.dispatcher.dispatch("frob", 0), 0);
  EXPECT_EQ(screen_text(r.m.vram), "コマンド名が間違っています      ?<CR> でヘルプを参照して下さい");
}

// The text kinsoku=" takes 9 of the 255 bytes, so 246 of the 300 letters reach the setting, which
// keeps 127.
TEST(Dispatcher, ArgumentTextIsCutTo255Bytes) {
  ProgramRig r;
  r.p.dispatcher.dispatch("set kinsoku=\"" + std::string(300, 'k') + "\"", 1);
  // The cut leaves an unclosed quote; the kinsoku capacity then cuts further.
  EXPECT_EQ(r.p.settings.kinsoku, std::string(127, 'k'));
  r.p.dispatcher.dispatch("xset #," + std::string(260, 'n'), 1);
  // The # and the comma use two bytes of the limit, leaving 253 letters for the name.
  EXPECT_EQ(r.p.set_commands.xset_names().size(), Dispatcher::kMaxArgs - 2);
}

TEST(Dispatcher, PescListsTheUnrecognisedSequences) {
  ProgramRig r;
  for (char c : std::string("\x1B#8Q")) r.p.pump.rx_line_byte(static_cast<uint8_t>(c));
  ASSERT_GT(r.p.vt.unrecognised().size(), 0);
  // Taken after the sequence has arrived, so it shows that receiving alone prints no count and
  // that the listing comes from pesc.
  const std::string before = screen_text(r.m.vram);
  EXPECT_EQ(r.p.dispatcher.dispatch("pesc", 0), 0);
  const std::string after = screen_text(r.m.vram);
  EXPECT_NE(after.find("cnt=1,'"), std::string::npos) << after;
  EXPECT_EQ(before.find("cnt="), std::string::npos);
}

TEST(Dispatcher, KinitResetsTheCodeSetState) {
  ProgramRig r;
  r.p.kanji.cs.gl = 1;
  EXPECT_EQ(r.p.dispatcher.dispatch("kinit", 1), 0);
  EXPECT_EQ(r.p.kanji.cs.gl, 0);
}

}  // namespace
}  // namespace tw
