// The receive pump's run path against its byte path: the same received
// bytes under the same settings leave the same screen, cursor, scroll-back,
// log, printer, byte counts, decoder state and auto starts (each one lets a
// second of virtual time pass), whichever path took them.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "pump_paths.h"
#include "support/file_size_limit.h"

namespace tw {
namespace {

// Received text of many kinds: plain runs (with backslashes and back quotes),
// line ends, tabs, backspaces, sequences, kanji in JIS and Shift-JIS,
// half-width kana, clear-screen bytes and stray bytes.
std::string host_text(uint32_t seed, size_t pieces) {
  std::mt19937 rng(seed);
  auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  const std::vector<std::string> fixed = {
      "\r\n", "\r", "\n", "\b", "\t", "\x07", "\x0C", "\x1A", "\x0E", "\x0F",
      "\x1B[5;12r", "\x1B[r", "\x1B[24;70H", "\x1B[1;31m", "\x1B[0m", "\x1B[K", "\x1B[2J", "\x1B[7m",
      "\x1B[?7l", "\x1B[?7h", "\x1B" "7", "\x1B" "8", "\x1B" "D", "\x1B" "M", "\x1B(0lqk\x1B(B", "\x1B(J",
      "\x1B$B\x30\x21\x46\x7C\x1B(B", "\x1B$B\x30", "\x1B(I\x31\x32\x1B(B", "\x88\x9F\x82\xA0", "\x88",
      "\xB1\xB2", "\x1Bp", "\x1B[", "\x1B[3", "\x1B" "c", "\xE6\x97\xA5", "\xE6\x97", "\xEF\xBD\xB1",
      "login: ", "logi"};
  std::string s;
  for (size_t i = 0; i < pieces; ++i) {
    switch (pick(4)) {
      case 0:
      case 1: {
        const size_t len = 1 + pick(170);
        for (size_t k = 0; k < len; ++k) {
          const size_t r = pick(40);
          s.push_back(r == 0 ? '\\' : r == 1 ? '`' : static_cast<char>(0x20 + pick(95)));
        }
        break;
      }
      case 2: s += fixed[pick(fixed.size())]; break;
      default: s.push_back(static_cast<char>(pick(256))); break;
    }
  }
  return s;
}

TEST(PumpText, RunsLeaveWhatByteByByteLeaves) {
  const struct {
    const char* name;
    std::function<void(Program&)> set;
    bool starts = false;  // the auto start fires
  } cases[] = {
      {"defaults", [](Program&) {}},
      {"log closed", [](Program& p) { p.log.close(); }},
      {"auto start armed", [](Program& p) { p.autostart.set_auto_start("gin: ", ""); }, true},
      {"auto start armed, raw log", [](Program& p) {
         p.settings.rawlog = 1;
         p.autostart.set_auto_start("in", "");
       }, true},
      {"auto start armed, matched through the receive table", [](Program& p) {
         p.trans.rtrans['a'] = 'i';
         p.autostart.set_auto_start("in", "");
       }, true},
      {"auto start never matched", [](Program& p) { p.autostart.set_auto_start("login:~~", ""); }},
      {"no store", [](Program& p) { p.scroll.scroll_open(ScrollStore::Kind::Plain, 0); }},
      {"store wrapping", [](Program& p) { p.scroll.scroll_open(ScrollStore::Kind::Plain, 1); }},  // a kilobyte
      {"echo off", [](Program& p) { p.settings.echo = 0; }},
      {"atwrap off", [](Program& p) { p.settings.atwrap = 0; }},
      {"raw log", [](Program& p) { p.settings.rawlog = 1; }},
      {"backslash and back quote drawn", [](Program& p) {
         p.settings.bksla = 1;
         p.settings.nobkq = 1;
       }},
      {"receive table", [](Program& p) {
         p.trans.rtrans['a'] = 'b';
         p.trans.rtrans['x'] = 0x01;
         p.trans.rtrans['y'] = 0xB1;
         p.trans.rtrans['z'] = 0x7F;
       }},
      {"JIS with shifts", [](Program& p) {
         p.settings.rkanji = kCodeJis;
         p.settings.rsmode = "N81RS";
       }},
      {"vt100 off", [](Program& p) { p.settings.vt100 = 0; }},
      {"UTF-8", [](Program& p) { p.settings.rkanji = kCodeUtf8; }},
  };
  for (const auto& c : cases) {
    size_t total = 0, in_runs = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      PathRig runs(c.set), bytes(c.set);
      const std::string text = host_text(seed, 400);
      in_runs += runs.feed_runs(text);
      total += text.size();
      bytes.receive(text);
      EXPECT_EQ(path_difference(runs, bytes), "") << c.name << ", seed " << seed;
      EXPECT_EQ(runs.m.now_ms() > 0, c.starts) << c.name << ", seed " << seed;
    }
    EXPECT_GT(in_runs, total / 4) << c.name;  // the run path did its share
  }
}

// The texts of six seeds through the run path (also with a ring end every
// seven bytes, often inside a character) and byte by byte, each compared;
// the share of the bytes that went in runs.
double runs_against_bytes(const char* name, const std::function<void(Program&)>& set,
                          const std::function<std::string(uint32_t)>& text_of) {
  size_t total = 0, in_runs = 0;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    const std::string text = text_of(seed);
    PathRig runs(set), cut(set), bytes(set);
    in_runs += runs.feed_runs(text);
    cut.feed_runs(text, 7);
    total += text.size();
    bytes.receive(text);
    const std::string what = std::string(name) + ", seed " + std::to_string(seed);
    EXPECT_EQ(path_difference(runs, bytes), "") << what;
    EXPECT_EQ(path_difference(cut, bytes), "") << what << ", cut runs";
  }
  return total == 0 ? 0.0 : static_cast<double>(in_runs) / static_cast<double>(total);
}

