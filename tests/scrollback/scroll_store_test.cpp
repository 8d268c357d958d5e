#include "scrollback/scroll_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "scroll_rig.h"
#include "scrollback/scroll_header.h"

namespace tw {
namespace {

using Kind = ScrollStore::Kind;

// A tab fills with spaces to the next multiple of 8: after abcde it gives 3, after 8 characters a
// full 8. A line that runs past 80 columns gets a zero byte as a soft break, while a line feed
// right after column 80 adds none.
TEST(ScrollStore, WhatIsKeptOfTheShownCharacters) {
  const std::string a80(80, 'a');
  const struct {
    const char* what;
    std::string in, kept;
  } cases[] = {
      {"CR LF", "ab\r\n", "ab\n"},
      {"CR CR LF", "ab\r\r\n", "ab\n"},
      {"CR then text", "ab\rx", "ab\rx"},
      {"TAB at column 5", "abcde\tx", "abcde   x"},
      {"TAB at column 8", "abcdefgh\tx", "abcdefgh        x"},
      {"81st character", a80 + "bc", a80 + std::string(1, '\0') + "bc"},
      {"80 columns then LF", a80 + "\nx", a80 + "\nx"},
      {"BS overwrites", "abc\bd", "abd"},
      {"BS after LF", "ab\n\bx", "ab\nx"},
      {"kanji pair at column 80 moves whole", std::string(79, 'a') + "\x8A\xBF",
       std::string(79, 'a') + std::string(1, '\0') + "\x8A\xBF"},
      {"kanji pair ending at column 80", std::string(78, 'a') + "\x8A\xBF" + "x",
       std::string(78, 'a') + "\x8A\xBF" + std::string(1, '\0') + "x"},
  };
  for (const auto& c : cases) {
    ScrollHome home;
    ScrollRig r(home);
    r.p.scroll.scroll_open(Kind::Plain, 4);
    r.put(c.in);
    EXPECT_EQ(r.kept(), c.kept) << c.what;
  }
}

TEST(ScrollStore, ARunIsKeptAsItsCharactersOneByOne) {
  const std::string pair = "\x8A\xBF";
  std::string pairs;
  for (int i = 0; i < 45; ++i) pairs += pair;
  const std::string texts[] = {
      std::string(100, 'x') + "\r\nab\tc\r\rd\n" + pair + std::string(90, 'y'),
      std::string(78, 'x') + pair + pair + "z\r\n",  // a pair from column 79, one past the line
      std::string(79, 'x') + pair + "\r\n" + pairs,  // a pair from column 80, pairs across lines
      "ab\xB1\xB2\x80\xA0\xFD" + pair + "\x8A\n\x8A\x7F\x8A\x1B" + pair,  // kana, singles, cut pairs
      std::string(77, 'x') + "\xB1" + pair + pair + std::string(10, 'y'),
  };
  for (const std::string& text : texts) {
    // Cut into runs of every length, so that a run may start on a pair's second byte.
    for (size_t cut : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, text.size()}) {
      // With cut 2, the third text splits its first pair: the run at offset 78 holds the last x
      // and 0x8A, and the run at offset 80 starts with 0xBF. The store must carry the half pair
      // from one call to the next.
      ScrollHome home;
      ScrollRig one(home), run(home);
      one.p.scroll.scroll_open(Kind::Plain, 4);
      run.p.scroll.scroll_open(Kind::Plain, 4);
      one.put(text);
      const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
      for (size_t i = 0; i < text.size(); i += cut)
        run.p.scroll.scroll_put_run(bytes + i, std::min(cut, text.size() - i));
      EXPECT_EQ(run.kept(), one.kept()) << "cut " << cut << ": " << text;
    }
  }
}

TEST(ScrollStore, NothingIsKeptWhileSuspendedOrWithoutABuffer) {
  ScrollHome home;
  ScrollRig r(home);
  r.p.scroll.scroll_open(Kind::Plain, 4);
  // Text that arrives while bsstop is set is dropped, not put off: after it is cleared only the
  // second line is found.
  r.p.settings.bsstop = 1;
  r.receive("hidden\r\n");
  EXPECT_EQ(r.kept(), "");
  r.p.settings.bsstop = 0;
  r.receive("shown\r\n");
  EXPECT_EQ(r.kept(), "shown\n");

  ScrollRig none(home);
  none.p.scroll.scroll_open(Kind::Plain, 0);
  EXPECT_FALSE(none.p.scroll.has_buffer());
  none.put("x\n");
  none.p.scroll.scroll_set_mark(3);
  none.p.scroll.scroll_keep();
  EXPECT_EQ(none.p.scroll.mark(3), ScrollStore::kNoMark);
}

// 200 counts as kilobytes and 5000 as bytes. A persistent ring is 64 bytes smaller than its
// memory, and the request is cut to that memory first: 200 KB becomes 98,304 - 64 = 98,240 bytes,
// and 5000 becomes 4936.
TEST(ScrollStore, RequestedSizesInKilobytesOrBytes) {
  const struct {
    Kind kind;
    int32_t size;
    uint32_t ring;
  } cases[] = {
      {Kind::Plain, 200, 200 * 1024},
      {Kind::Plain, 5000, 5000},
      {Kind::Persistent, 200, 96 * 1024 - 64},  // graphics memory holds 96 KB
      {Kind::Persistent, 5000, 5000 - 64},
  };
  for (const auto& c : cases) {
    ScrollHome home;
    ScrollRig r(home);
    r.p.scroll.scroll_open(c.kind, c.size);
    EXPECT_EQ(r.p.scroll.size(), c.ring) << c.size;
  }
}

TEST(ScrollStore, ABackspaceAtTheStartOfTheRingLooksAtItsLastByte) {
  ScrollHome home;
  ScrollRig r(home);
  r.p.scroll.scroll_open(Kind::Plain, 1024);  // bytes
  const std::string line = std::string(49, 'a') + "\n";
  for (int i = 0; i < 10; ++i) r.put(line);
  r.p.scroll.refresh_view_bounds();  // the viewer opened here
  for (int i = 0; i < 10; ++i) r.put(line);
  // 20 x 50 + 24 = 1024, so the position goes to 0 with the last byte itself, not with the next
  // one put.
  r.put(std::string(24, 'y'));  // to the end exactly
  ASSERT_EQ(r.p.scroll.write_pos(), 0u);
  ASSERT_TRUE(r.p.scroll.wrapped());
  // The backspace steps from 0 back to 1023, Z replaces the y there, and the position wraps to 0
  // again.
  r.put("\bZ");
  EXPECT_EQ(r.p.scroll.at(1023), 'Z');
  EXPECT_EQ(r.p.scroll.write_pos(), 0u);
}

TEST(ScrollStore, ABackspaceNeverReachesTextFromBeforeTheViewerOpened) {
  ScrollHome home;
  ScrollRig r(home);
  r.p.scroll.scroll_open(Kind::Plain, 4);
  r.put("abc");
  r.p.scroll.refresh_view_bounds();  // as the viewer does when it opens
  // Without the bound the two backspaces would leave ax; with it they are ignored and x goes after
  // the c.
  r.put("\b\bx");
  EXPECT_EQ(r.kept(), "abcx");
}

TEST(ScrollStore, MarksAndTheAutomaticMark) {
  ScrollHome home;
  ScrollRig r(home);
  ScrollStore& s = r.p.scroll;
  s.scroll_open(Kind::Plain, 4);
  r.p.settings.height = 4;
  r.numbered_lines(1, 10);
  s.scroll_set_mark(0);
  // Two lines above the newest (the empty line after "line 10").
  ASSERT_NE(s.mark(0), ScrollStore::kNoMark);
  EXPECT_EQ(r.kept().substr(s.mark(0), 7), "line 9\n");
  // auto_mark gives the number that the next call with -1 will use, which is why it reads 2 after
  // mark 1 was set for the second time.
  for (int i = 1; i <= 10; ++i) s.scroll_set_mark(-1);
  EXPECT_EQ(s.auto_mark(), 2);  // 1 to 9, then 1 again
  EXPECT_NE(screen_text(r.m.vram).find("[ AutoMark : 9 ]\n[ AutoMark : 1 ]"), std::string::npos);
  s.scroll_set_mark(10);  // not a mark
  s.scroll_set_mark(-2);
  EXPECT_EQ(s.auto_mark(), 2);
}

TEST(ScrollStore, LineWalkingStopsAtTheOldestAndNewestText) {
  ScrollHome home;
  ScrollRig r(home);
  ScrollStore& s = r.p.scroll;
  s.scroll_open(Kind::Plain, 4);
  r.put("one\ntwo\nthree\n");
  s.refresh_view_bounds();
  // The lines start at 0, 4 and 8. Position 6 is in the second, so walking back 0 lines gives 4,
  // and counts that go too far stop at 0.
  EXPECT_EQ(s.scroll_back_lines(0, 6), 4u);   // in "two"
  EXPECT_EQ(s.scroll_back_lines(1, 6), 0u);
  EXPECT_EQ(s.scroll_back_lines(5, 6), 0u);   // the oldest text
  EXPECT_EQ(s.scroll_forward_lines(1, 0), 4u);
  EXPECT_EQ(s.scroll_forward_lines(9, 0), s.viewer_end);
}

TEST(ScrollStore, TheKeptRingSurvivesIntoTheNextRun) {
  ScrollHome home;
  {
    ScrollRig r(home);
    r.p.scroll.scroll_open(Kind::Persistent, 96);
    r.numbered_lines(1, 30);
    r.p.scroll.scroll_set_mark(4);
    r.p.scroll.scroll_keep();
  }
  ScrollRig next(home);
  next.p.scroll.scroll_open(Kind::Persistent, 96);
  EXPECT_EQ(next.kept().substr(0, 14), "line 1\nline 2\n");
  EXPECT_NE(next.p.scroll.mark(4), ScrollStore::kNoMark);
  EXPECT_EQ(screen_text(next.m.vram).find("スクロールバッファを初期化しました"), std::string::npos);
}

TEST(ScrollStore, AHeaderThatFailsItsCheckOrPointsOutsideStartsEmpty) {
  const struct {
    const char* what;
    int32_t size_next;
    void (*spoil)(std::fstream&);
  } cases[] = {
      {"another size", 50, [](std::fstream&) {}},
      {"check value", 96, [](std::fstream& f) { f.seekp(0), f.put('\x55'); }},
      {"write position outside, check made to fit",
       96,
       [](std::fstream& f) {
         // write_pos far beyond the ring, and the check value fixed up.
         ScrollHeader h;
         // The size matches the ring that the next run opens, so the refusal has to come from the
         // write position and not from the size.
         h.size = 96 * 1024 - 64;
         h.write_pos = 0x7FFFFFFF;
         std::array<uint8_t, ScrollHeader::kBytes> b{};
         h.write(b);
         f.seekp(0);
         f.write(reinterpret_cast<const char*>(b.data()), b.size());
       }},
  };
  for (const auto& c : cases) {
    ScrollHome home;
    {
      ScrollRig r(home);
      r.p.scroll.scroll_open(Kind::Persistent, 96);
      r.numbered_lines(1, 3);
      r.p.scroll.scroll_keep();
    }
    {
      // Opening with in and out but no trunc edits the existing file in place; the inner block
      // closes it, and so flushes it, before the next rig opens.
      std::fstream f(home.path("TARNWICK.GV0"), std::ios::in | std::ios::out | std::ios::binary);
      c.spoil(f);
    }
    ScrollRig next(home);
    next.p.scroll.scroll_open(Kind::Persistent, c.size_next);
    EXPECT_EQ(next.kept(), "") << c.what;
    EXPECT_EQ(next.p.scroll.write_pos(), 0u) << c.what;
    EXPECT_NE(screen_text(next.m.vram).find("スクロールバッファを初期化しました"), std::string::npos) << c.what;
  }
}

TEST(ScrollStore, ModemAnswersAreKeptOnlyInMainMemory) {
  ScrollHome home;
  for (const Kind kind : {Kind::Plain, Kind::Persistent}) {
    ScrollRig r(home);
    r.p.scroll.scroll_open(kind, 4);
    // The CR and the control byte 0x01 are not kept, so the plain store holds OK and a line feed.
    for (char c : std::string("OK\r\n\x01")) r.p.scroll.scroll_put_response(static_cast<uint8_t>(c));
    EXPECT_EQ(r.kept(), kind == Kind::Plain ? "OK\n" : "");
  }
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// Whatever the files hold, the store opens on memory of its own size, says
// what it did, and keeps what comes.
TEST(ScrollStore, BadMemoryFilesGiveAPlainEmptyStore) {
  const struct {
    const char* what;
    const char* file;
    size_t bytes;
    bool random;
    // The memory the store ends up on. Six zero-filled pages are still used as expanded memory
    // with a fresh ring, while two pages, or a size that is no multiple of 16,384, send it to
    // graphics memory.
    ScrollStore::Source source;
    const char* said;
  } cases[] = {
      {"two pages of expanded memory", "TARNWICK.EMS", 2 * 16 * 1024, false, ScrollStore::Source::Gvram, "fewer than 3"},
      {"zero-filled expanded memory", "TARNWICK.EMS", 6 * 16 * 1024, false, ScrollStore::Source::Ems, "初期化"},
      {"random expanded memory", "TARNWICK.EMS", 6 * 16 * 1024, true, ScrollStore::Source::Ems, "初期化"},
      {"expanded memory not in pages", "TARNWICK.EMS", 5000, true, ScrollStore::Source::Gvram, "16 KB pages"},
      {"random graphics memory", "TARNWICK.GV0", 96 * 1024, true, ScrollStore::Source::Gvram, "初期化"},
      {"truncated graphics memory", "TARNWICK.GV0", 100, false, ScrollStore::Source::Gvram, "not 98304"},
  };
  for (const auto& c : cases) {
    ScrollHome home;
    std::string bytes(c.bytes, '\0');
    uint32_t x = 12345;
    if (c.random)
      for (char& b : bytes) b = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // rig is built.
    std::ofstream(home.path(c.file), std::ios::binary) << bytes;
    ScrollRig r(home);
    r.p.scroll.scroll_open(Kind::Persistent, 96);
    EXPECT_EQ(r.p.scroll.source(), c.source) << c.what;
    EXPECT_NE(screen_text(r.m.vram).find(c.said), std::string::npos) << c.what << "\n" << screen_text(r.m.vram);
    EXPECT_EQ(r.kept(), "") << c.what;
    r.numbered_lines(1, 2);
    EXPECT_EQ(r.kept(), "line 1\nline 2\n") << c.what;
    r.p.scroll.scroll_keep();
  }
}

TEST(ScrollStore, AHomeThatCannotHoldTheFilesStillGivesAStore) {
  ScrollHome home;
  ScrollRig r(home);
  // From here the memory files would go to a directory that does not exist: installing expanded
  // memory fails, and the graphics memory serves without a file behind it.
  r.m.pmem.set_directory("MISSING\\");
  EXPECT_FALSE(r.m.pmem.ems_install(ScrollStore::kEmsName, 6));
  r.p.scroll.scroll_open(Kind::Persistent, 96);
  EXPECT_EQ(r.p.scroll.source(), ScrollStore::Source::Gvram);
  EXPECT_FALSE(r.m.pmem.gvram_persistent(0));
  const std::string screen = screen_text(r.m.vram);
  EXPECT_NE(screen.find("TARNWICK.GV0: No such file or directory: not kept"), std::string::npos) << screen;
  r.numbered_lines(1, 1);
  r.p.scroll.scroll_keep();
  EXPECT_EQ(r.kept(), "line 1\n");
}

// A second program in a home that another one runs in is told once that
// its scroll-back is not kept, and leaves no file of its own behind.
TEST(ScrollStore, ASecondProgramInTheSameHomeSaysSoOnceAndLeavesNoFile) {
  ScrollHome home;
  ScrollRig first(home);
  first.p.startup.scroll_start();
  ASSERT_EQ(first.p.scroll.source(), ScrollStore::Source::Ems);
  ScrollRig second(home);
  second.p.startup.scroll_start();
  EXPECT_EQ(second.p.scroll.source(), ScrollStore::Source::Gvram);
  const std::string screen = screen_text(second.m.vram);
  const std::string note = "TARNWICK.EMS is in use by another program: not kept in this run";
  const size_t at = screen.find(note);
  EXPECT_NE(at, std::string::npos) << screen;
  EXPECT_EQ(screen.find(note, at + 1), std::string::npos) << screen;
  second.numbered_lines(1, 1);
  second.p.scroll.scroll_keep();
  EXPECT_FALSE(std::filesystem::exists(home.path("TARNWICK.GV1")));
}

}  // namespace
}  // namespace tw
