#include "session/terminal_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "terminal_rig.h"

namespace tw {
namespace {

// The keypad's scan codes run in the order -/789*456+123=0,. which puts '5' at offset 7.
constexpr uint8_t kKeypad5 = scan::kKeypadFirst + 7;

TEST(TerminalLoop, TakesAtMostSpeedOver300BytesBetweenTwoKeyPolls) {
  // A port at 57600 and more, and a line as fast as its host, take what
  // waits (the turn is bounded by time, which stands still here).
  const struct {
    uint32_t speed;
    // Speed over 300, but at least one: 1200 gives 4, while 150 and 75 would give 0 and are raised
    // to 1. 38400 would allow 128, so all 60 waiting bytes are taken.
    int per_turn;
    bool real_speed = true;
  } cases[] = {{1200, 4}, {150, 1}, {75, 1}, {2400, 8}, {9600, 32}, {38400, 60},
               {57600, 60}, {2400, 60, false}};
  for (const auto& c : cases) {
    TerminalRig r;
    r.p.settings.speed = c.speed;
    r.line.set_real_speed(c.real_speed);
    r.line.feed(std::string(60, 'x'));
    // A function key code ends the loop at the first key poll, so exactly one turn's bytes are on
    // the screen. The literal is split because "\xFFA" would be read as one hex escape.
    r.host.type("\xFF" "A");  // typed before the first turn
    EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kTypedAhead) << c.speed;
    EXPECT_EQ(r.row(1), std::string(c.per_turn, 'x')) << c.speed;
    EXPECT_EQ(r.p.serial.ring().waiting(), 60u - c.per_turn) << c.speed;
  }
}

// A host as fast as the program, whose every read takes a millisecond.
class FloodLine final : public Line {
 public:
  // The flood has an end, so a turn that missed its time limit would run dry and fail the count
  // instead of hanging.
  static constexpr size_t kTotal = 64 * 1024;
  explicit FloodLine(SimHost& host) : host_(host) {}
  int poll_fd() const override { return -1; }
  bool readable_now() const override { return sent_ < kTotal; }
  size_t read(std::span<uint8_t> buf) override {
    const size_t n = std::min(buf.size(), kTotal - sent_);
    std::fill_n(buf.begin(), n, 'x');
    sent_ += n;
    // Moves the simulated clock, without which the turn's time limit could not run out.
    host_.advance(1);
    return n;
  }
  size_t write(std::span<const uint8_t> b) override { return b.size(); }
  void set_dtr(bool) override {}
  void set_rts(bool) override {}
  void set_break(bool) override {}
  bool carrier() const override { return true; }
  bool cts() const override { return true; }

 private:
  // Not owned: the host must outlive this line, which is handed to the serial port as a
  // unique_ptr.
  SimHost& host_;
  size_t sent_ = 0;
};

TEST(TerminalLoop, ATurnOnALineWithoutARealSpeedEndsAfterTwoMilliseconds) {
  SessionRig r;
  r.m.serial.attach(std::make_unique<FloodLine>(r.host));
  r.p.settings.rsmode = "N81NN";  // no flow control: the ring fills up
  r.p.serial.rs_setup();
  r.host.type("\xFF" "A");
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kTypedAhead);
  // A read a service, each a millisecond: the turn took two reads, and the
  // key came before the next.
  EXPECT_EQ(r.p.pump.counters.at('x'), 2 * SerialChips::kRxChunk);
}

TEST(TerminalLoop, FunctionKeyCodeReturnsZeroWithTheLetterTypedAhead) {
  TerminalRig r;
  r.p.fkeys.fkey_install_own();
  // The key event carries no bytes of its own; the definitions installed above supply the function
  // key code, whose letter for F1 is 'A'.
  r.key(scan::kF1, "");
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kTypedAhead);
  EXPECT_EQ(r.p.con.con_peek_stuffed(), 'A');
  EXPECT_EQ(r.line.sent(), "");
}