// Escape sequences only: long parameter lists, private and colour forms,
// strings, answers asked for, unknown and over-long ones, sequences cut by
// a control code, by ESC or by the text's end, a trigger of the auto start
// inside one. The bytes that carry an open sequence on go in runs.
std::string sequence_text(uint32_t seed, size_t pieces) {
  std::mt19937 rng(seed);
  auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  const std::vector<std::string> fixed = {
      "\x1B[1;2;3;4;5;7;22;24;27m", "\x1B[?1049h", "\x1B[?25l", "\x1B[38;5;196;48;2;1;2;3m", "\x1B[38:5:12m",
      "\x1B]0;a window title\x07", "\x1B]2;title\x1B\\", "\x1BP1$r0m\x1B\\", "\x1B[c", "\x1B[6n", "\x1B[5n",
      "\x1BZ", "\x1B[0c", "\x1B[1;2;3y", "\x1B[12\r34H", "\x1B[5\x1B[6n", "\x1B[24;1H", "\x1B[3;22r",
      "\x1B#8", "\x1B(0", "\x1B(B", "\x1B[>c", "\x1B[=5h", "\x1B[1 q", "\x1B[!p", "\x1B[?1;2;3;4;5;6;7;8;9;10$y",
      "\x1B[", "\x1Bgin: ", "\x1B[7\x08m", "\x1B[9\xE6\x97\xA5"};
  std::string s;
  for (size_t i = 0; i < pieces; ++i) {
    if (pick(5) == 0) {  // an over-long one
      s += "\x1B[";
      s += std::string(20 + pick(40), static_cast<char>('0' + pick(10)));
      s += pick(2) ? "m" : ";";
      continue;
    }
    s += fixed[pick(fixed.size())];
  }
  return s;
}

TEST(PumpText, EscapeRunsLeaveWhatByteByByteLeaves) {
  const struct {
    const char* name;
    std::function<void(Program&)> set;
  } cases[] = {
      {"defaults", [](Program&) {}},
      {"quiet escapes", [](Program& p) { p.settings.quietesc = 1; }},
      {"raw log, echo off", [](Program& p) {
         p.settings.rawlog = 1;
         p.settings.echo = 0;
       }},
      {"auto start armed in a sequence", [](Program& p) { p.autostart.set_auto_start("gin: ", ""); }},
      {"vt100 off", [](Program& p) { p.settings.vt100 = 0; }},
      {"vt102 with quiet escapes", [](Program& p) {
         p.settings.vt102 = 1;
         p.settings.quietesc = 1;
       }},
  };
  for (const auto& c : cases) {
    size_t in_runs = 0;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
      PathRig runs(c.set), bytes(c.set);
      const std::string text = sequence_text(seed, 120);
      in_runs += runs.feed_runs(text);
      bytes.receive(text);
      EXPECT_EQ(path_difference(runs, bytes), "") << c.name << ", seed " << seed;
    }
    // Only sequences were sent: what went in runs went through the escape run path.
    EXPECT_GT(in_runs, 0u) << c.name;
  }
}

