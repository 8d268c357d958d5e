// The quietesc switch: CSI sequences no VT100 knows, OSC and DCS strings taken
// without a trace, the byte after them shown; ?1049 / ?1047 as the
// alternate screen, ?25 the cursor. OFF, they show as ESC text as before.
#include <gtest/gtest.h>

#include "session/session_rig.h"

namespace tw {
namespace {

struct QuietCase {
  const char* name;
  std::string host;
  std::string row1;      // quietesc ON
  std::string row1_off;  // quietesc OFF, "" when the case does not say
};

class QuietEscapes : public testing::TestWithParam<QuietCase> {};

TEST_P(QuietEscapes, TakenWithoutATraceAndTheNextByteShown) {
  const QuietCase& c = GetParam();
  for (const uint16_t on : {1, 0}) {
    if (!on && c.row1_off.empty()) continue;
    SessionRig r;
    r.p.settings.quietesc = on;
    r.receive(c.host);
    EXPECT_EQ(r.row(1), on ? c.row1 : c.row1_off) << (on ? "ON" : "OFF");
  }
}

const QuietCase kQuietCases[] = {
    // OFF, a pattern still going takes the byte after the sequence with it.
    {"BracketedPaste", "$ \x1B[?2004h" "E\x1B[?2004l!", "$ E!", "$ ESC[?2004hEESC[?2004l!"},
    {"PrivateList", "\x1B[?1006;1000hx", "x", "ESC[?1006;1000hx"},
    {"OtherMarkers", "\x1B[>4;2m\x1B[>c\x1B[=5u\x1B[<1uy", "y", ""},
    {"WithIntermediates", "\x1B[?12$p\x1B[0%m\x1B[2 qz", "z", ""},
    {"WindowOperations", "\x1B[22;0;0t\x1B[23;2t\x1B[8tw", "w", ""},
    {"OscEndedByBel", "\x1B]0;user@host: ~\x07$", "$", "ESC]0;user@host: ~$"},
    {"OscEndedByStWithUtf8AndLineEnds", "\x1B]2;\xE6\xBC\xA2\r\nx\x1B\\$", "$", ""},
    {"DcsString", "\x1BP+q544e\x1B\\ok", "ok", ""},
    {"EscOtherThanStEndsTheStringAndActs", "\x1B]0;t\x1B[3Cx", "   x", ""},
    {"CancelEndsTheString", "\x1B]0;t\x18w", "w", ""},
    {"KnownPrivateModesStillAct", "\x1B[?7h\x1B[?6lq", "q", ""},
    {"CsiThatIsNotPrivateStillShows", "\x1B[99zx", "ESC[99zx", "ESC[99zx"},
    {"BrokenPrivateStillShows", "\x1B[?1;2\x1B[7mq", "ESC[?1;2q", "ESC[?1;2q"},
};

INSTANTIATE_TEST_SUITE_P(Cases, QuietEscapes, testing::ValuesIn(kQuietCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuietEscapes, AStringThatNeverEndsIsGivenUpAfter4096Bytes) {
  SessionRig r;
  r.p.settings.quietesc = 1;
  // "0;" and 4094 bytes are the string's, the next one gives it up.
  r.receive("\x1B]0;" + std::string(5000, 'a'));
  EXPECT_EQ(r.stored(), std::string(5000 - 4094 - 1, 'a'));
}

TEST(QuietEscapes, AlternateScreenOf1049And1047) {
  for (const int mode : {1049, 1047}) {
    SessionRig r;
    r.p.settings.quietesc = 1;
    r.receive("shell $ ");
    r.receive("\x1B[?" + std::to_string(mode) + "h\x1B[2J\x1B[5;10Hthe editor");
    EXPECT_EQ(r.row(1), "");
    EXPECT_EQ(r.row(5), "         the editor");
    r.receive("\x1B[?" + std::to_string(mode) + "l");
    EXPECT_EQ(r.row(1), "shell $") << mode;
    EXPECT_EQ(r.row(5), "") << mode;
    // Only 1049 keeps the cursor.
    EXPECT_EQ(r.x(), mode == 1049 ? 9 : 20) << mode;
    EXPECT_EQ(r.y(), mode == 1049 ? 1 : 5) << mode;
  }
}

TEST(QuietEscapes, CursorShownAndHidden) {
  SessionRig r;
  r.p.settings.quietesc = 1;
  r.receive("\x1B[?25l");
  EXPECT_FALSE(r.m.crt.cursor_shown);
  r.receive("\x1B[?25h");
  EXPECT_TRUE(r.m.crt.cursor_shown);
  r.p.settings.quietesc = 0;
  r.receive("\x1B[?25lx");
  EXPECT_EQ(r.row(1), "ESC[?25lx");
}

}  // namespace
}  // namespace tw