// Typed and pasted text reaches a UTF-8 host as the user's terminal sent it,
// what Shift-JIS lacks or changes (an emoji, U+301C) included; a host of any
// other code gets the Shift-JIS forms, and nothing for what has none.
TEST(TerminalLoop, TypedTextReachesAUtf8HostAsTheTerminalSentIt) {
  const struct {
    uint16_t skanji;
    const char* sent;
  } cases[] = {
      {kCodeUtf8, "a😀〜漢\rあ─"},
      {kCodeSjis, "a\x81\x60\x8A\xBF\r\x82\xA0\x84\x9F"},
  };
  for (const auto& c : cases) {
    TerminalRig r;
    r.p.settings.skanji = c.skanji;
    KeyEvent typed;
    typed.bytes = "a\x81\x60\x8A\xBF\r";  // a 〜 漢 Return (the emoji has no Shift-JIS form)
    typed.text = "a😀〜漢\r";
    r.host.key(typed);
    KeyEvent exact;  // a key whose text Shift-JIS holds as it is: no text of its own
    exact.bytes = "\x82\xA0";  // あ
    r.host.key(exact);
    r.key(scan::kNone, "\x84\x9F");  // ─ typed as the program's Shift-JIS
    r.esc_at(1000);
    r.p.term.terminal_loop();
    EXPECT_EQ(r.line.sent(), c.sent) << c.skanji;
    EXPECT_FALSE(r.m.keyboard.unicode_text()) << "only while the terminal runs";
  }
}

TEST(TerminalLoop, MenuKeyFollowsTheEscSetting) {
  struct Key {
    uint8_t scan;
    const char* bytes;
    uint8_t shift;
  };
  const Key esc{scan::kEsc, "\x1B", 0}, shift_esc{scan::kEsc, "\x1B", shiftbit::kShift},
      ctrl_a{0x1D, "\x01", shiftbit::kCtrl};
  // With esc_code 0 a plain ESC opens the menu and SHIFT+ESC sends the ESC byte. With 1 it is the
  // other way round, and CTRL+A opens the menu as well.
  const struct {
    uint16_t esc_code;
    std::vector<Key> keys;
    const char* sent;  // before the last key opened the menu
  } cases[] = {
      {0, {esc}, ""},
      {0, {shift_esc, esc}, "\x1B"},
      {1, {ctrl_a}, ""},
      {1, {shift_esc}, ""},
      {1, {esc, ctrl_a}, "\x1B"},
  };
  for (const auto& c : cases) {
    TerminalRig r;
    r.p.settings.esc = c.esc_code;
    r.p.settings.esc_flag = c.esc_code != 0;
    for (const Key& k : c.keys) r.key(k.scan, k.bytes, k.shift);
    EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kOpenMenu);
    EXPECT_EQ(r.line.sent(), c.sent) << c.esc_code << " " << c.keys.size();
    // The key that opened the menu has been used up and must not reach the menu as a command.
    EXPECT_FALSE(r.host.keys_pending());
  }
}

TEST(TerminalLoop, KeypadSendsApplicationSequencesOnlyFromTheKeypad) {
  const char* const expected[] = {"\x1BOR", "\x1BOS", "\x1BOw", "\x1BOx", "\x1BOy", "\x1BOm",
                                  "\x1BOt", "\x1BOu", "\x1BOv", "\x1BOl", "\x1BOq", "\x1BOr",
                                  "\x1BOs", "\x1BOM", "\x1BOp", "\x1BOp", "\x1BOn"};
  const std::string_view keys = "-/789*456+123=0,.";
  // The index picks the scan code, the typed character and the expected sequence together, so both
  // tables must stay in scan code order. '=' stands in for ENTER (ESC O M), and ',' sends the same
  // as '0'.
  for (size_t i = 0; i < keys.size(); ++i) {
    TerminalRig r;
    r.p.settings.keypad = 1;
    r.key(static_cast<uint8_t>(scan::kKeypadFirst + i), keys.substr(i, 1));
    r.run_until_menu();
    EXPECT_EQ(r.line.sent(), expected[i]) << keys[i];
  }
}