// The run path leaves a byte whose sequence the emulator answers to the
// byte path (the answer must go out with the ring read past it): every
// answer, under every emulator setting, is asked for by a byte that
// Vt100::may_answer names.
TEST(PumpText, EveryAnswerIsAskedForByAByteLeftToTheBytePath) {
  const std::function<void(Program&)> settings[] = {
      [](Program&) {},
      [](Program& p) { p.settings.quietesc = 1; },
      [](Program& p) { p.settings.vt102 = 1; },
      [](Program& p) {
        p.settings.vt102 = 1;
        p.settings.quietesc = 1;
      },
  };
  const std::string asking = "\x1B[c\x1B[0c\x1B[5n\x1B[6n\x1BZ\x1B[x\x1B[1x\x1B[?6n\x1B]0;t\x1B" "Z";
  for (size_t i = 0; i < std::size(settings); ++i) {
    PathRig r(settings[i]);
    uint8_t fed = 0;
    std::string askers;
    r.p.vt.send_sequence = [&](std::string_view) { askers.push_back(static_cast<char>(fed)); };
    std::string text = asking;
    for (uint32_t seed = 1; seed <= 8; ++seed) text += sequence_text(seed, 120);
    for (const char c : text) {
      fed = static_cast<uint8_t>(c);
      r.p.pump.rx_line_byte(fed);
    }
    EXPECT_GE(askers.size(), 6u) << "setting " << i;
    for (const char c : askers) EXPECT_TRUE(Vt100::may_answer(static_cast<uint8_t>(c))) << "setting " << i << ": " << c;
  }
}

// Japanese host text in the line's code: long stretches of kanji pairs (JIS
// after ESC $ B or ESC $ @, in GL or in GR after ESC $ ) B; EUC; Shift-JIS),
// some of odd length, cut by line ends and other controls, sequences,
// cursor moves to the row's last columns, ASCII, half-width kana, single
// shifts and broken pairs.
std::string japanese_text(uint32_t seed, size_t pieces, uint16_t code) {
  std::mt19937 rng(seed);
  auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  auto byte = [&pick](int first, int count) { return static_cast<char>(first + static_cast<int>(pick(count))); };
  const std::vector<std::string> cuts = {
      "\r\n", "\r", "\n", "\b", "\t", "\x07", "\x0E", "\x0F", "\x1B[K", "\x1B[7m", "\x1B[m",
      "\x1B[24;70H", "\x1B[24;79H", "\x1B[24;80H", "\x1B[3;79H", "\x1B[3;80H", "\x1B[5;12r", "\x1B[r",
      "\x1B(B", "\x1B(J", "\x1B(I", "\x1B$B", "\x1B$@", "\x1B$)B", "\x1B)I", "\x1B$(D", "ab c", "\\`",
      "\x8E\xB1", "\x8F\xB0\xA1", "\xA0\xA1", "\xB1\xDF", "\x88", "\x88\x0D", "\x1B", "\x1B[",
      "\x84\xA0", "\xA8\xA1"};
  std::string s;
  for (size_t i = 0; i < pieces; ++i) {
    if (pick(3) == 0) {
      s += cuts[pick(cuts.size())];
      continue;
    }
    const int kind = code == kCodeJis ? static_cast<int>(pick(3)) : code == kCodeEuc ? 3 : 4;
    if (kind == 0) s += "\x1B$B";
    if (kind == 1) s += "\x1B$@";
    const size_t pairs = 1 + pick(60);
    for (size_t k = 0; k < pairs; ++k) {
      switch (kind) {
        case 0:
        case 1:  // GL
          s += byte(0x21, 94);
          s += byte(0x21, 94);
          break;
        case 2:  // GR (8-bit JIS), or EUC
        case 3:
          s += byte(0xA1, 94);
          s += byte(0xA1, 94);
          break;
        default: {  // Shift-JIS
          s += pick(2) ? byte(0x81, 31) : byte(0xE0, 29);
          const char t = byte(0x40, 188);
          s += t == 0x7F ? '\xFC' : t;
        }
      }
    }
    if (pick(4) == 0) s.pop_back();  // a lone first byte
    if (kind < 2 && pick(2) == 0) s += "\x1B(B";
  }
  return s;
}

