#include "commands/key_macros.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/ui_rig.h"
#include "core/banner.h"
#include "platform/sim/sim_line.h"

namespace tw {
namespace {

// Start-up's keys and labels, sw1 ON, and a line to send on.
struct KeyRig : test::UiRig {
  SimLine& line = attach_sim_line(m);
  KeyRig() {
    p.serial.rs_setup();
    p.macros.install_default_key_macros();
  }
  void run(std::string_view command, int from_batch = 0) { p.dispatcher.dispatch(sjis(command), from_batch); }
  std::string fkey_bytes(int key) const { return m.keydefs.get(key); }
  // Everything the commands can change: all key definitions and macros.
  std::vector<std::string> keys_and_macros() const {
    std::vector<std::string> v;
    for (int k = 1; k <= KeyDefinitions::kKeys; ++k) v.push_back(m.keydefs.get(k));
    for (int code = 0; code < 256; ++code) v.push_back(p.macros.macro_text(code));
    return v;
  }
  std::string screen() const { return screen_text(m.vram); }
};

std::string code_of(int index) { return std::string("\xFF") + static_cast<char>(177 + index); }

TEST(Fkey, DefinesLabelAndCodeAndThePressTypesTheMacroIntoTheMenu) {
  KeyRig r;
  r.run(R"(fkey 3,Hello,"@hi\r")");
  EXPECT_EQ(r.fkey_bytes(3), "\xFEHello" + code_of(2));
  EXPECT_EQ(r.p.macros.macro_text(179), "@hi\r");
  EXPECT_EQ(r.text_at(20, 25, 5), "Hello");  // drawn over f·3 at once

  // F3 sends 0FFh and its code; the menu runs the macro, whose '@' sends the rest.
  r.press(scan::kF1 + 2);
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kTypedAhead);
  while (r.p.con.con_peek_stuffed() != 0) r.p.menu.command_menu(0);
  r.m.delay_ms(100);
  EXPECT_EQ(r.line.sent(), "hi\r");