TEST(TerminalLoop, DigitsFromTheMainKeyboardOrWithKeypadOffOrWithShiftStayDigits) {
  // The first three cases deliver the same byte '5', so scan code and keypad setting alone decide
  // between the digit and ESC O u. The SHIFT cases use '-' and '=' because SHIFT with a keypad
  // digit sets a scroll-back mark instead.
  const struct {
    uint16_t keypad;
    uint8_t scan;
    const char* bytes;
    uint8_t shift;
    const char* sent;
  } cases[] = {
      {1, scan::kDigit1 + 4, "5", 0, "5"},                           // main keyboard
      {0, kKeypad5, "5", 0, "5"},                                    // keypad mode off
      {1, kKeypad5, "5", 0, "\x1BOu"},                               // the keypad itself
      {1, scan::kKeypadFirst, "-", shiftbit::kShift, "-"},           // SHIFT: plain key
      {1, scan::kKeypadFirst + 13, "=", shiftbit::kShift, "="},
  };
  for (const auto& c : cases) {
    TerminalRig r;
    r.p.settings.keypad = c.keypad;
    r.key(c.scan, c.bytes, c.shift);
    r.run_until_menu();
    EXPECT_EQ(r.line.sent(), c.sent) << c.bytes << " keypad " << c.keypad;
  }
}

TEST(TerminalLoop, ShiftDigitSetsAScrollBackMarkAndSendsNothing) {
  // Both modes are tried because the mark has to win over the keypad sequence that this key sends
  // without SHIFT when keypad is 1.
  for (const uint16_t keypad : {0, 1}) {
    TerminalRig r;
    r.p.settings.keypad = keypad;
    r.p.scroll.scroll_open(ScrollStore::Kind::Plain, 4);
    r.key(kKeypad5, "5", shiftbit::kShift);
    r.run_until_menu();
    EXPECT_NE(r.p.scroll.mark(5), ScrollStore::kNoMark);
    EXPECT_EQ(r.line.sent(), "");
  }
}

TEST(TerminalLoop, ShiftDigitWhileAFunctionKeyIsHeldIsAKey) {
  TerminalRig r;
  // With releases reported, F1 counts as held until its release, which is not queued here.
  r.m.keyboard.set_reports_releases(true);
  KeyEvent f1;
  f1.scan = scan::kF1;
  f1.shift = shiftbit::kShift;
  // Gives SHIFT+F1 the text "7", so a digit arrives while SHIFT is down without a digit key being
  // pressed. Judged by character and SHIFT state alone, it would set mark 7 and be lost to the
  // line.
  r.m.keydefs.set(11, "7");
  r.p.scroll.scroll_open(ScrollStore::Kind::Plain, 4);
  r.host.key(f1);  // held, not released
  r.run_until_menu();
  EXPECT_EQ(r.p.scroll.mark(7), ScrollStore::kNoMark);
  EXPECT_EQ(r.line.sent(), "7");
}

TEST(TerminalLoop, CursorKeysSendTheTableOfTheirMode) {
  // In VT100 mode the cursor setting chooses between ESC O and ESC [ sequences. Outside it the
  // setting has no effect, and the second byte of the key's code goes out as it is.
  const struct {
    uint16_t vt100, cursor;
    const char* sent;
  } cases[] = {
      {1, 1, "\x1BOA\x1BOB\x1BOC\x1BOD"},
      {1, 0, "\x1B[A\x1B[B\x1B[C\x1B[D"},
      {0, 0, "\x05\x18\x04\x13"},
      {0, 1, "\x05\x18\x04\x13"},
  };
  for (const auto& c : cases) {
    TerminalRig r;
    r.p.settings.vt100 = c.vt100;
    r.p.settings.cursor = c.cursor;
    r.host.type("\xFF\x05\xFF\x18\xFF\x04\xFF\x13");
    r.run_until_menu();
    EXPECT_EQ(r.line.sent(), c.sent) << c.vt100 << c.cursor;
  }
}

TEST(TerminalLoop, EditingKeysThroughTheProgramsOwnDefinitions) {
  TerminalRig r;
  r.p.fkeys.fkey_install_own();
  // Needed for HOME and HELP: with keypad 0 they are menu commands, and the loop would return
  // before the later keys were sent.
  r.p.settings.keypad = 1;
  for (uint8_t sc : {scan::kUp, scan::kDown, scan::kRight, scan::kLeft, scan::kHomeClr,
                     scan::kHelp, scan::kDel})
    r.key(sc, "");
  r.run_until_menu();
  EXPECT_EQ(r.line.sent(), "\x1B[A\x1B[B\x1B[C\x1B[D\x1BOP\x1BOQ\x7F");
}