TEST(PumpText, KanjiRunsLeaveWhatByteByByteLeaves) {
  const struct {
    const char* name;
    uint16_t code;  // rkanji; the host text is in JIS, EUC or Shift-JIS
    std::function<void(Program&)> set;
    bool atwrap_off = false;
  } cases[] = {
      {"JIS", kCodeJis, [](Program&) {}},
      {"JIS, atwrap off", kCodeJis, [](Program& p) { p.settings.atwrap = 0; }, true},
      {"JIS, echo off", kCodeJis, [](Program& p) { p.settings.echo = 0; }},
      {"JIS, box drawing, receive table", kCodeJis, [](Program& p) {
         p.settings.rkeiconv = 1;
         p.trans.rtrans['!'] = 'b';
         p.trans.rtrans[0xA1] = 'x';
       }},
      {"JIS with shifts, raw log", kCodeJis, [](Program& p) {
         p.settings.rsmode = "N81RS";
         p.settings.rawlog = 1;
       }},
      {"EUC", kCodeEuc, [](Program&) {}},
      {"EUC, echo off", kCodeEuc, [](Program& p) { p.settings.echo = 0; }},
      {"EUC, auto start on a kanji", kCodeEuc, [](Program& p) { p.autostart.set_auto_start(sjis("亜"), ""); }},
      {"JIS, auto start across two pairs", kCodeJis, [](Program& p) {
         p.settings.rawlog = 1;
         p.autostart.set_auto_start(std::string_view("\x9F\x88", 2), "");
       }},
      {"EUC, atwrap off, box drawing", kCodeEuc, [](Program& p) {
         p.settings.atwrap = 0;
         p.settings.rkeiconv = 1;
       }, true},
      {"Shift-JIS", kCodeSjis, [](Program&) {}},
      {"Shift-JIS, box drawing, backslash drawn", kCodeSjis, [](Program& p) {
         p.settings.rkeiconv = 1;
         p.settings.bksla = 1;
       }},
      {"none", kCodeNone, [](Program& p) { p.settings.echo = 0; }},
      {"UTF-8 in kanji mode", kCodeUtf8, [](Program&) {}},
  };
  for (const auto& c : cases) {
    const auto set = [&c](Program& p) {
      p.settings.rkanji = c.code;
      c.set(p);
    };
    const uint16_t text_code = c.code == kCodeUtf8 ? uint16_t{kCodeJis} : c.code == kCodeNone ? uint16_t{kCodeSjis} : c.code;
    const double share = runs_against_bytes(c.name, set, [&](uint32_t seed) { return japanese_text(seed, 300, text_code); });
    // The pairs went in runs; with atwrap off, those past a long line's end
    // go one by one into its last two cells.
    EXPECT_GT(share, c.atwrap_off ? 1.0 / 12 : 0.5) << c.name;
  }
}

