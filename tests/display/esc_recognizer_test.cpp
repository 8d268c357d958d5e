// The recognizer's table against the walk of the patterns it was built
// from: every state and byte of the table, then whole programs fed the same
// sequences, one recognizing by the table and one by the walk.
#include "display/esc_recognizer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "display/host_feed.h"
#include "platform/encoding.h"

namespace tw {
namespace {

// Each state of the table keeps the walk it stands for, so one step from each state is enough.
// State 0 is the empty walk, and each step must give the same outcome and land on a state whose
// kept walk equals the stepped one. By induction, table and walk then agree on sequences of any
// length.
TEST(EscRecognizerTable, EveryStateAndByteStepsAsTheWalk) {
  const esc::Table& t = esc::kTable;
  ASSERT_TRUE(t.closed);
  EXPECT_TRUE(t.walks[0] == esc::Walk{});
  for (int s = 0; s < t.states; ++s) {
    for (int c = 0; c < 256; ++c) {
      // A copy, because walk() advances it in place; the advanced copy is what the next state's
      // kept walk is compared with below.
      esc::Walk w = t.walks[s];
      const esc::Outcome o = esc::walk(esc::kCompiledPatterns, w, static_cast<uint8_t>(c));
      // Looping over bytes, not classes, tests the grouping too: two bytes sharing a class but
      // walking differently would fail here.
      const esc::Transition& tr = t.next[s][t.byte_class[c]];
      ASSERT_EQ((esc::Outcome{tr.complete, tr.fault, tr.alive}), o) << "state " << s << " byte " << c;
      ASSERT_TRUE(t.walks[tr.next] == w) << "state " << s << " byte " << c;
    }
  }
}

// The index picks the overload that uses the table, the compiled pattern the one that walks.
// Values are compared even when both return false, so whatever a declined sequence leaves behind
// must match as well.
void expect_same_values(int pattern, const std::string& seq) {
  esc::Values by_table, by_walk;
  const bool table_ok = esc::take_values(pattern, seq, by_table);
  const bool walk_ok = esc::take_values(esc::kCompiledPatterns[pattern], seq, by_walk);
  EXPECT_EQ(table_ok, walk_ok) << pattern << " " << seq;
  EXPECT_EQ(by_table.count, by_walk.count) << pattern << " " << seq;
  EXPECT_EQ(by_table.overflow, by_walk.overflow) << pattern << " " << seq;
  EXPECT_EQ(by_table.v, by_walk.v) << pattern << " " << seq;
}

// Each pattern's values by its table and by the walk: every byte after a
// few beginnings, then sequences with many and long numbers.
TEST(EscRecognizerTable, ValuesAsTheWalkTakesThem) {
  for (const esc::ValueTable& v : esc::kValueTables) ASSERT_TRUE(v.closed);
  const std::string starts[] = {"", "[", "[1", "[12;", "[?", "[?1h;", "[>3", "$", "$(", "[1;2;3"};
  std::mt19937 rng(8);
  // Repeated characters are drawn more often: ';' is 3 of the 25, digits are 10.
  const std::string alphabet = "[[;;;0123456789?>$(Bhlm ~";
  for (int i = 0; i < esc::kPatterns; ++i) {
    // Ten beginnings with 256 bytes each give 2560 sequences per pattern; byte 0 is appended like
    // the others.
    for (const std::string& start : starts)
      for (int c = 0; c < 256; ++c) expect_same_values(i, start + static_cast<char>(c));
    expect_same_values(i, "[" + std::string(30, '9') + ";" + std::string(12, '5') + "H");
    expect_same_values(i, "[1;2;3;4;5;6;7;8;9;10;11;12m");
    expect_same_values(i, "[?1h;2;3;4;5;6;7;8;9;10;11l");
    for (int n = 0; n < 300; ++n) {
      std::string seq;
      // k runs from at most 31 down to 0, giving 1 to 32 bytes.
      for (int k = static_cast<int>(rng() % 32); k >= 0; --k) seq.push_back(alphabet[rng() % alphabet.size()]);
      expect_same_values(i, seq);
    }
    // The helper's checks are not fatal, so this stops after the first pattern that differs.
    if (HasFailure()) return;
  }
}

// A program fed received bytes, recognizing by the table or by the walk.
struct Side : DisplayRig {
  HostFeed feed{p};
  Side(bool reference, bool quietesc, bool vt100, bool vt102) {
    p.vt.recognizer.reference_walk = reference;
    p.settings.quietesc = quietesc;
    p.settings.vt100 = vt100;
    p.settings.vt102 = vt102;
  }
};

// Takes both sides after the same input. A fatal check leaves only this function, so the caller
// has to look for it.
void expect_same(const Side& a, const Side& b, const std::string& what) {
  ASSERT_TRUE(a.m.vram.chr == b.m.vram.chr) << what;
  ASSERT_TRUE(a.m.vram.atr == b.m.vram.atr) << what;
  EXPECT_EQ(a.m.work.cursor_row, b.m.work.cursor_row) << what;
  EXPECT_EQ(a.m.work.cursor_col, b.m.work.cursor_col) << what;
  EXPECT_EQ(a.line, b.line) << what;  // replies
  EXPECT_EQ(a.p.pump.esc_state, b.p.pump.esc_state) << what;
  EXPECT_EQ(a.p.vt.attr, b.p.vt.attr) << what;
  EXPECT_EQ(a.p.vt.top_margin, b.p.vt.top_margin) << what;
  EXPECT_EQ(a.p.vt.bottom_margin, b.p.vt.bottom_margin) << what;
  EXPECT_EQ(a.p.vt.in_string(), b.p.vt.in_string()) << what;
  EXPECT_EQ(a.p.settings.lines, b.p.settings.lines) << what;
  EXPECT_EQ(a.p.settings.atwrap, b.p.settings.atwrap) << what;
  const UnrecognisedList& ua = a.p.vt.unrecognised();
  const UnrecognisedList& ub = b.p.vt.unrecognised();
  // Fatal, because the loop below indexes both lists by the first one's size.
  ASSERT_EQ(ua.size(), ub.size()) << what;
  for (int i = 0; i < ua.size(); ++i) {
    EXPECT_EQ(ua[i].text, ub[i].text) << what;
    EXPECT_EQ(ua[i].count, ub[i].count) << what;
  }
}

// Sequences of the shapes the patterns loop over, decline and give up on.
std::vector<std::string> structured() {
  // Literals such as "\x1B" "7" are split because a hex escape takes in every hex digit that
  // follows it.
  std::vector<std::string> out = {
      "\x1B[12;3Hx\x1B[K\x1B[1;31;44;5mA\x1B[m\x1B[0m",
      "\x1B[" + std::string(40, '9') + "m|\x1B[1;" + std::string(12, '7') + "H|",  // long digit runs
      "\x1B[1;2;3;4;5;6;7;8;9m\x1B[1;2;3;4;5;6;7;8;9;10;11m|",                  // values overflow
      "\x1B[;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;m|",                                // past 32 bytes
      "\x1B[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16m|",
      "\x1B[?7h\x1B[?1;2h\x1B[?1049h\x1B[?1049l\x1B[?25l\x1B[?6h;3;4l\x1B[?2004h|",
      "\x1B[>5h\x1B[>5l\x1B[>3h\x1B[>3l\x1B[>1x\x1B[>9h|\x1B[>4;2m\x1B[>c",
      "\x1B[5J\x1B[9K\x1B[7n\x1B[3v\x1B[9;9R\x1B[99z\x1B[2;3x|",  // declined
      "\x1B[5n\x1B[6n\x1B[c\x1B[0c\x1BZ",                           // replies
      "\x1B(B\x1B)0\x1B$B\x1B$(D\x1B#8\x1B%G\x1B" "7\x1B" "8\x1BM\x1B" "D\x1B" "E\x1B" "c",
      "\x1B[12\x1B[3;\x1B[?\x1B[>\x1B$\x1B(\x1B[1;2\x1B",  // cut by ESC
      "\x1B]0;title\x07\x1BP+q\x1B\\\x1B]2;t\x1B[3Cx\x1B[?12$p\x1B[2 q\x1B[23;2t",
      "\x1B[3;20r\x1B[20;1H\n\n\x1B[2L\x1B[3M\x1B[4@\x1B[2P\x1B[r\x1B[s\x1B[u",
      "\x1B[1\r2H\x1B[3\x08;4H\x1B\x0E[5m\x1B[\x80" "1m",  // controls and 8-bit bytes inside
  };
  // Every byte after each beginning: the completions declined without
  // their values among them.
  for (const char* start : {"\x1B", "\x1B[", "\x1B[5", "\x1B[1;2", "\x1B[1;2;3", "\x1B[?5", "\x1B[>5",
                            "\x1B[?", "\x1B(", "\x1B$(", "\x1B "}) {
    std::string all;
    // All 256 sequences go into one input, so what one leaves behind meets the next.
    for (int c = 0; c < 256; ++c) all += start + std::string(1, static_cast<char>(c)) + "x";
    out.push_back(all);
  }
  // Twenty numbers, 0 to 19, each with a semicolon: 50 bytes after the bracket.
  std::string long_run = "\x1B[";
  for (int i = 0; i < 20; ++i) long_run += std::to_string(i) + ";";
  out.push_back(long_run + "m|");
  return out;
}

std::string random_sequences(std::mt19937& rng) {
  static const std::string alphabet = "\x1B\x1B\x1B[[[;;;0123456789?" "?>$()#%BHJKmhlrpsu ;!\x07\r\n\x18\x80\xA4]P\\";
  // Both bounds are inclusive, hence the - 1. The standard fixes the generator's output but not
  // the distributions', so another library may build other inputs from the same seed.
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> len(1, 400);
  std::string s;
  for (int i = len(rng); i > 0; --i) {
    s.push_back(alphabet[pick(rng)]);
    // Adds 0 to 39 ones after about one zero in eight, beyond the drawn length.
    if (s.back() == '0' && rng() % 8 == 0) s.append(rng() % 40, '1');  // long numbers
  }
  return s;
}

TEST(EscRecognizerTable, ProgramsRecognizeAsByTheWalk) {
  std::vector<std::string> inputs = structured();
  std::mt19937 rng(16);
  for (int i = 0; i < 400; ++i) inputs.push_back(random_sequences(rng));
  for (const bool quietesc : {false, true}) {
    for (const bool vt100 : {true, false}) {
      for (const bool vt102 : {false, true}) {
        for (size_t i = 0; i < inputs.size(); ++i) {
          Side table(false, quietesc, vt100, vt102), reference(true, quietesc, vt100, vt102);
          table.feed.send(inputs[i]);
          reference.feed.send(inputs[i]);
          expect_same(table, reference,
                      "input " + std::to_string(i) + " quietesc " + std::to_string(quietesc) +
                          " vt100 " + std::to_string(vt100) + " vt102 " + std::to_string(vt102));
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tw