TEST(TerminalLoop, AKeysSequenceIsSentWholeWhateverComesNext) {
  // ESC typed right after a cursor key opens the menu and does not cut the
  // key's sequence; a flag left set by a stopped batch does not drop it.
  TerminalRig r;
  // send_string gives up before its first byte when this flag is set, so a key's sequence must go
  // out without regard to it.
  r.p.batch.batch_abort = true;
  r.host.type("\xFF\x05\xFF\x18\x1B");
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kOpenMenu);
  EXPECT_EQ(r.line.sent(), "\x1B[A\x1B[B");
}

TEST(TerminalLoop, DelSendsDelInEitherMode) {
  for (const uint16_t vt100 : {0, 1}) {
    TerminalRig r;
    r.p.settings.vt100 = vt100;
    r.host.type("\xFF\x07");
    r.run_until_menu();
    EXPECT_EQ(r.line.sent(), vt100 ? "\x7F" : "\x07");
  }
}

TEST(TerminalLoop, HelpAndHomeAreKeypadKeysOnlyInKeypadMode) {
  // With keypad 0 both keys go to the menu as the second byte of their code, 0x48 being 'H'.
  // SHIFT+HOME does so in keypad mode too.
  const struct {
    uint16_t keypad;
    const char* code;
    uint8_t shift;
    const char* sent;
    int typed_ahead;  // the menu command taken instead, 0 when sent
  } cases[] = {
      {1, "\xFF\x48", 0, "\x1BOQ", 0},
      {0, "\xFF\x48", 0, "", 'H'},  // the menu's help command
      {1, "\xFF\x19", 0, "\x1BOP", 0},
      {1, "\xFF\x19", shiftbit::kShift, "", 0x19},
      {0, "\xFF\x19", 0, "", 0x19},
  };
  for (const auto& c : cases) {
    TerminalRig r;
    r.p.settings.keypad = c.keypad;
    r.key(scan::kNone, c.code, c.shift);
    if (c.typed_ahead) {
      EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kTypedAhead);
      EXPECT_EQ(r.p.con.con_peek_stuffed(), c.typed_ahead);
    } else {
      EXPECT_EQ(r.run_until_menu(), Terminal::kOpenMenu);
      EXPECT_EQ(r.p.con.con_peek_stuffed(), 0);
    }
    EXPECT_EQ(r.line.sent(), c.sent);
  }
}

TEST(TerminalLoop, PrefixWithoutASecondCodeIsDropped) {
  TerminalRig r;
  r.host.type("\xFF");
  // Comes 100 ms after the prefix, too late to be its second code: the prefix is dropped and 'x'
  // is sent as an ordinary key.
  r.host.type("x", 100);
  r.esc_at(200);
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kOpenMenu);
  EXPECT_EQ(r.line.sent(), "x");
  EXPECT_EQ(r.p.con.con_peek_stuffed(), 0);
}

TEST(TerminalLoop, ShiftReturnTogglesRtsAndOnlyOtherKeysRaiseIt) {
  const struct {
    int shift_returns;
    int rts_seen;  // after a SHIFT+digit mark and a CTRL+SHIFT macro key
  } cases[] = {{1, 0}, {2, 1}};
  for (const auto& c : cases) {
    TerminalRig r;
    // The macro's letter is stuffed for the menu and ends the first run, so RTS can be checked
    // before an ordinary key raises it.
    r.p.macros.set_macro(0x01, "B");
    for (int i = 0; i < c.shift_returns; ++i) r.key(scan::kReturn, "\r", shiftbit::kShift);
    r.key(kKeypad5, "5", shiftbit::kShift);
    r.key(0x1D, "\x01", shiftbit::kShift | shiftbit::kCtrl);
    EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kTypedAhead);
    EXPECT_EQ(r.p.serial.rts_state(), c.rts_seen) << c.shift_returns;
    // The 'B' left by the macro would make the next run return at once with kTypedAhead.
    r.p.con.con_clear_stuffed();
    r.key(0x1E, "\x02", shiftbit::kShift | shiftbit::kCtrl);  // no macro: a key like any other
    EXPECT_EQ(r.run_until_menu(), Terminal::kOpenMenu);
    EXPECT_EQ(r.p.serial.rts_state(), 1);  // the CTRL+SHIFT key raised it again
    EXPECT_TRUE(r.line.rts());
    // Neither SHIFT+RETURN, the mark nor the macro key put a byte on the line.
    EXPECT_EQ(r.line.sent(), "\x02");
  }
}