// Japanese host text in UTF-8: long stretches of kanji, kana, full-width
// forms and punctuation (some kanji without a Shift-JIS pair, a user-defined
// character then), cut by the Japanese text's own controls, sequences and
// bytes (broken UTF-8 here) and by the characters UTF-8 brings: one-column
// box drawing and symbols, emoji, combining marks, half-width kana, the yen
// sign and overline, and characters cut short.
std::string utf8_japanese_text(uint32_t seed, size_t pieces) {
  std::mt19937 rng(seed);
  auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  const std::vector<std::string> cuts = {
      "\r\n", "\r", "\n", "\b", "\t", "\x1B[K", "\x1B[7m", "\x1B[m", "\x1B[24;79H", "\x1B[24;80H",
      "\x1B[3;79H", "\x1B[3;80H", "\x1B[5;12r", "\x1B[r", "\x1B$B", "\x1B(B", "\x1B", "\x1B[", "ab c",
      "─┌┐", "①※", "αЖ", "é", "😀", "e\xCC\x81", "\xE2\x80\x8D", "\xEF\xBD\xB1", "\xC2\xA5", "\xE2\x80\xBE",
      "\xE3\x81", "\xE6", "\xF0\x9F\x98", "\x80", "\xED\xA0\x80", "\xEF\xBF\xBD", "\xE0\xA0\x80",
      "\x88\x0D", "\xA8\xA1"};
  struct Range {
    char32_t first, count;
  };
  const Range ranges[] = {{0x4E00, 0x5200}, {0x3041, 0x53}, {0x30A1, 0x56}, {0xFF01, 0x5E}, {0x3001, 0x0F}};
  std::string s;
  for (size_t i = 0; i < pieces; ++i) {
    if (pick(3) == 0) {
      s += cuts[pick(cuts.size())];
      continue;
    }
    const size_t chars = 1 + pick(60);
    for (size_t k = 0; k < chars; ++k) {
      const Range& r = ranges[pick(4) == 0 ? 1 + pick(4) : 0];
      append_utf8(s, r.first + static_cast<char32_t>(pick(r.count)));
    }
    if (pick(4) == 0) s.pop_back();  // a character cut short
  }
  return s;
}

TEST(PumpText, Utf8RunsLeaveWhatByteByByteLeaves) {
  const struct {
    const char* name;
    std::function<void(Program&)> set;
    bool atwrap_off = false;
  } cases[] = {
      {"UTF-8", [](Program&) {}},
      {"UTF-8, atwrap off", [](Program& p) { p.settings.atwrap = 0; }, true},
      {"UTF-8, echo off", [](Program& p) { p.settings.echo = 0; }},
      {"UTF-8, raw log", [](Program& p) { p.settings.rawlog = 1; }},
      {"UTF-8, echo off, raw log", [](Program& p) {
         p.settings.echo = 0;
         p.settings.rawlog = 1;
       }},
      {"UTF-8, auto start on a kanji", [](Program& p) { p.autostart.set_auto_start(sjis("亜"), ""); }},
      {"UTF-8, auto start across two characters, receive table", [](Program& p) {
         p.autostart.set_auto_start(sjis("あい"), "");
         p.trans.rtrans['a'] = 'b';
       }},
      {"UTF-8, box drawing off", [](Program& p) { p.settings.rkeiconv = 0; }},
  };
  for (const auto& c : cases) {
    const auto set = [&c](Program& p) {
      p.settings.rkanji = kCodeUtf8;
      c.set(p);
    };
    const double share = runs_against_bytes(c.name, set, [](uint32_t seed) { return utf8_japanese_text(seed, 300); });
    // The characters with a pair went in runs (a kanji without one, a user-
    // defined character, goes by itself), but for those past a long line's
    // end with atwrap off.
    EXPECT_GT(share, c.atwrap_off ? 1.0 / 30 : 1.0 / 3) << c.name;
  }
}

TEST(PumpText, AKanjiRunStopsWhereAPairWouldNotFitTheRowAsItIs) {
  PathRig r([](Program& p) { p.settings.rkanji = kCodeEuc; });
  const std::string text = "\xB4\xC1\xBB\xFA\xA4\xAB\xA4\xCA";  // four EUC kanji
  const auto run = [&r, &text](size_t from = 0) {
    return r.p.pump.pump_text(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()) + from, text.size() - from));
  };
  r.p.con.con_goto(77, 3);
  EXPECT_EQ(run(), 4u);  // columns 77-80
  EXPECT_EQ(run(4), 0u);  // past the end: the wrap is the byte path's
  EXPECT_EQ(r.row(3).substr(76), "漢字");
  // On the bottom margin a pair from column 79 scrolls the region first.
  r.p.con.con_goto(77, r.p.vt.bottom_margin);
  EXPECT_EQ(run(), 2u);
  // A lone first byte at the end of what came is left to the byte path.
  r.p.con.con_goto(1, 5);
  EXPECT_EQ(r.p.pump.pump_text(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), 3)), 2u);
  EXPECT_FALSE(r.p.kanji.pair_pending());
  EXPECT_EQ(r.x(), 3);
  // Graph mode of the console, or vector 29h hooked: byte by byte.
  r.m.console.char_mode(3);
  EXPECT_EQ(run(), 0u);
  r.m.console.char_mode(0);
  r.m.vectors.fast_putc = [&r](uint8_t ch) { r.m.console.fast_putc(ch); };
  EXPECT_EQ(run(), 0u);
}

