// The receive pump's run path against its byte path: the same received
// bytes under the same settings leave the same screen, cursor, scroll-back,
// log, printer, byte counts, decoder state and auto starts (each one lets a
// second of virtual time pass), whichever path took them.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "pump_paths.h"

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

TEST(PumpText, ARunStopsAtTheRowEndAndAtTheFirstByteThatIsNotText) {
  PathRig r([](Program&) {});
  r.p.con.con_goto(75, 3);
  const std::string text = "abcdefghij";
  const auto* b = reinterpret_cast<const uint8_t*>(text.data());
  EXPECT_EQ(r.p.pump.pump_text(std::span<const uint8_t>(b, text.size())), 6u);  // columns 75-80
  EXPECT_EQ(r.p.pump.pump_text(std::span<const uint8_t>(b, text.size())), 0u);  // past the end: the wrap is the byte path's
  r.p.con.con_goto(1, 4);
  const std::string mixed = "ab\x1B[m";
  EXPECT_EQ(r.p.pump.pump_text(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(mixed.data()), 5)), 2u);
  EXPECT_EQ(r.row(4), "ab");
  // Vector 29h hooked (a console capture): every byte goes through the hook.
  r.m.vectors.fast_putc = [&r](uint8_t ch) { r.m.console.fast_putc(ch); };
  EXPECT_EQ(r.p.pump.pump_text(std::span<const uint8_t>(b, text.size())), 0u);
}

}  // namespace
}  // namespace tw