TEST(TerminalLoop, MetakeySendsEscBeforeAKeyTypedWithNfer) {
  // ESC is added when all three conditions hold; each later case takes one of them away and
  // expects the bare 'a'.
  const struct {
    uint16_t metakey, vt100;
    bool nfer;
    const char* sent;
  } cases[] = {
      {1, 1, true, "\x1B" "a"},
      {1, 1, false, "a"},
      {0, 1, true, "a"},
      {1, 0, true, "a"},
  };
  for (const auto& c : cases) {
    TerminalRig r;
    r.p.settings.metakey = c.metakey;
    r.p.settings.vt100 = c.vt100;
    r.key(0x1D, "a", 0, c.nfer);
    r.run_until_menu();
    EXPECT_EQ(r.line.sent(), c.sent);
  }
}

TEST(TerminalLoop, CtrlShiftKeyRunsItsMacro) {
  TerminalRig r;
  r.p.macros.set_macro(0x01, "Bx");
  r.key(0x1E, "\x02", shiftbit::kShift | shiftbit::kCtrl);  // no macro: sent
  r.key(0x1D, "\x01", shiftbit::kShift | shiftbit::kCtrl);
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kTypedAhead);
  EXPECT_EQ(r.line.sent(), "\x02");
  // The macro's text is typed ahead for the menu, not sent: 'B' is first in the queue.
  EXPECT_EQ(r.p.con.con_peek_stuffed(), 'B');
}

TEST(TerminalLoop, ReturnSendsTheLineEndOfTxterm) {
  TerminalRig r;
  r.p.settings.txterm = kEndCrLf;
  r.key(scan::kReturn, "\r");
  r.run_until_menu();
  EXPECT_EQ(r.line.sent(), "\r\n");
}

// vt102: Backspace sends DEL, SHIFT+Backspace (or NFER+Backspace without
// metakey) BS; a BS typed by another key stays BS; Return in newline mode
// sends CR LF.
TEST(TerminalLoop, Vt102BackspaceAndNewlineMode) {
  constexpr uint8_t kShift = shiftbit::kShift;
  const struct {
    uint16_t vt102, metakey;
    bool newline;
    uint8_t scan, shift;
    bool nfer;
    const char* bytes;
    const char* sent;
  } cases[] = {
      {0, 0, false, scan::kBs, 0, false, "\x08", "\x08"},
      {0, 0, false, scan::kBs, 0, true, "\x08", "\x08"},
      {1, 0, false, scan::kBs, 0, false, "\x08", "\x7F"},
      {1, 0, false, scan::kBs, kShift, false, "\x08", "\x08"},
      {1, 0, false, scan::kBs, 0, true, "\x08", "\x08"},
      {1, 1, false, scan::kBs, 0, true, "\x08", "\x1B\x7F"},
      {1, 0, false, 0x23, shiftbit::kCtrl, false, "\x08", "\x08"},  // CTRL+H
      {1, 0, true, scan::kReturn, 0, false, "\r", "\r\n"},
      {1, 0, false, scan::kReturn, 0, false, "\r", "\r"},
      {0, 0, true, scan::kReturn, 0, false, "\r", "\r"},
  };
  for (const auto& c : cases) {
    TerminalRig r;
    r.p.settings.vt102 = c.vt102;
    r.p.settings.metakey = c.metakey;
    r.p.vt.modes.newline = c.newline;
    r.key(c.scan, c.bytes, c.shift, c.nfer);
    r.run_until_menu();
    EXPECT_EQ(r.line.sent(), c.sent) << "vt102 " << c.vt102 << " scan " << int(c.scan) << " shift "
                                     << int(c.shift) << " nfer " << c.nfer;
  }
}