// A log on a file held to 6000 bytes fills in the middle of text received
// with echo off (plain, and kanji pairs under JIS; the raw log writes a
// byte before it is shown, the cooked log after): the log closes and echo
// comes on at the same byte on both paths, and what follows is shown alike.
TEST(PumpText, AFullDiskTurnsEchoOnAtTheSameByte) {
  const int status = test::status_with_file_size_limit(6000, [] {
    std::string plain, kanji = "\x1B$B";
    for (int i = 0; plain.size() < 12000; ++i) plain += "text " + std::to_string(i) + " ";
    for (int i = 0; kanji.size() < 12000; ++i) kanji += {static_cast<char>(0x30 + i % 32), static_cast<char>(0x21 + i % 90)};
    std::string utf8_kanji;  // hiragana: three bytes on the line for the two shown
    for (char32_t cp = 0; utf8_kanji.size() < 18000; ++cp) append_utf8(utf8_kanji, 0x3042 + cp % 80);
    const struct {
      const std::string& text;
      uint16_t rkanji, rawlog;
    } cases[] = {{plain, kCodeSjis, 0}, {plain, kCodeSjis, 1},       {kanji, kCodeJis, 0},
                 {kanji, kCodeJis, 1},  {utf8_kanji, kCodeUtf8, 0}, {utf8_kanji, kCodeUtf8, 1}};
    int code = 0;
    for (size_t i = 0; i < std::size(cases) && code == 0; ++i) {
      const auto& c = cases[i];
      const auto set = [&c](Program& p) {
        p.settings.echo = 0;
        p.settings.rkanji = c.rkanji;
        p.settings.rawlog = c.rawlog;
      };
      PathRig runs(set), bytes(set);
      const bool took_runs = runs.feed_runs(c.text) > 0;
      bytes.receive(c.text);
      const int fault = !took_runs                                                          ? 1
                        : runs.p.log.is_open() || bytes.p.log.is_open()                     ? 2
                        : runs.p.settings.echo != 1 || bytes.p.settings.echo != 1           ? 3
                        : runs.m.vram.chr != bytes.m.vram.chr || runs.m.vram.atr != bytes.m.vram.atr ? 4
                        : runs.m.work.cursor_col != bytes.m.work.cursor_col                 ? 5
                        : runs.stored() != bytes.stored() || runs.logged() != bytes.logged() ? 6
                                                                                            : 0;
      if (fault != 0) code = static_cast<int>(i + 1) * 10 + fault;
    }
    return code;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "case * 10 + fault";
}

TEST(PumpText, ARunStopsAtTheRowEndAndAtTheFirstByteThatIsNotText) {
  PathRig r([](Program&) {});
  r.p.con.con_goto(75, 3);
  const std::string text = "abcdefghij";
  const auto* b = reinterpret_cast<const uint8_t*>(text.data());
  EXPECT_EQ(r.p.pump.pump_text(std::span<const uint8_t>(b, text.size())), 6u);  // columns 75-80
  EXPECT_EQ(r.p.pump.pump_text(std::span<const uint8_t>(b, text.size())), 0u);  // past the end: the wrap is the byte path's
  // A control code ends a run; a sequence does not, short of the byte that
  // asks for an answer.
  PathRig seq([](Program&) {});
  const auto taken = [&seq](std::string_view s) {
    return seq.p.pump.pump_text(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
  };
  seq.p.con.con_goto(1, 4);
  EXPECT_EQ(taken("ab\rcd"), 2u);
  EXPECT_EQ(taken("\x1B[7mcd\x1B[m\x1B[6nef"), 12u);
  EXPECT_EQ(seq.row(4), "abcd");
  EXPECT_EQ(seq.p.pump.esc_state, 1);
  EXPECT_EQ(seq.line.sent(), "");
  // Vector 29h hooked (a console capture): every byte goes through the hook.
  r.m.vectors.fast_putc = [&r](uint8_t ch) { r.m.console.fast_putc(ch); };
  EXPECT_EQ(r.p.pump.pump_text(std::span<const uint8_t>(b, text.size())), 0u);
}

}  // namespace
}  // namespace tw