  // An empty text gives the key an empty definition and empties the macro.
  r.run("fkey 3,Hello,");
  EXPECT_EQ(r.fkey_bytes(3), "");
  EXPECT_EQ(r.p.macros.macro_text(179), "");
  EXPECT_EQ(r.text_at(20, 25, 5), std::string(5, '\0'));
}

TEST(Fkey, KeyNumbersOfEachGroupAndTheirCodes) {
  const struct {
    const char* key;
    int console_key;
    int code;
  } cases[] = {
      {"1", 1, 177},   {"10", 10, 186},  {"11", 32, 187},  // vf·1
      {"15", 36, 191}, {"16", 37, 192},  // past its group: SHIFT+f·1's slot, SHIFT+vf·1's key
      {"s1", 11, 192}, {"S3", 13, 194},  {"s12", 38, 203}, {"s30", 56, 221},
      {"c1", 42, 207}, {"C15", 56, 221},
  };
  for (const auto& c : cases) {
    KeyRig r;
    r.run(std::string("fkey ") + c.key + ",abc,x");
    EXPECT_EQ(r.fkey_bytes(c.console_key), "\xFE" "abc  \xFF" + std::string(1, static_cast<char>(c.code)))
        << c.key;
    EXPECT_EQ(r.p.macros.macro_text(c.code), "x") << c.key;
  }
}

TEST(Fkey, LabelIsFiveBytesAndNeverEndsInHalfACharacter) {
  const struct {
    const char* label;
    const char* shown;  // the five label bytes, UTF-8
  } cases[] = {
      {"ラベル", "ラベ "},        // the fifth byte would start ル
      {"アイウエオ", "アイ "},    // five double-byte characters keep two
      {"aアイウ", "aアイ"},       // the fifth byte ends イ
      {"ab", "ab   "},
      {"Hello world", "Hello"},
      {R"("a\x00b")", "a b  "},  // NUL would end the definition
  };
  for (const auto& c : cases) {
    KeyRig r;
    r.run(std::string("fkey s3,") + c.label + R"(,"text\r")");
    const std::string def = r.fkey_bytes(13);
    ASSERT_EQ(def.size(), 8u) << c.label;
    EXPECT_EQ(utf8(def.substr(1, 5)), c.shown) << c.label;
    EXPECT_EQ(r.p.macros.macro_text(194), "text\r") << c.label;
  }
}

TEST(KeyCommands, BadArgumentsChangeNothingAndSayWhy) {
  const std::string long_text(10'000, 'x');
  const std::string texts_200 = std::string(200, 'y');
  const char* cases[] = {
      "fkey", "fkey 3", "fkey x,a,b", "fkey s,a,b", "fkey 0,a,b", "fkey 46,a,b", "fkey 36,a,b",
      "fkey s31,a,b", "fkey c16,a,b", "fkey 99999999999,a,b", "fkey 3x,a,b",
      "mkey", "mkey a", "mkey ,x", "mkey @,x", "mkey `,x", "mkey \xA0,x", "mkey \xDE,x",
      "key", "key x,abc", "key 57,abc", "key 3", "key -1,abc", "key 3,0123456789abcdef", "key 21,abcdef",
  };
  std::vector<std::string> all(std::begin(cases), std::end(cases));
  all.push_back("fkey 3,a," + long_text);
  all.push_back("fkey 3,a," + texts_200);
  all.push_back("mkey a," + long_text);
  all.push_back("mkey a," + texts_200);
  for (const std::string& c : all) {
    for (int from_batch : {0, 1}) {
      KeyRig r;
      const auto before = r.keys_and_macros();
      r.p.con.con_clear_window();
      r.p.dispatcher.dispatch(c, from_batch);
      EXPECT_EQ(r.keys_and_macros(), before) << c.substr(0, 40);
      EXPECT_NE(r.row(1), "") << c.substr(0, 40);
      EXPECT_EQ(r.p.batch.batch_abort, from_batch == 1) << c.substr(0, 40);
    }
  }
}

TEST(KeyCommands, KeyZeroRestoresStartUpKeysAndLeavesCtrlShiftMacros) {
  KeyRig r;
  r.run("fkey 1,mine,aaa");
  r.run("fkey s2,mine,bbb");
  r.run("fkey c1,mine,ccc");
  r.run("mkey b,own");
  r.run(R"(key 24,"\x1B[3~")");
  EXPECT_EQ(r.fkey_bytes(24), "\x1B[3~");
  r.run("key 0");
  EXPECT_EQ(r.fkey_bytes(1), "\xFE" + sjis("電話 ") + "\xFF" "A");
  EXPECT_EQ(r.fkey_bytes(24), "\xFF\x07");
  EXPECT_EQ(r.p.macros.macro_text(177), "");
  EXPECT_EQ(r.p.macros.macro_text(193), "");
  EXPECT_EQ(r.p.macros.macro_text(207), "ccc");  // CTRL keys are not f·1-f·10 of key 0
  EXPECT_EQ(r.p.macros.macro_text('B' & 0x1F), "own");
  EXPECT_EQ(r.p.macros.macro_text('Q' & 0x1F), "Q");
  EXPECT_EQ(r.p.macros.macro_text('_' & 0x1F), "Bset\r");
}

TEST(Mkey, KeyByteChoosesTheSlot) {
  KeyRig r;
  r.run("mkey a,one");
  EXPECT_EQ(r.p.macros.macro_text(0x01), "one");
  r.run("mkey A,two");  // the same slot: the code AND 1Fh
  EXPECT_EQ(r.p.macros.macro_text(0x01), "two");
  r.p.dispatcher.dispatch("mkey \xB1,three", 0);  // a code from 128 on: the function-key code 177
  EXPECT_EQ(r.p.macros.macro_text(177), "three");
  r.run("mkey a,");
  EXPECT_EQ(r.p.macros.macro_text(0x01), "");
}

TEST(KeyMacros, CtrlShiftMacroThatCallsTheMenuShowsTheSystemInformation) {
  KeyRig r;
  r.p.settings.novice = 0;
  r.run("mkey i,I");
  r.press(0x17, shiftbit::kShift | shiftbit::kCtrl, "\x09");
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kTypedAhead);
  r.p.menu.command_menu(0);
  EXPECT_NE(r.screen().find(std::string(kBanner.substr(0, kBanner.size() - 1))), std::string::npos);
  EXPECT_NE(r.screen().find("coreleft = "), std::string::npos);
}

TEST(KeyMacros, MacroCommandRunsTheMenuUntilTheTextIsUsedUp) {
  KeyRig r;
  r.run("macro '@AT\r',@x", 1);  // one '@' takes everything after it
  r.m.delay_ms(100);
  EXPECT_EQ(r.line.sent(), "AT\r@x");
  EXPECT_EQ(r.p.con.con_peek_stuffed(), 0);
  r.run(R"(macro "\x08\x08\x08")", 1);  // BS three times: 25 -> 20 -> 25 -> 20 rows
  EXPECT_EQ(r.p.settings.lines, 20);
  r.run("macro \x08", 0);  // batch only
  EXPECT_EQ(r.p.settings.lines, 20);
  // Each macro command starts afresh: a batch may run f·1's macro a hundred times.
  r.run(R"(fkey 1,one,"@x")");
  for (int i = 0; i < 100; ++i) r.run(R"(macro "\xFF\xB1")", 1);
  r.m.delay_ms(100);
  EXPECT_EQ(r.line.sent(), "AT\r@x" + std::string(100, 'x'));
}

TEST(KeyMacros, MacrosThatRunEachOtherForEverAreStopped) {
  KeyRig r;
  r.run(R"(fkey 1,loop,"\xFF\xB2")");  // f·1 runs f·2's macro, which runs f·1's
  r.run(R"(fkey 2,loop,"\xFF\xB1")");
  r.press(scan::kF1);
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kTypedAhead);
  int commands = 0;
  while (r.p.con.con_peek_stuffed() != 0 && commands < 10'000) {
    r.p.menu.command_menu(0);
    ++commands;
  }
  EXPECT_LT(commands, 10'000);
  EXPECT_NE(r.screen().find("Key macros run each other without end: stopped."), std::string::npos);
  // The next key from the keyboard runs its macro again.
  r.press(scan::kF1);
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kTypedAhead);
  r.p.menu.command_menu(0);
  EXPECT_NE(r.p.con.con_peek_stuffed(), 0);
}

TEST(KeyMacros, ListShowsEverySlotPagedByTen) {
  KeyRig r;
  r.run(R"(fkey s12,abc,"x\ty")");
  r.run("mkey c," + std::string(100, 'z'));
  // Stopped at the first pause: the first ten lines only.
  r.p.con.con_clear_window();
  r.type("q");
  r.p.macros.list_macros();
  EXPECT_EQ(r.row(1), "CTRL+SHIFT+[A] :");
  EXPECT_EQ(r.row(2), "CTRL+SHIFT+[B] : XB");
  EXPECT_EQ(r.row(3), "CTRL+SHIFT+[C] : " + std::string(63, 'z'));
  EXPECT_EQ(r.row(10), "CTRL+SHIFT+[J] :");
  EXPECT_EQ(r.screen().find("[K]"), std::string::npos);

  // Through every pause: the screen keeps the end of the listing.
  r.p.con.con_clear_window();
  r.type(std::string(7, ' '));
  r.p.macros.list_macros();
  EXPECT_FALSE(r.host.keys_pending());
  EXPECT_NE(r.screen().find("Func Key - s12 : x\\ty\n"), std::string::npos);
  EXPECT_EQ(r.row(22), "Func Key - c14 :");
  EXPECT_EQ(r.row(23), "Func Key - c15 :");
}

}  // namespace
}  // namespace tw