// vt102: a paste reaches a host that turned on bracketed paste (?2004h)
// between ESC [ 200 ~ and ESC [ 201 ~, an ESC inside it too; otherwise as typed.
TEST(TerminalLoop, Vt102PasteIsBracketedWhenTheHostAsks) {
  const struct {
    uint16_t vt102;
    bool bracketed;
    const char* sent;
  } cases[] = {
      {1, true, "\x1B[200~ab\x1B[A\r\x1B[201~z"},
      {1, false, "ab"},
      {0, true, "ab"},
  };
  for (const auto& c : cases) {
    TerminalRig r;
    r.p.settings.vt102 = c.vt102;
    r.p.vt.modes.bracketed_paste = c.bracketed;
    KeyEvent paste;
    paste.bytes = "ab\x1B[A\r";
    paste.paste = true;
    r.host.key(paste);
    r.key(0x2C, "z");
    r.run_until_menu();
    EXPECT_EQ(r.line.sent(), c.sent) << "vt102 " << c.vt102 << " bracketed " << c.bracketed;
  }
}

// The user's terminal changes height between turns; the screen follows it.
// Each step sets the terminal's rows (after a BS toggle of the menu when
// asked), runs a turn, and expects the screen's rows and whether the 20-row
// note came once more.
TEST(TerminalLoop, ScreenFitsTheUsersTerminal) {
  // A 25-line screen drops to 20 when the terminal has 23 or 24 rows, and returns to 25 once there
  // is room. A choice of 20 made on 25 rows is kept even at 30, and with 20 rows or no terminal
  // the setting is left alone.
  struct Step {
    int rows;
    bool toggle_first;
    int lines;
    bool note;
  };
  struct Case {
    const char* what;
    int start_lines;  // what start-up chose
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"80x24 from the start: said once", 20, {{24, false, 20, true}, {24, false, 20, false}, {22, false, 20, false}}},
      {"grows to 25 and back", 20, {{24, false, 20, true}, {25, false, 25, false}, {24, false, 20, true}}},
      {"a switch to 25 on 24 rows is taken back", 20, {{24, false, 20, true}, {24, true, 20, true}}},
      {"80x25 shrinks to 23", 25, {{25, false, 25, false}, {23, false, 20, true}}},
      {"20 rows chosen on 80x25 stay", 25, {{25, true, 20, false}, {30, false, 20, false}}},
      {"too small for either: left to the frontend", 25, {{20, false, 25, false}}},
      {"no terminal", 25, {{0, false, 25, false}}},
  };
  for (const Case& c : cases) {
    TerminalRig r;
    // Brings the console in step with the setting before the first turn; 25 is taken to be the
    // rig's own state.
    if (c.start_lines != 25) {
      r.p.settings.lines = static_cast<uint16_t>(c.start_lines);
      r.p.con.con_apply_lines();
    }
    int notes = 0;
    for (const Step& st : c.steps) {
      if (st.toggle_first) {  // as the menu's BS does
        r.p.settings.lines = r.p.settings.lines == 25 ? 20 : 25;
        r.p.con.con_apply_lines();
      }
      // Set after the toggle, so that the turn judges the new line count against this step's
      // height.
      r.host.term_rows = st.rows;
      r.run_until_menu();
      EXPECT_EQ(r.p.settings.lines, st.lines) << c.what << ", " << st.rows << " rows";
      EXPECT_EQ(r.p.con.con_sense_lines(), st.lines) << c.what;
      int shown = 0;
      for (int row = 1; row <= 25; ++row) shown += r.row(row).find("the 20-row mode is used") != std::string::npos;
      // Earlier notes stay on the screen, so the running total is compared. Growing to 25 and back
      // gives 1, 1, 2; a note repeated without cause would push the count too high.
      notes += st.note;
      EXPECT_EQ(shown, notes) << c.what << ", " << st.rows << " rows";
    }
  }
}

TEST(TerminalLoop, HostTextAppearsWhileIdle) {
  TerminalRig r;
  r.line.after(1000).reply("login: ").after(1000).reply("\r\nok");
  r.esc_at(5000);
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kOpenMenu);
  EXPECT_EQ(r.row(1), "login:");
  EXPECT_EQ(r.row(2), "ok");
  // Waiting idle ends exactly when the ESC arrives, neither sooner nor a step later.
  EXPECT_EQ(r.m.now_ms(), 5000);
}

