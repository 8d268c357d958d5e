#include "core/resume_record.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../scrollback/scroll_rig.h"

namespace tw {
namespace {

// A run with the expanded-memory handle that start-up makes.
struct ResumeRig : ScrollRig {
  explicit ResumeRig(const ScrollHome& home) : ScrollRig(home) {
    // The handle has to exist before scroll_open, which settles the source: the same open without
    // it ends up in graphics memory, as the last test shows.
    m.pmem.ems_install(ScrollStore::kEmsName, 6);
    p.scroll.scroll_open(ScrollStore::Kind::Persistent, 96);
  }
};

// The run before: a 20-row screen with text, the cursor at 7,3, keypad on
// and a line in the history; then the way out.
void leave_a_run(const ScrollHome& home) {
  ResumeRig r(home);
  // A failed ASSERT returns from this helper only; the calling test would still go on.
  ASSERT_EQ(r.p.scroll.source(), ScrollStore::Source::Ems);
  r.p.settings.lines = 20;
  r.p.con.con_apply_lines();
  r.receive("kept on the screen\r\n");
  r.p.con.con_goto(7, 3);
  r.p.settings.keypad = 1;
  r.p.settings.rkanji = 2;
  r.p.editor.history_add("typed before", 0);
  // The record must be in the store before scroll_keep carries the store over to the next run.
  r.p.resume.resume_save();
  r.p.scroll.scroll_keep();
}

TEST(ResumeRecord, TheScreenAndTheModesComeBackInTheNextRun) {
  ScrollHome home;
  leave_a_run(home);
  ResumeRig next(home);
  next.p.resume.resume_load();
  EXPECT_EQ(next.p.settings.lines, 20);
  EXPECT_TRUE(next.m.crt.rows20);  // the height follows
  EXPECT_NE(screen_text(next.m.vram).find("kept on the screen"), std::string::npos);
  EXPECT_EQ(next.p.con.con_where_x(), 7);
  EXPECT_EQ(next.p.con.con_where_y(), 3);
  EXPECT_EQ(next.p.settings.keypad, 1);
  EXPECT_EQ(next.p.settings.rkanji, 2);
  bool in_history = false;
  for (int i = 0; i < InputHistory::kEntries; ++i) in_history |= next.p.editor.history().entry(i) == "typed before";
  EXPECT_TRUE(in_history);
}

// The user-defined characters a UTF-8 host's text left on the screen do not
// outlive the run: the record keeps their Shift-JIS stand-ins (the geta mark
// for an emoji), and the next run takes it instead of refusing it.
TEST(ResumeRecord, AUtf8HostsCharactersComeBackAsTheirShiftJisForms) {
  ScrollHome home;
  {
    ResumeRig r(home);
    r.p.settings.rkanji = kCodeUtf8;
    r.receive("αé😀z\r\n");
    r.p.settings.rkanji = kCodeSjis;  // a record of the UTF8 code is not taken back
    r.p.resume.resume_save();
    r.p.scroll.scroll_keep();
  }
  ResumeRig next(home);
  next.p.resume.resume_load();
  EXPECT_EQ(next.p.settings.rkanji, kCodeSjis) << "the record was taken";
  // One-column ones keep their stand-in's left half alone in their cell (é
  // the geta mark's), the emoji the geta mark's two halves.
  EXPECT_NE(screen_text(next.m.vram).find("α〓〓z"), std::string::npos) << screen_text(next.m.vram);
  EXPECT_EQ(next.m.vram.ch(0, 3, 4), 'z') << "each kept its columns";
}

TEST(ResumeRecord, ShiftHeldOrABadRecordGivesAFreshScreen) {
  const struct {
    const char* what;
    size_t at;  // byte of the record spoilt (in the file: pager page 4)
    char value;
    bool shift;
    bool skip_option;  // -r
  } cases[] = {
      {"SHIFT held", 0, 0, true, false},
      {"-r given", 0, 0, false, true},
      {"check value", 0, 0x11, false, false},
      {"lines 21 with the check made to fit", 6, 21, false, false},
  };
  for (const auto& c : cases) {
    ScrollHome home;
    leave_a_run(home);
    if (!c.shift && !c.skip_option) {
      std::fstream f(home.path("TARNWICK.EMS"), std::ios::in | std::ios::out | std::ios::binary);
      const std::streamoff rec = 4 * 16 * 1024;
      f.seekg(rec + static_cast<std::streamoff>(c.at));
      const char old = static_cast<char>(f.get());
      f.seekp(rec + static_cast<std::streamoff>(c.at));
      f.put(c.value);
      if (c.at != 0) {  // keep the check value true to the spoilt field
        f.seekg(rec);
        uint8_t lo = static_cast<uint8_t>(f.get()), hi = static_cast<uint8_t>(f.get());
        uint16_t sum = static_cast<uint16_t>((lo | hi << 8) - static_cast<uint8_t>(old) + static_cast<uint8_t>(c.value));
        f.seekp(rec);
        f.put(static_cast<char>(sum & 0xFF));
        f.put(static_cast<char>(sum >> 8));
      }
    }
    ResumeRig next(home);
    next.m.bios.shift = c.shift ? shiftbit::kShift : 0;
    next.p.state.skip_resume = c.skip_option;
    next.p.resume.resume_load();
    EXPECT_EQ(next.p.settings.lines, 25) << c.what;
    EXPECT_EQ(screen_text(next.m.vram).find("kept on the screen"), std::string::npos) << c.what;
    EXPECT_EQ(next.p.settings.keypad, 0) << c.what;
  }
}

TEST(ResumeRecord, EveryLineCodeComesBack) {
  for (const uint16_t code : {kCodeNone, kCodeSjis, kCodeJis, kCodeEuc, kCodeAcos, kCodeUtf8}) {
    ScrollHome home;
    {
      ResumeRig r(home);
      r.receive("kept on the screen\r\n");
      r.p.settings.skanji = r.p.settings.rkanji = code;
      r.p.resume.resume_save();
      r.p.scroll.scroll_keep();
    }
    ResumeRig next(home);
    next.p.resume.resume_load();
    EXPECT_NE(screen_text(next.m.vram).find("kept on the screen"), std::string::npos) << kKanjiCodeNames[code];
    EXPECT_EQ(next.p.settings.rkanji, code);
    EXPECT_EQ(next.p.settings.skanji, code);
  }
}

// The bottom row's line indicators (the host held back, waiting for CTS, a
// stuck transmitter, a read given up) told of the line of that run.
TEST(ResumeRecord, TheLineIndicatorsOfTheRunBeforeAreNotBroughtBack) {
  for (const bool held_now : {false, true}) {
    ScrollHome home;
    {
      ResumeRig r(home);
      r.p.serial.rs_rts(0);  // "R": the host asked to stop
      for (const int col : {Serial::kColGaveUp, Serial::kColTx, Serial::kColCts}) r.p.serial.indicator(col, 'X');
      r.receive("kept on the screen\r\n");
      ASSERT_EQ(r.m.vram.ch(0, 24, Serial::kColRts - 1), 'R');
      r.p.resume.resume_save();
      r.p.scroll.scroll_keep();
    }
    ResumeRig next(home);
    if (held_now) next.p.serial.rs_rts(0);  // this run's own line is held back
    next.p.resume.resume_load();
    ASSERT_NE(screen_text(next.m.vram).find("kept on the screen"), std::string::npos);
    for (const int col : Serial::kIndicatorCols) {
      const uint16_t want = held_now && col == Serial::kColRts ? 'R' : ' ';
      EXPECT_EQ(next.m.vram.ch(0, 24, col - 1), want) << "column " << col << (held_now ? ", held now" : "");
    }
  }
}

TEST(ResumeRecord, NothingWithoutExpandedMemory) {
  ScrollHome home;
  ScrollRig r(home);
  r.p.scroll.scroll_open(ScrollStore::Kind::Persistent, 96);  // graphics memory
  // No handle was installed here, so there is no expanded memory to hold a record or to be kept in
  // a file.
  ASSERT_EQ(r.p.scroll.source(), ScrollStore::Source::Gvram);
  r.p.resume.resume_save();
  r.p.scroll.scroll_keep();
  EXPECT_FALSE(std::filesystem::exists(home.path("TARNWICK.EMS")));
}

}  // namespace
}  // namespace tw
