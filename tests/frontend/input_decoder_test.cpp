#include "platform/linux/input_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/work_area.h"

namespace tw {
namespace {

// "62+S" = scan 62h with SHIFT; then +C CTRL, +A NFER, " up" a release and
// the bytes the key types in quotes.
std::string describe(const KeyEvent& ev) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", ev.scan);
  std::string s = buf;
  if (ev.shift & shiftbit::kShift) s += "+S";
  if (ev.shift & shiftbit::kCtrl) s += "+C";
  if (ev.nfer) s += "+A";
  if (ev.release) s += " up";
  if (!ev.bytes.empty()) {
    s += " '";
    for (unsigned char c : ev.bytes) {
      if (c >= 0x20 && c < 0x7F) {
        s.push_back(static_cast<char>(c));
      } else {
        std::snprintf(buf, sizeof buf, "\\x%02x", c);
        s += buf;
      }
    }
    s += "'";
  }
  if (!ev.text.empty()) s += " as \"" + ev.text + "\"";  // what a UTF-8 host gets
  return s;
}

std::vector<std::string> keys_of(const DecodedInput& out) {
  std::vector<std::string> v;
  for (const auto& k : out.keys) v.push_back(describe(k));
  return v;
}

using Keys = std::vector<std::string>;

struct Case {
  const char* input;
  Keys keys;
};

// The input must be complete in itself: no timeout may be left pending. The decoder is not reset
// here, so its state reaches the next case.
void expect_decodes(InputDecoder& d, const Case& c) {
  DecodedInput out;
  d.feed(c.input, 0, out);
  EXPECT_EQ(keys_of(out), c.keys) << "input " << testing::PrintToString(std::string(c.input));
  EXPECT_EQ(d.deadline(), kNever) << testing::PrintToString(std::string(c.input));
}

TEST(InputDecoder, LegacySequencesBecomePc98Keys) {
  // The modifier parameter is 1 plus a sum of SHIFT 1, Alt 2 and CTRL 4, with Alt shown as NFER.
  // So 1;5Q is CTRL+F2, 1;3B is Alt with the down arrow, and 6 in 27;6;65~ is 1+1+4, SHIFT and
  // CTRL.
  const Case cases[] = {
      {"\x1bOP", {"62"}},            {"\x1b[1;2P", {"62+S"}},     {"\x1b[1;5Q", {"63+C"}},
      {"\x1b[13~", {"64"}},          {"\x1b[1;2R", {"64+S"}},     {"\x1b[15;2~", {"66+S"}},
      {"\x1b[21;5~", {"6B+C"}},      {"\x1b[23~", {"52"}},        {"\x1b[24;2~", {"53+S"}},
      {"\x1b[28~", {"56"}},          {"\x1b[6~", {"36"}},         {"\x1b[5~", {"37"}},
      {"\x1b[2~", {"38"}},           {"\x1b[3~", {"39"}},         {"\x1b[A", {"3A"}},
      {"\x1b[D", {"3B"}},            {"\x1b[C", {"3C"}},          {"\x1b[B", {"3D"}},
      {"\x1bOA", {"3A"}},            {"\x1b[1;2A", {"3A+S"}},     {"\x1b[H", {"3E"}},
      {"\x1b[1~", {"3E"}},           {"\x1b[1;2H", {"3E+S"}},     {"\x1b[F", {"3F"}},
      {"\x1b[4~", {"3F"}},           {"\x1b[1;3B", {"3D+A"}},     {"\x1b[Z", {"0F+S '\\x09'"}},
      {"\x1b[27;2;13~", {"1C+S '\\x0d'"}},                        {"\x1b[13;2u", {"1C+S '\\x0d'"}},
      // CTRL+SHIFT+A as xterm's modifyOtherKeys and its CSI u form give it: the key macro's modifiers.
      {"\x1b[27;6;65~", {"1D+S+C '\\x01'"}},                       {"\x1b[65;6u", {"1D+S+C '\\x01'"}},
      {"\x1b[I\x1b[O", {}},          {"\x1b[99~", {}},
  };
  // No probe has been sent, so 1;2R is SHIFT+F3 here and not a cursor report.
  InputDecoder d;
  for (const auto& c : cases) expect_decodes(d, c);
}

TEST(InputDecoder, ApplicationKeypadGivesKeypadKeys) {
  // Apart from X for '=', the final letter is the typed byte plus 40h: p, 70h, types '0', 30h. A
  // modifier may stand before it, as in O2u, which still types 5.
  const Case cases[] = {
      {"\x1bOp", {"4E '0'"}}, {"\x1bOq", {"4A '1'"}}, {"\x1bOu", {"47 '5'"}}, {"\x1bOw", {"42 '7'"}},
      {"\x1bOy", {"44 '9'"}}, {"\x1bOm", {"40 '-'"}}, {"\x1bOo", {"41 '/'"}}, {"\x1bOj", {"45 '*'"}},
      {"\x1bOk", {"49 '+'"}}, {"\x1bOX", {"4D '='"}}, {"\x1bOl", {"4F ','"}}, {"\x1bOn", {"50 '.'"}},
      {"\x1bOM", {"1C '\\x0d'"}}, {"\x1bO2u", {"47+S '5'"}},
  };
  InputDecoder d;
  for (const auto& c : cases) expect_decodes(d, c);
}

TEST(InputDecoder, CharactersAndControlKeys) {
  // Legacy input does not report SHIFT for a plain letter, so A and a share scan 1D without +S and
  // differ in the byte alone. ESC and a character in one read mean Alt, hence 2A+A.
  const Case cases[] = {
      {"a", {"1D 'a'"}},          {"A", {"1D 'A'"}},           {"5", {"05 '5'"}},
      {"^", {"0C '^'"}},          {" ", {"34 ' '"}},           {"\x01", {"1D+C '\\x01'"}},
      {"\r", {"1C '\\x0d'"}},     {"\x7f", {"0E '\\x08'"}},    {"\x08", {"0E '\\x08'"}},
      {"\t", {"0F '\\x09'"}},     {std::string_view("\0", 1).data(), {}},
      {"\x1bx", {"2A+A 'x'"}},    {"\x1b\x01", {"1D+C+A '\\x01'"}},
      {"ab", {"1D 'a'", "2D 'b'"}},
  };
  InputDecoder d;
  for (const auto& c : cases) expect_decodes(d, c);
  DecodedInput out;
  // NUL needs an explicit length. In the table above it is a C string, arrives as empty input and
  // so gives no key.
  d.feed(std::string_view("\0", 1), 0, out);
  EXPECT_EQ(keys_of(out), Keys{"34+C ' '"});  // CTRL+space: the program makes NUL of it
}

TEST(InputDecoder, Utf8TextBecomesShiftJisAndTheRestRingsTheBell) {
  struct Text {
    const char* input;
    Keys keys;
    int bells;
  };
  const Text cases[] = {
      {"漢", {"FF '\\x8a\\xbf'"}, 0},
      {"ｱﾞ", {"FF '\\xb1'", "FF '\\xde'"}, 0},
      {"¥", {"FF '\\'"}, 0},
      {"①", {"FF '\\x87@'"}, 0},
      // What Shift-JIS lacks or holds as another character keeps its text.
      {"a😀b", {"1D 'a'", "FF as \"😀\"", "2D 'b'"}, 1},
      {"한", {"FF as \"한\""}, 1},
      {"〜", {"FF '\\x81`' as \"〜\""}, 0},
  };
  for (const auto& c : cases) {
    InputDecoder d;
    DecodedInput out;
    d.feed(c.input, 0, out);
    EXPECT_EQ(keys_of(out), c.keys) << c.input;
    EXPECT_EQ(out.bells, c.bells) << c.input;
  }
}

TEST(InputDecoder, PiecesOfOneSequenceAcrossReadsMakeOneKey) {
  InputDecoder d;
  DecodedInput out;
  d.feed("\x1b[1;", 0, out);
  EXPECT_TRUE(out.keys.empty());
  // This piece finishes SHIFT+F1 and begins 漢, whose third byte comes with the next feed.
  d.feed("2P\xe6\xbc", 5, out);
  d.feed("\xa2", 6, out);
  EXPECT_EQ(keys_of(out), (Keys{"62+S", "FF '\\x8a\\xbf'"}));
}

TEST(InputDecoder, LoneEscIsToldApartByTheTimeout) {
  InputDecoder d;
  DecodedInput out;
  d.feed("\x1b", 100, out);
  EXPECT_TRUE(out.keys.empty());
  EXPECT_EQ(d.deadline(), 100 + InputDecoder::kEscTimeoutMs);
  d.expire(100 + InputDecoder::kEscTimeoutMs - 1, out);
  EXPECT_TRUE(out.keys.empty());
  d.expire(100 + InputDecoder::kEscTimeoutMs, out);
  EXPECT_EQ(keys_of(out), Keys{"00 '\\x1b'"});
  EXPECT_EQ(d.deadline(), kNever);

  DecodedInput two;
  // The second ESC settles the first at once, without expire.
  d.feed("\x1b\x1b[A", 200, two);  // ESC, then an arrow
  EXPECT_EQ(keys_of(two), (Keys{"00 '\\x1b'", "3A"}));

  DecodedInput alt;
  d.feed("\x1b[", 300, alt);
  // ESC [ with nothing after it is taken as Alt and '['. This call and the one at 600 come 100 ms
  // after their feeds, so the checks hold only while kEscTimeoutMs is at most 100.
  d.expire(400, alt);
  EXPECT_EQ(keys_of(alt), Keys{"1B+A '['"});

  DecodedInput cut;
  d.feed("\x1b[1;2", 500, cut);
  // Once parameters have arrived, the unfinished sequence is dropped and types nothing.
  d.expire(600, cut);
  EXPECT_TRUE(cut.keys.empty());
  EXPECT_EQ(d.deadline(), kNever);
}

TEST(InputDecoder, BracketedPasteArrivesAsTypedText) {
  InputDecoder d;
  DecodedInput out;
  d.feed("\x1b[200~hello\r\nworld\n\x1b[A\xe6\xbc\xa2\x1b[201~x", 0, out);
  EXPECT_EQ(keys_of(out), (Keys{"FF 'hello\\x0dworld\\x0d\\x1b[A\\x8a\\xbf'", "2A 'x'"}));
  ASSERT_EQ(out.keys.size(), 2u);
  EXPECT_TRUE(out.keys[0].paste);  // a host that asks for it gets the paste bracketed
  EXPECT_FALSE(out.keys[1].paste);

  DecodedInput split;
  d.feed("\x1b[200~ab\x1b[20", 0, split);
  EXPECT_TRUE(split.keys.empty());
  EXPECT_EQ(d.deadline(), kNever);  // a paste is not cut by the ESC timeout
  d.feed("1~c", 1, split);
  EXPECT_EQ(keys_of(split), (Keys{"FF 'ab'", "2B 'c'"}));

  DecodedInput bell;
  d.feed("\x1b[200~a😀\r\n〜\x1b[201~", 0, bell);
  EXPECT_EQ(keys_of(bell), Keys{"FF 'a\\x0d\\x81`' as \"a😀\r〜\""});
  EXPECT_EQ(bell.bells, 1);
}

TEST(InputDecoder, KittyProtocolIsTakenWhenTheTerminalAnswers) {
  InputDecoder d;
  const std::string probe = d.probe_sequence();
  EXPECT_NE(probe.find("\x1b[?u"), std::string::npos);
  DecodedInput out;
  // Any flags answer shows that the terminal knows the protocol. The decoder then asks for flags
  // 27, which is 1+2+8+16 with 2 for release events, and queries again; it turns active on the
  // answer that confirms them.
  d.feed("\x1b[?0u", 0, out);
  EXPECT_EQ(out.to_terminal, "\x1b[>27u\x1b[?u");
  EXPECT_FALSE(d.kitty_active());
  // During the probe 1;2R is a cursor report: column 2 means an ambiguous character took one
  // column, while column 3 in the next test means two.
  d.feed("\x1b[1;2R\x1b[?27u\x1b[?62;22c", 0, out);
  EXPECT_TRUE(d.kitty_active());
  ASSERT_TRUE(out.releases.has_value());
  EXPECT_TRUE(*out.releases);
  ASSERT_TRUE(out.ambiguous_wide.has_value());
  EXPECT_FALSE(*out.ambiguous_wide);
  EXPECT_TRUE(out.keys.empty());
  EXPECT_EQ(d.stop_sequence(), "\x1b[<u");

  // The order matters: SHIFT pressed in the first case is still held in the third, where 漢 has no
  // modifier of its own and still gets +S. After the colon, 3 marks a release, which types no
  // bytes.
  const Case cases[] = {
      {"\x1b[57441u", {"70+S"}},                 // SHIFT goes down
      {"\x1b[97;2;65u", {"1D+S 'A'"}},           // SHIFT+a with its text
      {"\xe6\xbc\xa2", {"FF+S '\\x8a\\xbf'"}},  // input-method text while SHIFT is held
      {"\x1b[57441;2:3u", {"70 up"}},            // SHIFT comes up
      {"\x1b[57404u", {"47 '5'"}},               // keypad 5
      {"\x1b[57404;1:3u", {"47 up"}},
      {"\x1b[57404;2u", {"47+S '5'"}},           // SHIFT+keypad 5 still types 5
      {"\x1b[57414u", {"1C '\\x0d'"}},           // keypad Enter
      {"\x1b[P", {"62"}},                        // F1
      {"\x1b[1;2:3P", {"62+S up"}},
      {"\x1b[13;5~", {"64+C"}},                  // CTRL+F3
      {"\x1b[27u", {"00 '\\x1b'"}},              // ESC needs no timeout here
      {"\x1b[57376u", {"54"}},                   // F13 is vf3
      {"\x1b[97;5u", {"1D+C '\\x01'"}},
      {"\x1b[32;5u", {"34+C ' '"}},
      {"\x1b[13;2u", {"1C+S '\\x0d'"}},          // SHIFT+Return
      {"\x1b[57442u", {"74+C"}},
      {"\x1b[57442;5:3u", {"74 up"}},
      {"\x1b[57443u", {"51+A"}},                 // Alt is NFER
  };
  for (const auto& c : cases) expect_decodes(d, c);

  DecodedInput caps;
  // 65 in the modifier field is 1+64, the Caps Lock bit; the last 65 is the text A.
  d.feed("\x1b[97;65;65u", 0, caps);
  ASSERT_TRUE(caps.caps_lock.has_value());
  EXPECT_TRUE(*caps.caps_lock);
}

TEST(InputDecoder, TerminalWithoutKittyStaysLegacyAndReportsItsAmbiguousWidth) {
  InputDecoder d;
  // The returned string is not needed, but the call starts the probe; without it 1;3R would be a
  // modified F3.
  d.probe_sequence();
  DecodedInput out;
  d.feed("\x1b[1;3R\x1b[?1;2c", 0, out);
  ASSERT_TRUE(out.ambiguous_wide.has_value());
  EXPECT_TRUE(*out.ambiguous_wide);
  EXPECT_FALSE(d.kitty_active());
  EXPECT_FALSE(out.releases.has_value());
  EXPECT_EQ(d.stop_sequence(), "");
  DecodedInput later;
  d.feed("\x1b[1;2R", 0, later);  // after probing this is SHIFT+F3 again
  EXPECT_EQ(keys_of(later), Keys{"64+S"});
}

}  // namespace
}  // namespace tw