TEST(TerminalLoop, BackgroundRedialingKeepsTheLineFromTheScreen) {
  TerminalRig r;
  r.p.bg_redial.start(false);
  r.line.feed("RING");
  r.esc_at(1000);
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kOpenMenu);
  EXPECT_EQ(r.row(1), "");
  // A carrier ends the redialing's wait: the loop stuffs 'A' for the menu and returns without a
  // key having been pressed.
  r.line.set_carrier(true);
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kTypedAhead);
  EXPECT_EQ(r.p.con.con_peek_stuffed(), 'A');
  r.p.con.con_clear_stuffed();
  // With bgauto 0 the same carrier stuffs nothing, and the loop runs on until the ESC.
  r.p.settings.bgauto = 0;
  r.esc_at(2000);
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kOpenMenu);
  EXPECT_EQ(r.row(1), "");
}

TEST(TerminalLoop, RsfileBytesComeBeforeTheLineAndEndWithTheFile) {
  // Declared before the rig, so the file is removed after the rig that reads it is gone.
  ScratchFile file("tw_rsfile");
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // rsfile opens it.
  std::ofstream(file.path, std::ios::binary) << "ab\r";
  TerminalRig r;
  r.p.waits.rsfile(file.path.string());
  ASSERT_TRUE(r.p.waits.feeding());
  r.line.feed("xy");
  r.esc_at(1000);
  // One line byte follows each file byte: a x, then b y, then the CR, which takes the cursor back
  // to column 1.
  r.p.settings.speed = 150;  // one line byte a turn
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kOpenMenu);
  EXPECT_EQ(r.row(1), "axby");
  EXPECT_EQ(r.x(), 1);  // the CR from the file
  EXPECT_FALSE(r.p.waits.feeding());
}

TEST(TerminalLoop, TypedAheadKeysLetTheMenuRun) {
  TerminalRig r;
  r.p.con.con_stuff_keys("Q");
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kTypedAhead);
}

TEST(TerminalLoop, DosFunctionKeyLineFollowsSw1) {
  for (const uint16_t sw1 : {0, 1}) {
    TerminalRig r;
    r.p.settings.sw1 = sw1;
    r.run_until_menu();
    EXPECT_EQ(r.m.work.fkey_line, sw1 ? 0 : 1);
  }
}

TEST(TerminalLoop, LabelLineFollowsAHeldShiftKey) {
  TerminalRig r;
  r.m.keyboard.set_reports_releases(true);
  r.p.fkeys.set_label_set(FkeyLabels::kSetPlain);
  KeyEvent shift;
  shift.scan = scan::kShift;
  shift.shift = shiftbit::kShift;
  // No release is queued, so SHIFT is still down when the ESC ends the loop and the labels must
  // still be the shifted set.
  r.host.key(shift);
  r.esc_at(100);
  EXPECT_EQ(r.p.term.terminal_loop(), Terminal::kOpenMenu);
  EXPECT_EQ(r.p.fkeys.label_set(), FkeyLabels::kSetShift);
}

TEST(TerminalReset, MarginsModesWindowAndScreen) {
  TerminalRig r;
  r.p.vt.top_margin = 5;
  r.p.vt.bottom_margin = 10;
  // Were the half pair to survive the reset, the next byte received would be taken as its second
  // half.
  r.p.pump.pump_byte(0x88);  // half a pair
  r.p.settings.keypad = r.p.settings.cursor = r.p.settings.bsstop = 1;
  r.put_at(3, "old text");
  r.p.con.con_char_mode(3);
  r.p.term.terminal_reset();
  EXPECT_EQ(r.p.vt.top_margin, 1);
  EXPECT_EQ(r.p.vt.bottom_margin, 24);
  EXPECT_FALSE(r.p.kanji.pair_pending());
  // None of the three can be negative, so a sum of 0 means that each one was cleared.
  EXPECT_EQ(r.p.settings.keypad + r.p.settings.cursor + r.p.settings.bsstop, 0);
  EXPECT_EQ(r.row(3), "");
  EXPECT_EQ(r.x(), 1);
  EXPECT_EQ(r.y(), 1);
  EXPECT_EQ(r.p.con.con_window_bottom(), 24);
  EXPECT_FALSE(r.m.console.graph_mode());
}

}  // namespace
}  // namespace tw
